/*
 * Speaks text with espeak-ng and turns it into mix-format sound. EngineRate starts the engine once
 * per process, and every engine call runs under EngineLock. The engine's synthesis callback
 * appends samples to the vector passed as user data. SpeechProducer waits until its first produce
 * call, on the worker, to synthesise. It then converts the whole mono result to kMixRate stereo
 * with libswresample and hands it out in blocks, starting from the offset the last seek set.
 */
#include "media/module/speech_producer.h"

#include <espeak-ng/speak_lib.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/ansi.h"

namespace ksx::media {
namespace {

constexpr size_t kMaxTextBytes = 32000;  // longer text is cut, as the speech engine did
// Frames per block handed to the sink, so a block holds this many frames times kMixChannels
// samples.
constexpr size_t kPushFrames = 4096;

// espeak-ng is one engine per process: every use goes through this lock.
std::mutex& EngineLock() {
  static std::mutex lock;
  return lock;
}

int EngineRate() {  // the engine's sample rate, 0 when it does not start
  static int rate = [] {
    // With synchronous output, espeak_Synth returns only after the callback has had every sample.
    // r is the engine's sample rate, and zero or less means it did not start.
    const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (r <= 0) return 0;
    espeak_SetSynthCallback([](short* wav, int count, espeak_EVENT* events) -> int {
      auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
      if (wav && count > 0 && out) out->insert(out->end(), wav, wav + count);
      return 0;
    });
    // A voice that cannot be selected also counts as not started, and since rate is a static it
    // stays 0 for the rest of the process.
    return espeak_SetVoiceByName("en") == EE_OK ? r : 0;
  }();
  return rate;
}

// Mono samples at the engine's rate; empty when nothing could be said.
std::vector<int16_t> Synthesise(std::string_view text, const SpeechVoice& voice) {
  std::lock_guard lock(EngineLock());
  std::vector<int16_t> out;
  if (EngineRate() <= 0) return out;
  espeak_SetParameter(espeakRATE, std::clamp(voice.wordsPerMinute, 80, 450), 0);
  espeak_SetParameter(espeakPITCH, std::clamp(voice.pitch, 0, 100), 0);
  // The cut is made in bytes of the input, before the conversion to UTF-8.
  const std::string utf8 = AnsiToUtf8(text.substr(0, kMaxTextBytes));
  // The size counts the terminating null, and &out reaches the callback as events->user_data.
  espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &out);
  return out;
}

// Mono at `rate` to kMixRate stereo.
std::vector<int16_t> ToMix(const std::vector<int16_t>& mono, int rate) {
  std::vector<int16_t> out;
  SwrContext* swr = nullptr;
  AVChannelLayout in = AV_CHANNEL_LAYOUT_MONO, stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &in, AV_SAMPLE_FMT_S16, rate, 0, nullptr) < 0 ||
      swr_init(swr) < 0) {
    swr_free(&swr);
    return out;
  }
  // Room for the converted input plus 256 more frames, for the samples the resampler still holds
  // back.
  const int capacity = swr_get_out_samples(swr, int(mono.size())) + 256;
  out.resize(size_t(std::max(capacity, 0)) * kMixChannels);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
  const uint8_t* src = reinterpret_cast<const uint8_t*>(mono.data());
  int made = swr_convert(swr, &dst, capacity, &src, int(mono.size()));
  if (made >= 0) {
    // The flush passes a null input, which drains the held-back samples into the space after the
    // frames already made. Each frame is kMixChannels samples of 2 bytes.
    uint8_t* rest = dst + size_t(made) * kMixChannels * 2;
    const int tail = swr_convert(swr, &rest, capacity - made, nullptr, 0);
    if (tail > 0) made += tail;
  }
  // A failed convert leaves made negative, which gives an empty result.
  out.resize(size_t(std::max(made, 0)) * kMixChannels);
  swr_free(&swr);
  return out;
}

class SpeechProducer final : public Producer {
 public:
  SpeechProducer(std::string text, SpeechVoice voice) : text_(std::move(text)), voice_(voice) {}

  // The rate is not used, so the samples are the same at any rate. For example, 500 ms maps to
  // sample 0.5 × kMixRate × kMixChannels.
  void seek(double positionMs, double) override {
    next_ = size_t(std::max(positionMs, 0.0) * kMixRate / 1000.0) * kMixChannels;
  }

  bool produce(ProducerSink& sink) override {
    if (!made_) {
      // Synthesis runs once, on the first produce, and a later seek only moves next_.
      samples_ = ToMix(Synthesise(text_, voice_), EngineRate());
      made_ = true;
    }
    if (next_ >= samples_.size()) return false;
    const size_t n = std::min(samples_.size() - next_, kPushFrames * kMixChannels);
    // A refused block leaves next_ where it is, and returning true keeps the medium open so the
    // block can be sent again.
    if (!sink.audio(std::span(samples_).subspan(next_, n))) return true;
    next_ += n;
    return next_ < samples_.size();
  }

 private:
  std::string text_;
  SpeechVoice voice_;
  bool made_ = false;
  std::vector<int16_t> samples_;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<Producer> OpenSpeechProducer(const std::string& text, const SpeechVoice& voice, StreamInfo* info,
                                             std::string* error) {
  // Checks the engine at open time, so a speech engine that will not start is reported to the
  // caller at once.
  if (!SpeechWorks(error)) return nullptr;
  StreamInfo i;
  i.hasAudio = true;
  i.sampleRate = kMixRate;
  i.channels = kMixChannels;
  i.bitsPerSample = 16;
  *info = i;
  return std::make_unique<SpeechProducer>(text, voice);
}

bool SpeechWorks(std::string* error) {
  std::lock_guard lock(EngineLock());
  if (EngineRate() > 0) return true;
  if (error) *error = "the speech engine espeak-ng does not start";
  return false;
}

}  // namespace ksx::media
