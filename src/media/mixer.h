#pragma once
// Sums stereo streams into one block of 16-bit samples, each stream at its own volume.
#include <cstdint>
#include <span>
#include <vector>

namespace ksx::media {

inline constexpr int32_t kFullVolume = 1000;  // the MCI volume scale

class Mixer {
 public:
  // Starts a block of `frames` stereo frames of silence.
  void begin(int32_t frames);
  // Adds a stream's samples at `volume` 0..kFullVolume, from `atFrame` of the block on;
  // what passes the block's end is left out.
  void add(std::span<const int16_t> samples, int32_t volume, int32_t atFrame = 0);
  // The block, clipped to 16 bits; valid until the next begin.
  std::span<const int16_t> finish();

 private:
  size_t samples_ = 0;    // of the block
  bool touched_ = false;  // anything added to it
  std::vector<int32_t> sum_;
  std::vector<int16_t> out_;
  std::vector<int16_t> silence_;
};

}  // namespace ksx::media
