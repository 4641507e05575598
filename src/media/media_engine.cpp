/*
 * Plays opened media as streams, each holding a decoder, a play state and a position in media
 * time. serviceLocked moves a mix cursor ahead of the output's played frame by the output's lead,
 * in blocks. For each block, mixStream pulls audio from every playing stream into the mixer and
 * advances its position, and the mixed sound is written to the output. Because sound is mixed
 * ahead, shownPosition reckons back from the cursor to the frame actually heard. Seeks, rate
 * changes, loops and opening only mark a restart (restartAt), and the decoder is restarted lazily
 * when mixing or picture updates next need it. All access goes through one mutex, by way of read
 * and change, and many calls catch the mix up with the clock first.
 */
#include "media/media_engine.h"

#include <algorithm>
#include <cmath>

namespace ksx::media {
namespace {

constexpr int32_t kBlockFrames = 1024;  // about 23 ms: loops and ends are this exact
constexpr double kMinRate = 1.0 / 16, kMaxRate = 16;
constexpr auto kFeedPeriod = std::chrono::milliseconds(10);

// Media milliseconds covered by one output frame: at rate 2 each mixed frame advances twice the
// media time that it does at rate 1.
double MsPerFrame(double rate) { return rate * 1000.0 / kMixRate; }

}  // namespace

struct MediaEngine::Stream {
  std::unique_ptr<Decoder> decoder;
  StreamInfo info;
  PlayState state = PlayState::Stopped;
  // Runs ahead of what is heard by the frames mixed but not yet played.
  double position = 0;  // at the mix cursor
  double rate = 1;
  int32_t volume = kFullVolume;
  bool muted = false;
  bool loop = false;
  std::optional<double> stopAt;
  // Counts every end, including each loop restart, for endCount.
  int64_t ends = 0;

  bool restartDue = true;  // the decoder must be told where to start before use
  double restartPosition = 0;
  int64_t restartMix = 0;  // the mix frame the restart is heard from
  // Set from the start for a track the medium lacks, so the end check waits only on tracks that
  // exist.
  bool audioDone = false;
  bool videoDone = false;
  // Where the video ended, used to pull the position up when audio ended earlier.
  double videoEndMs = 0;
  std::shared_ptr<const Surface32> picture;
  double pictureMs = 0;
};

MediaEngine::MediaEngine(const MediaModule& module, MixOutput& output, OpenOptions options)
    : module_(module), output_(output), options_(std::move(options)) {}

MediaEngine::~MediaEngine() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the feeder's wait predicate cannot miss it.
    stopping_ = true;
  }
  feederWake_.notify_all();
  // Joined before closeAll, so no service pass runs while the streams are being destroyed.
  if (feeder_.joinable()) feeder_.join();
  closeAll();
}

void MediaEngine::startFeeding() {
  std::lock_guard lock(mutex_);
  // A second call keeps the thread already running.
  if (feeder_.joinable()) return;
  feeder_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      serviceLocked();
      // The wait releases the lock between passes, so calls from other threads get in. It returns
      // early once stopping_ is set.
      feederWake_.wait_for(lock, kFeedPeriod, [this] { return stopping_; });
    }
  });
}

void MediaEngine::service() {
  std::lock_guard lock(mutex_);
  serviceLocked();
}

MediaEngine::Stream* MediaEngine::find(StreamId id) const {
  auto it = streams_.find(id);
  return it == streams_.end() ? nullptr : it->second.get();
}

template <class T, class Look>
T MediaEngine::read(StreamId id, T missing, Look look) const {
  std::lock_guard lock(mutex_);
  const Stream* s = find(id);
  return s ? look(*s) : missing;
}

template <class Act>
void MediaEngine::change(StreamId id, Act act, bool serviceFirst) {
  std::lock_guard lock(mutex_);
  if (serviceFirst) serviceLocked();
  if (Stream* s = find(id)) act(*s);
}

std::optional<StreamId> MediaEngine::add(std::unique_ptr<Decoder> decoder) {
  if (!decoder) return std::nullopt;
  auto s = std::make_unique<Stream>();
  s->info = decoder->info();
  s->decoder = std::move(decoder);
  std::lock_guard lock(mutex_);
  // Brings mixCursor_ up to date, from -1 on the first call, so restartAt marks the new stream as
  // heard from the current cursor.
  serviceLocked();
  // Ids only grow, so a closed stream's id never names a later stream.
  const StreamId id = nextId_++;
  restartAt(*s, 0);
  streams_.emplace(id, std::move(s));
  return id;
}

