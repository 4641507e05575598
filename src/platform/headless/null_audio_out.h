#pragma once
// Sound of headless runs: streams accept samples, count them and discard them.
#include <memory>

#include "platform/audio_out.h"

namespace ksx {

class NullAudioOut final : public AudioOut {
 public:
  std::unique_ptr<AudioStream> openStream(const AudioFormat& format) override;

  int64_t streamsOpened() const { return counters_->opened; }
  int64_t framesQueued() const { return counters_->frames; }

  struct Counters {
    int64_t opened = 0;
    int64_t frames = 0;
  };

 private:
  std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
};

}  // namespace ksx
