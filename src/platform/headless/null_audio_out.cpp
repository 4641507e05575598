/*
 * Headless audio output that discards its samples. openStream rejects bad formats, counts each
 * stream it opens, and returns a stream that adds frame counts to the same shared Counters that
 * NullAudioOut reports.
 */
#include "platform/headless/null_audio_out.h"

namespace ksx {
namespace {

class NullAudioStream final : public AudioStream {
 public:
  NullAudioStream(std::shared_ptr<NullAudioOut::Counters> counters, int32_t channels)
      : counters_(std::move(counters)), channels_(channels) {}
  bool queue(std::span<const int16_t> samples) override {
    // Samples are interleaved, so a frame is one sample per channel. For example, 4410 samples in
    // stereo add 2205 frames, and any partial frame is dropped by the division.
    counters_->frames += int64_t(samples.size()) / channels_;
    return true;
  }
  int64_t pendingFrames() const override { return 0; }
  void setPaused(bool) override {}
  void clear() override {}

 private:
  std::shared_ptr<NullAudioOut::Counters> counters_;  // outlives the output if need be
  int32_t channels_;
};

}  // namespace

std::unique_ptr<AudioStream> NullAudioOut::openStream(const AudioFormat& format) {
  // The channel range check also guarantees the divisor used in queue is at least 1.
  if (format.sampleRate <= 0 || format.channels <= 0 || format.channels > 8) return nullptr;
  ++counters_->opened;
  return std::make_unique<NullAudioStream>(counters_, format.channels);
}

}  // namespace ksx
