#pragma once
// Spoken text: a queue of utterances played one after another through the engine, so
// pausing and resuming are ours and headless runs record the voice. Pitch and speed
// take the old speech engine's ranges and map them onto the synthesiser's.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "media/media_engine.h"

namespace ksx::media {

class Speech {
 public:
  explicit Speech(MediaEngine& engine) : engine_(engine) {}
  ~Speech();

  // Starts the speech engine once; false (with `error`) when it cannot speak here, and
  // then everything else stays silent.
  bool start(std::string* error = nullptr);
  bool started() const { return started_; }

  void say(std::string_view text);  // queued behind what is being said
  void stop();                      // drops everything queued
  void pause();
  void resume();
  // Applied (true) only inside 47..200 and 30..449 words a minute; the rest is ignored.
  bool setPitch(int32_t pitch);
  bool setSpeed(int32_t wordsPerMinute);
  // Starts the next utterance once one has ended; call as time moves.
  void tick();
  bool speaking() const { return current_.has_value() || !queue_.empty(); }
  const SpeechVoice& voice() const { return voice_; }

 private:
  void next();
  MediaEngine& engine_;
  bool started_ = false;
  bool paused_ = false;
  SpeechVoice voice_;
  std::deque<std::string> queue_;
  std::optional<StreamId> current_;
};

}  // namespace ksx::media
