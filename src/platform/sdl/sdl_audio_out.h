#pragma once
// Sound through SDL's audio devices: each stream opens a device of its own and feeds
// it from SDL's queue, so SDL mixes the player's media with everything else.
#include <memory>
#include <string>

#include "platform/audio_out.h"

namespace ksx {

class SdlAudioOut final : public AudioOut {
 public:
  // None when SDL has no audio driver to offer (`error` says why).
  static std::unique_ptr<SdlAudioOut> Open(std::string* error = nullptr);
  ~SdlAudioOut() override;
  SdlAudioOut(const SdlAudioOut&) = delete;
  SdlAudioOut& operator=(const SdlAudioOut&) = delete;

  // Streams start playing; they must be closed before this object goes.
  std::unique_ptr<AudioStream> openStream(const AudioFormat& format) override;

 private:
  SdlAudioOut() = default;
};

}  // namespace ksx
