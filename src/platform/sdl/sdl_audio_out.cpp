#include "platform/sdl/sdl_audio_out.h"

#include <SDL.h>

namespace ksx {
namespace {

class SdlAudioStream final : public AudioStream {
 public:
  SdlAudioStream(SDL_AudioDeviceID device, int32_t channels) : device_(device), channels_(channels) {}
  ~SdlAudioStream() override { SDL_CloseAudioDevice(device_); }

  bool queue(std::span<const int16_t> samples) override {
    // Only whole frames: a split frame would swap the channels of all that follows.
    if (samples.size() % size_t(channels_) != 0) return false;
    if (samples.empty()) return true;
    if (samples.size_bytes() > 0x7FFFFFFF) return false;
    return SDL_QueueAudio(device_, samples.data(), Uint32(samples.size_bytes())) == 0;
  }

  int64_t pendingFrames() const override {
    return int64_t(SDL_GetQueuedAudioSize(device_)) / (int64_t(sizeof(int16_t)) * channels_);
  }

  void setPaused(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  void clear() override { SDL_ClearQueuedAudio(device_); }

 private:
  SDL_AudioDeviceID device_;
  int32_t channels_;
};

}  // namespace

std::unique_ptr<SdlAudioOut> SdlAudioOut::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<SdlAudioOut>(new SdlAudioOut());
}

SdlAudioOut::~SdlAudioOut() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

std::unique_ptr<AudioStream> SdlAudioOut::openStream(const AudioFormat& format) {
  // SDL takes up to eight channels and rates a device can be asked for.
  if (format.channels < 1 || format.channels > 8 || format.sampleRate < 1000 || format.sampleRate > 384000) {
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = format.sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(format.channels);
  want.samples = 1024;
  want.callback = nullptr;  // fed through SDL_QueueAudio
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts, so queued samples keep the caller's format.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return nullptr;
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlAudioStream>(device, format.channels);
}

}  // namespace ksx