std::optional<StreamId> MediaEngine::open(const std::string& path, std::string* error) {
  return add(module_.openFile(path, options_, error));
}

std::optional<StreamId> MediaEngine::openSpeech(const std::string& text, const SpeechVoice& voice,
                                                std::string* error) {
  return add(module_.openSpeech(text, voice, error));
}

void MediaEngine::close(StreamId id) {
  std::unique_ptr<Stream> gone;
  {
    std::lock_guard lock(mutex_);
    serviceLocked();
    auto it = streams_.find(id);
    if (it == streams_.end()) return;
    gone = std::move(it->second);
    streams_.erase(it);
  }
  // The workers end outside the lock, so the feeder keeps the others playing meanwhile.
}

void MediaEngine::closeAll() {
  // Declared before the lock, so the streams are destroyed after the lock is released.
  std::map<StreamId, std::unique_ptr<Stream>> gone;
  std::lock_guard lock(mutex_);
  gone.swap(streams_);
}

bool MediaEngine::isOpen(StreamId id) const {
  return read(id, false, [](const Stream&) { return true; });
}

StreamInfo MediaEngine::info(StreamId id) const {
  return read(id, StreamInfo{}, [](const Stream& s) { return s.info; });
}

void MediaEngine::restartAt(Stream& s, double positionMs) {
  // The clamp to the end applies only when the duration is known, meaning positive.
  if (s.info.durationMs > 0) positionMs = std::min(positionMs, double(s.info.durationMs));
  s.position = std::max(positionMs, 0.0);
  s.restartDue = true;
  s.restartPosition = s.position;
  s.restartMix = std::max<int64_t>(mixCursor_, 0);
  s.audioDone = !s.info.hasAudio;
  s.videoDone = !s.info.hasVideo;
}

void MediaEngine::play(StreamId id) {
  change(id, [this](Stream& s) {
    if (s.state == PlayState::Playing) return;
    // Only an ended stream starts over; a stopped or paused one continues from its position.
    if (s.state == PlayState::Ended) restartAt(s, 0);
    s.state = PlayState::Playing;
    s.restartMix = std::max<int64_t>(mixCursor_, 0);
    // Without a pending restart, the heard-from point becomes the current position. Until the
    // output reaches restartMix, shownPosition then holds here instead of reckoning back into the
    // pause.
    if (!s.restartDue) s.restartPosition = s.position;
  }, true);
}

void MediaEngine::pause(StreamId id) {
  change(id, [](Stream& s) {
    if (s.state == PlayState::Playing) s.state = PlayState::Paused;
  }, true);
}

void MediaEngine::stop(StreamId id) {
  change(id, [](Stream& s) {
    // An ended stream stays ended, so a later play still starts over from 0.
    if (s.state != PlayState::Ended) s.state = PlayState::Stopped;
  }, true);
}

PlayState MediaEngine::state(StreamId id) const {
  return read(id, PlayState::Stopped, [](const Stream& s) { return s.state; });
}

void MediaEngine::seek(StreamId id, double positionMs) {
  // Infinite or NaN positions are ignored.
  if (!std::isfinite(positionMs)) return;
  change(id, [&](Stream& s) {
    // Leaving Ended makes play continue from the sought point instead of restarting at 0.
    if (s.state == PlayState::Ended) s.state = PlayState::Stopped;
    restartAt(s, positionMs);
    // Takes the picture at once, so a paused or stopped video shows the sought frame.
    updatePicture(s, mixCursor_);
  }, true);
}

void MediaEngine::seekFrame(StreamId id, int64_t frame) {
  const double fps = info(id).frameRate;
  if (fps > 0) seek(id, double(std::max<int64_t>(frame, 0)) * 1000.0 / fps);
}

