#pragma once
// The media engine: every opened medium is a stream with a position in media time,
// played, paused, sought, sped up or slowed down, its sound mixed into one output and
// its current picture kept as a surface. The output's clock drives everything: the
// sound device's in a window, the virtual clock headless (then `service` is called as
// time moves, and the same inputs give the same samples and pictures).
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "media/decoder.h"
#include "media/mix_output.h"
#include "media/mixer.h"

namespace ksx::media {

using StreamId = int32_t;

enum class PlayState {
  Stopped,  // opened, or stopped: waits for play
  Playing,
  Paused,
  Ended,  // reached its end, or the end of the range it was asked to play
};

class MediaEngine {
 public:
  MediaEngine(const MediaModule& module, MixOutput& output, OpenOptions options = {});
  ~MediaEngine();  // closes every stream
  MediaEngine(const MediaEngine&) = delete;
  MediaEngine& operator=(const MediaEngine&) = delete;

  // Keeps the output fed from a thread of its own (a window); without it the owner
  // calls service() as its clock moves.
  void startFeeding();
  // Mixes up to the output's clock and moves every stream's picture along.
  void service();

  // None (with `error`) when the file cannot be played.
  std::optional<StreamId> open(const std::string& path, std::string* error = nullptr);
  std::optional<StreamId> openSpeech(const std::string& text, const SpeechVoice& voice, std::string* error = nullptr);
  bool speechWorks(std::string* error = nullptr) const { return module_.speechWorks(error); }
  void close(StreamId id);  // its workers end before this returns
  void closeAll();
  bool isOpen(StreamId id) const;
  // Default when the stream is not open.
  StreamInfo info(StreamId id) const;

  void play(StreamId id);   // from the current position; from the start once ended
  void pause(StreamId id);  // keeps the position
  void stop(StreamId id);   // keeps the position too, and waits for play
  PlayState state(StreamId id) const;
  // Exact: the next sound and picture are those of this time (clamped to the media).
  void seek(StreamId id, double positionMs);
  void seekFrame(StreamId id, int64_t frame);
  // Pauses and moves by whole frames; false when the stream has no frames to step.
  bool stepFrames(StreamId id, int64_t delta);
  // Speed with the pitch kept; false for rates that are not positive numbers. Rates are
  // kept between 1/16 and 16.
  bool setRate(StreamId id, double rate);
  double rate(StreamId id) const;
  void setVolume(StreamId id, int32_t volume);  // 0..kFullVolume
  int32_t volume(StreamId id) const;
  void setMuted(StreamId id, bool muted);
  bool muted(StreamId id) const;
  void setLoop(StreamId id, bool loop);
  // Playing ends here (none: at the end of the media).
  void setStopAt(StreamId id, std::optional<double> positionMs);

  // The position heard and shown now, in media milliseconds.
  double positionMs(StreamId id);
  int64_t frameIndex(StreamId id);
  // The picture shown now; null without video or before the first picture.
  std::shared_ptr<const Surface32> frame(StreamId id);
  // How often the stream reached its end (counting loops): a caller can tell that a
  // play finished without polling the state at the right moment.
  int64_t endCount(StreamId id) const;

 private:
  struct Stream;
  Stream* find(StreamId id) const;
  // Every per-stream call: `look` or `act` runs on the stream under the lock; a stream
  // that is not open reads as `missing` and takes no change.
  template <class T, class Look>
  T read(StreamId id, T missing, Look look) const;
  // With `serviceFirst` the mix catches up with the clock before the change.
  template <class Act>
  void change(StreamId id, Act act, bool serviceFirst = false);
  std::optional<StreamId> add(std::unique_ptr<Decoder> decoder);
  void serviceLocked();
  void mixStream(Stream& s, int32_t frames);
  void updatePicture(Stream& s, int64_t clock);
  void restartAt(Stream& s, double positionMs);
  void reachEnd(Stream& s);
  double shownPosition(const Stream& s, int64_t clock) const;

  const MediaModule& module_;
  MixOutput& output_;
  OpenOptions options_;
  mutable std::mutex mutex_;
  std::map<StreamId, std::unique_ptr<Stream>> streams_;
  StreamId nextId_ = 1;
  Mixer mixer_;
  std::vector<int16_t> scratch_;
  int64_t mixCursor_ = -1;  // frames mixed so far on the output's time line

  std::thread feeder_;
  std::condition_variable feederWake_;
  bool stopping_ = false;
};

}  // namespace ksx::media
