#include "media/mixer.h"

#include <algorithm>

#include "media/stream_info.h"

namespace ksx::media {

void Mixer::begin(int32_t frames) {
  samples_ = size_t(std::max(frames, 0)) * kMixChannels;
  touched_ = false;
}

void Mixer::add(std::span<const int16_t> samples, int32_t volume, int32_t atFrame) {
  volume = std::clamp(volume, 0, kFullVolume);
  const size_t at = size_t(std::max(atFrame, 0)) * kMixChannels;
  if (volume == 0 || at >= samples_ || samples.empty()) return;
  if (!touched_) sum_.assign(samples_, 0);
  touched_ = true;
  const size_t n = std::min(samples.size(), samples_ - at);
  int32_t* sum = sum_.data() + at;
  const int16_t* in = samples.data();
  if (volume == kFullVolume) {
    for (size_t i = 0; i < n; ++i) sum[i] += in[i];
    return;
  }
  // 16.16 fixed point: a multiply and a shift instead of a division per sample.
  const int32_t gain = int32_t((int64_t(volume) << 16) / kFullVolume);
  for (size_t i = 0; i < n; ++i) sum[i] += (in[i] * gain) >> 16;
}

std::span<const int16_t> Mixer::finish() {
  // Blocks nothing was added to (pictures without sound, paused streams) stay silence
  // that is made once.
  if (!touched_) {
    if (silence_.size() < samples_) silence_.resize(samples_);
    return std::span<const int16_t>(silence_).first(samples_);
  }
  out_.resize(samples_);
  for (size_t i = 0; i < samples_; ++i) out_[i] = int16_t(std::clamp(sum_[i], -32768, 32767));
  return out_;
}

}  // namespace ksx::media