bool MediaEngine::stepFrames(StreamId id, int64_t delta) {
  const StreamInfo i = info(id);
  if (i.frameCount <= 0 || i.frameRate <= 0) return false;
  const auto pauseHere = [](Stream& s) { s.state = PlayState::Paused; };
  change(id, pauseHere, true);
  // Counts from the frame shown now, clamped to the media: frame 10 stepped by -15 goes to frame
  // 0.
  const int64_t target = std::clamp<int64_t>(frameIndex(id) + delta, 0, i.frameCount - 1);
  seekFrame(id, target);
  // Paused again after the seek, because seek turns an ended stream into a stopped one.
  change(id, pauseHere);
  return true;
}

bool MediaEngine::setRate(StreamId id, double rate) {
  if (!std::isfinite(rate) || rate <= 0) return false;
  // A requested 0.01 becomes 1/16, and 40 becomes 16.
  rate = std::clamp(rate, kMinRate, kMaxRate);
  bool open = false;
  change(id, [&](Stream& s) {
    open = true;
    // An unchanged rate leaves the stream playing without a restart.
    if (rate == s.rate) return;
    // The sound ahead was made at the old speed: start again from the position heard.
    const double heard = shownPosition(s, output_.playedFrames());
    s.rate = rate;
    restartAt(s, heard);
  }, true);
  return open;
}

double MediaEngine::rate(StreamId id) const {
  return read(id, 1.0, [](const Stream& s) { return s.rate; });
}

void MediaEngine::setVolume(StreamId id, int32_t volume) {
  change(id, [&](Stream& s) { s.volume = std::clamp(volume, 0, kFullVolume); });
}

int32_t MediaEngine::volume(StreamId id) const {
  return read(id, 0, [](const Stream& s) { return s.volume; });
}

void MediaEngine::setMuted(StreamId id, bool muted) {
  change(id, [&](Stream& s) { s.muted = muted; });
}

bool MediaEngine::muted(StreamId id) const {
  return read(id, false, [](const Stream& s) { return s.muted; });
}

void MediaEngine::setLoop(StreamId id, bool loop) {
  change(id, [&](Stream& s) { s.loop = loop; });
}

void MediaEngine::setStopAt(StreamId id, std::optional<double> positionMs) {
  change(id, [&](Stream& s) { s.stopAt = positionMs; });
}

double MediaEngine::shownPosition(const Stream& s, int64_t clock) const {
  // When not playing, or when the output has played everything mixed, the position is exact.
  // Before the restart is heard, the restart point is shown.
  if (s.state != PlayState::Playing || clock >= mixCursor_) return s.position;
  if (clock < s.restartMix) return s.restartPosition;
  // Subtracts the media time of the frames mixed but not yet played, never going below the restart
  // point.
  return std::max(s.restartPosition, s.position - double(mixCursor_ - clock) * MsPerFrame(s.rate));
}

double MediaEngine::positionMs(StreamId id) {
  double position = 0;
  change(id, [&](Stream& s) { position = shownPosition(s, output_.playedFrames()); }, true);
  return position;
}

int64_t MediaEngine::frameIndex(StreamId id) {
  int64_t index = 0;
  change(id, [&](Stream& s) {
    // Without a frame rate the index stays 0.
    if (s.info.frameRate <= 0) return;
    const double pos = shownPosition(s, output_.playedFrames());
    // A hair over, so a position that is exactly a frame's start counts as that frame.
    index = int64_t(std::floor(pos * s.info.frameRate / 1000.0 + 1e-6));
    if (s.info.frameCount > 0) index = std::min(index, s.info.frameCount - 1);
  }, true);
  return index;
}

std::shared_ptr<const Surface32> MediaEngine::frame(StreamId id) {
  std::shared_ptr<const Surface32> picture;
  change(id, [&](Stream& s) {
    updatePicture(s, output_.playedFrames());
    picture = s.picture;
  }, true);
  return picture;
}

int64_t MediaEngine::endCount(StreamId id) const {
  return read(id, int64_t{0}, [](const Stream& s) { return s.ends; });
}

