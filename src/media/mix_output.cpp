#include "media/mix_output.h"

#include <algorithm>

#include "media/stream_info.h"
#include "media/wav_writer.h"

namespace ksx::media {

int64_t VirtualMixOutput::playedFrames() const {
  const int64_t ms = clock_.nowMs();
  return ms > 0 ? ms * kMixRate / 1000 : 0;
}

void VirtualMixOutput::write(std::span<const int16_t> samples) {
  if (wav_) wav_->write(samples);
}

DeviceMixOutput::DeviceMixOutput(AudioOut& audio)
    : stream_(audio.openStream({kMixRate, kMixChannels})), start_(std::chrono::steady_clock::now()) {}

int64_t DeviceMixOutput::wallFrames() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kMixRate / 1'000'000;
}

int64_t DeviceMixOutput::playedFrames() const {
  // A device that takes samples faster than real time (none at all, or a null one)
  // must not run the streams ahead: the wall clock bounds it.
  const int64_t written = written_;
  const int64_t taken = stream_ ? written - stream_->pendingFrames() : written;
  return std::min(taken, wallFrames());
}

void DeviceMixOutput::write(std::span<const int16_t> samples) {
  if (stream_) stream_->queue(samples);
  written_ += int64_t(samples.size()) / kMixChannels;
}

}  // namespace ksx::media
