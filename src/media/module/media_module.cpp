// The entry table of libksx_media.so: everything that needs FFmpeg, FluidSynth or
// espeak-ng is behind it.
#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "media/decoder.h"
#include "media/midi_file.h"
#include "media/module/decode_worker.h"
#include "media/module/ffmpeg_producer.h"
#include "media/module/midi_producer.h"
#include "media/module/speech_producer.h"

namespace ksx::media {
namespace {

bool IsMidiFile(const std::string& path) {
  std::array<char, 12> head{};
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), head.size());
  return LooksLikeMidi(std::span(reinterpret_cast<const uint8_t*>(head.data()), size_t(in.gcount())));
}

std::unique_ptr<Decoder> OpenFile(const std::string& path, const OpenOptions& options, std::string* error) {
  // Broken files are reported through `error`. Set once: the workers of open files read it.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  // A pipe or a device never ends, and opening a pipe nobody writes to never returns.
  std::error_code failed;
  if (!std::filesystem::is_regular_file(path, failed)) {
    if (error) *error = std::filesystem::exists(path, failed) ? "not a file" : "no such file";
    return nullptr;
  }
  std::string why;
  StreamInfo info;
  Producers producers = IsMidiFile(path) ? Producers{OpenMidiProducer(path, options.soundFont, &info, &why), nullptr}
                                         : OpenFfmpegProducers(path, &info, &why);
  if (!producers.sound && !producers.pictures) {
    if (error) *error = why;
    return nullptr;
  }
  return std::make_unique<DecodeWorker>(std::move(producers), info);
}

std::unique_ptr<Decoder> OpenSpeech(const std::string& text, const SpeechVoice& voice, std::string* error) {
  StreamInfo info;
  std::unique_ptr<Producer> producer = OpenSpeechProducer(text, voice, &info, error);
  if (!producer) return nullptr;
  return std::make_unique<DecodeWorker>(Producers{std::move(producer), nullptr}, info);
}

const MediaModule kTable{OpenFile, OpenSpeech, SpeechWorks};

}  // namespace
}  // namespace ksx::media

extern "C" __attribute__((visibility("default"))) const void* ksx_module_media() { return &ksx::media::kTable; }