void MediaEngine::updatePicture(Stream& s, int64_t clock) {
  if (!s.info.hasVideo) return;
  // Performs a restart marked by restartAt, at the rate in force, before any video is taken.
  if (s.restartDue) {
    s.decoder->restart(s.restartPosition, s.rate);
    s.restartDue = false;
  }
  // Asks for the picture belonging to the shown time. A take without a frame keeps the previous
  // picture.
  const VideoTake take = s.decoder->takeVideo(shownPosition(s, clock), output_.decoderWaitMs());
  if (take.frame) {
    s.picture = take.frame;
    s.pictureMs = take.frameMs;
  }
  if (take.result == Take::End || (take.result == Take::TimedOut && output_.lateIsBroken())) {
    s.videoDone = true;
    // Lateness that the output treats as broken ends the video at the current position.
    s.videoEndMs = take.result == Take::End ? take.endMs : s.position;
  }
}

void MediaEngine::reachEnd(Stream& s) {
  ++s.ends;
  // A range play ends even when looping is set.
  if (s.loop && !s.stopAt) {
    restartAt(s, 0);
    return;
  }
  s.state = PlayState::Ended;
}

void MediaEngine::mixStream(Stream& s, int32_t frames) {
  int32_t done = 0;
  // Bounded: a medium that ends at once (empty, or broken) must not loop forever.
  for (int round = 0; done < frames && s.state == PlayState::Playing && round < 4; ++round) {
    if (s.restartDue) {
      s.decoder->restart(s.restartPosition, s.rate);
      s.restartDue = false;
    }
    int32_t want = frames - done;
    if (s.stopAt) {
      // Limits this round to the frames before the stop point: 10 ms left is rounded up to whole
      // output frames.
      const double left = (*s.stopAt - s.position) / MsPerFrame(s.rate);
      want = int32_t(std::clamp(std::ceil(left - 1e-9), 0.0, double(want)));
    }
    int32_t got = 0;
    if (!s.audioDone) {
      scratch_.resize(size_t(want) * kMixChannels);
      while (got < want) {
        const AudioTake take = s.decoder->takeAudio(std::span(scratch_).subspan(size_t(got) * kMixChannels),
                                                    output_.decoderWaitMs());
        got += take.frames;
        if (take.result == Take::End || (take.result == Take::TimedOut && output_.lateIsBroken())) {
          s.audioDone = true;
          break;
        }
        if (take.result == Take::TimedOut) break;  // late: the stream waits, the clock goes on
      }
      // Mixed at offset `done` in the block, so a later round after a loop continues the same
      // block.
      mixer_.add(std::span(scratch_).first(size_t(got) * kMixChannels), s.muted ? 0 : s.volume, done);
      s.position += got * MsPerFrame(s.rate);
      // Late audio leaves the rest of this block to a later service pass, and the position
      // advances only by what came.
      if (!s.audioDone && got < want) return;
    } else if (!s.videoDone) {
      // Video with no sound left runs on the clock alone, a full block at a time.
      got = want;
      s.position += got * MsPerFrame(s.rate);
    }
    done += got;
    // A picture is never asked for past the frame the output has played.
    if (s.info.hasVideo && !s.videoDone) updatePicture(s, std::min(mixCursor_ + done, output_.playedFrames()));
    // When both tracks are done, the position is never left short of where the video ended.
    if (s.videoDone && s.audioDone && s.info.hasVideo) s.position = std::max(s.position, s.videoEndMs);
    if (s.stopAt && s.position >= *s.stopAt - 1e-9) {
      // Pinned exactly to the stop point; because stopAt is set, reachEnd ends the stream instead
      // of looping.
      s.position = *s.stopAt;
      reachEnd(s);
    } else if (s.audioDone && s.videoDone) {
      reachEnd(s);
    } else if (got == 0) {
      return;
    }
  }
}

void MediaEngine::serviceLocked() {
  const int64_t played = output_.playedFrames();
  // The first pass starts mixing at the frame the output has reached.
  if (mixCursor_ < 0) mixCursor_ = played;
  const int64_t target = played + output_.leadFrames();
  while (mixCursor_ < target) {
    // Each block is at most kBlockFrames, and every block is written whether or not any stream
    // plays.
    const int32_t n = int32_t(std::min<int64_t>(target - mixCursor_, kBlockFrames));
    mixer_.begin(n);
    for (auto& [id, s] : streams_)
      if (s->state == PlayState::Playing) mixStream(*s, n);
    output_.write(mixer_.finish());
    mixCursor_ += n;
  }
  for (auto& [id, s] : streams_)
    if (s->info.hasVideo && s->state != PlayState::Ended) updatePicture(*s, played);
}

}  // namespace ksx::media
