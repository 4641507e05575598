#pragma once
// 16-bit PCM WAV files written as the samples come, the header completed on close.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace ksx::media {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();  // finishes the file
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool open(const std::string& path, int32_t sampleRate, int32_t channels);
  // Interleaved samples; false once the file cannot take them (write error, or the
  // 4 GiB a WAV header can count).
  bool write(std::span<const int16_t> samples);
  // Writes the sizes into the header and closes; false when any write failed.
  bool close();
  int64_t framesWritten() const { return channels_ ? dataBytes_ / (2 * channels_) : 0; }

 private:
  std::FILE* file_ = nullptr;
  int32_t sampleRate_ = 0;
  int32_t channels_ = 0;
  int64_t dataBytes_ = 0;
  bool failed_ = false;
};

}  // namespace ksx::media
