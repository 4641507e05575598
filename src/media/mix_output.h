#pragma once
// Where the mixed sound goes, and the clock every stream follows. In a window the
// master clock is the count of frames the sound device has taken; headless it is the
// virtual clock, and the engine waits for its decoders instead of skipping, so the
// same run gives the same samples and pictures.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio_out.h"
#include "platform/clock.h"

namespace ksx::media {

class WavWriter;

class MixOutput {
 public:
  virtual ~MixOutput() = default;
  // Frames the listener has heard: the master clock, never going back.
  virtual int64_t playedFrames() const = 0;
  // How far ahead of the clock the mixer fills.
  virtual int64_t leadFrames() const = 0;
  virtual void write(std::span<const int16_t> samples) = 0;
  // How long the mixer may wait for a decoder, and whether a wait that runs out means
  // the stream is broken (headless) or just late (a device keeps time).
  virtual int32_t decoderWaitMs() const = 0;
  virtual bool lateIsBroken() const = 0;
};

// Headless: time is the virtual clock's; samples go to a WAV file when one is given.
class VirtualMixOutput final : public MixOutput {
 public:
  explicit VirtualMixOutput(const Clock& clock, WavWriter* wav = nullptr) : clock_(clock), wav_(wav) {}
  int64_t playedFrames() const override;
  int64_t leadFrames() const override { return 0; }
  void write(std::span<const int16_t> samples) override;
  int32_t decoderWaitMs() const override { return 5000; }
  bool lateIsBroken() const override { return true; }

 private:
  const Clock& clock_;
  WavWriter* wav_;
};

// A window: one stream of the sound device. Without a device (or one that does not
// take samples) the machine's clock keeps time, so positions and ends still move.
class DeviceMixOutput final : public MixOutput {
 public:
  explicit DeviceMixOutput(AudioOut& audio);
  int64_t playedFrames() const override;
  int64_t leadFrames() const override { return kLeadFrames; }
  void write(std::span<const int16_t> samples) override;
  int32_t decoderWaitMs() const override { return 20; }
  bool lateIsBroken() const override { return false; }

  static constexpr int64_t kLeadFrames = 4096;  // about 93 ms

 private:
  int64_t wallFrames() const;
  std::unique_ptr<AudioStream> stream_;
  std::chrono::steady_clock::time_point start_;
  // Read by whoever asks for the clock while the engine's feeder writes.
  std::atomic<int64_t> written_{0};
};

}  // namespace ksx::media
