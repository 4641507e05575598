#pragma once
// The media module's side of the engine: a Decoder is one opened medium whose worker
// threads demux, decode, convert and resample ahead into bounded queues; the engine
// takes sound and pictures out of it by media time. Nothing here names a library.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/pixels.h"
#include "media/stream_info.h"

namespace ksx::media {

enum class Take {
  Data,      // something was taken
  End,       // the medium has nothing more
  TimedOut,  // the worker did not deliver within the wait
};

struct AudioTake {
  Take result = Take::Data;
  int32_t frames = 0;  // stereo frames written
};

struct VideoTake {
  Take result = Take::Data;  // End: the position is past the last picture's time
  std::shared_ptr<const Surface32> frame;  // the picture shown at the position, if any
  double frameMs = 0;                      // its presentation time
  double endMs = 0;                        // with End: where the pictures end
};

class Decoder {
 public:
  virtual ~Decoder() = default;  // ends the workers
  virtual const StreamInfo& info() const = 0;
  // From now on sound starts exactly at positionMs, played `rate` times as fast
  // (pitch kept), and pictures start with the one shown at positionMs.
  virtual void restart(double positionMs, double rate) = 0;
  // Up to out.size() / 2 stereo frames at kMixRate; waits at most waitMs for any.
  virtual AudioTake takeAudio(std::span<int16_t> out, int32_t waitMs) = 0;
  // Drops pictures before positionMs and returns the one shown there. Waits at most
  // waitMs until the worker has shown that no later picture precedes positionMs.
  virtual VideoTake takeVideo(double positionMs, int32_t waitMs) = 0;
};

struct SpeechVoice {
  int32_t pitch = 50;  // 0..100
  int32_t wordsPerMinute = 175;
};

struct OpenOptions {
  std::string soundFont;  // General MIDI sound font for MIDI files; empty: the default
};

// The entry table of libksx_media.so.
struct MediaModule {
  // A file by content (MIDI and RMI through the synthesiser, the rest through the
  // decoders); null with `error` set when it cannot be played.
  std::unique_ptr<Decoder> (*openFile)(const std::string& path, const OpenOptions& options, std::string* error);
  // Text (Windows-1252) spoken by the speech synthesiser.
  std::unique_ptr<Decoder> (*openSpeech)(const std::string& text, const SpeechVoice& voice, std::string* error);
  // Whether speech can be synthesised here (the reason in `error` when not).
  bool (*speechWorks)(std::string* error);
};

// The module's table, loaded on first use; null when it cannot be loaded.
const MediaModule* LoadMediaModule(std::string* error = nullptr);

}  // namespace ksx::media
