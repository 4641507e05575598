/*
 * Runs each producer on its own thread and hands what it makes to the engine through a sound ring
 * and a picture queue, all under one mutex, with one condition variable for every wait. restart
 * bumps a generation number (wanted_) and empties both queues. Each lane's thread sees that its
 * own number differs, seeks its producer outside the lock and starts pushing again. Pushes made
 * for an older generation are refused, so stale output never reaches the queues. takeAudio and
 * takeVideo wait at most waitMs and then report data, the end or a time-out. Destruction sets stop
 * and cancel, wakes every wait and joins both threads.
 */
#include "media/module/decode_worker.h"

#include <algorithm>
#include <chrono>

namespace ksx::media {
namespace {

// Seconds of mixed sound the ring holds.
constexpr size_t kAudioSeconds = 4;
// Pictures ahead only cover the worker's uneven pace, and sound never waits on them:
// a few do.
constexpr size_t kMaxPictures = 4;
// Byte budget for queued pictures at 4 bytes a pixel.
constexpr uint64_t kPictureBytes = 32'000'000;
constexpr double kSameTimeMs = 0.01;  // positions and picture times meet within this

// Example: 1920x1080 is 8,294,400 bytes, so 3 fit; 640x480 would allow 26, clamped to 4; 4096x4096
// allows 0, raised to 2. Sizes below 1 count as 1.
size_t PictureCapacity(const StreamInfo& info) {
  const uint64_t bytes = std::max<uint64_t>(uint64_t(std::max(info.width, 1)) * uint64_t(std::max(info.height, 1)) * 4, 1);
  // Two at least: the picture shown and the one that tells when it ends.
  return std::clamp<size_t>(size_t(kPictureBytes / bytes), 2, kMaxPictures);
}

// Used only to place the end one frame after the last picture; 40 ms when the rate is unknown.
double FrameMs(const StreamInfo& info) { return info.frameRate > 0 ? 1000.0 / info.frameRate : 40.0; }

}  // namespace

// The producer is given the worker's cancel flag, which destruction sets.
DecodeWorker::Lane::Lane(DecodeWorker& worker, std::unique_ptr<Producer> p) : producer(std::move(p)), worker_(worker) {
  producer->setCancel(&worker.cancel_);
}

DecodeWorker::DecodeWorker(Producers producers, const StreamInfo& info)
    : info_(info), pictureCapacity_(PictureCapacity(info)) {
  // The ring is sized only when there is sound; pushAudio takes an empty ring to mean nothing is
  // kept.
  if (producers.sound) {
    ring_.resize(kAudioSeconds * kMixRate * kMixChannels);
    soundLane_ = std::make_unique<Lane>(*this, std::move(producers.sound));
    // Threads start at once with making equal to wanted_ (both 0), so they produce from the start
    // without a seek.
    soundLane_->start();
  }
  if (producers.pictures) {
    pictureLane_ = std::make_unique<Lane>(*this, std::move(producers.pictures));
    pictureLane_->start();
  }
}

// The flags are set under the lock, so no thread can check them and then sleep through the
// wake-up; joining comes only after the wake-up.
DecodeWorker::~DecodeWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    cancel_ = true;
  }
  changed_.notify_all();
  for (auto* lane : {soundLane_.get(), pictureLane_.get()})
    if (lane) lane->join();
}

void DecodeWorker::restart(double positionMs, double rate) {
  std::lock_guard lock(mutex_);
  // A medium just opened is already where it would be sent.
  const bool ended = (soundLane_ && soundLane_->atEnd) || (pictureLane_ && pictureLane_->atEnd);
  // Exact comparisons: any change of position or rate, anything taken, or a lane at its end forces
  // a real restart.
  if (!touched_ && positionMs == startMs_ && rate == rate_ && !ended) return;
  // A new generation: current() now fails for the lanes until they pick it up, which wakes and
  // rejects any push blocked on a full queue.
  ++wanted_;
  startMs_ = positionMs;
  rate_ = rate;
  touched_ = false;
  for (auto* lane : {soundLane_.get(), pictureLane_.get()})
    if (lane) lane->atEnd = false;
  lastPictureMs_ = -1;
  ringStart_ = ringSize_ = 0;
  pictures_.clear();
  // The shown picture goes too, so takeVideo returns no frame until a new one becomes due.
  shown_ = {};
  changed_.notify_all();
}

// Seeks and produces without the lock, because the producer's pushes come back through pushAudio
// and pushPicture, which take it themselves.
void DecodeWorker::run(Lane& lane) {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (lane.making != wanted_) {
      lane.making = wanted_;
      // Copied under the lock, since restart may change them once it is released.
      const double at = startMs_, rate = rate_;
      lock.unlock();
      lane.producer->seek(at, rate);
      lock.lock();
      // Loops to check again: another restart may have come in during the seek.
      continue;
    }
    if (lane.atEnd) {
      // An ended lane sleeps until a restart or closing.
      changed_.wait(lock, [&] { return stop_ || lane.making != wanted_; });
      continue;
    }
    lock.unlock();
    const bool more = lane.producer->produce(lane);
    lock.lock();
    // A produce call that returned false because its pushes were refused belongs to an older
    // generation and must not mark the new one as ended.
    if (!more && current(lane)) {
      lane.atEnd = true;
      changed_.notify_all();
    }
  }
}

// Blocks while the ring is full; false tells the producer to stop, because its generation is stale
// or the worker is closing.
bool DecodeWorker::pushAudio(Lane& lane, std::span<const int16_t> samples) {
  std::unique_lock lock(mutex_);
  // True keeps a lane without a ring producing while its generation is current.
  if (ring_.empty()) return current(lane);  // not the sound lane: nothing to keep
  while (!samples.empty()) {
    changed_.wait(lock, [&] { return !current(lane) || ringSize_ < ring_.size(); });
    if (!current(lane)) return false;
    const size_t n = std::min(samples.size(), ring_.size() - ringSize_);
    // Example: a ring of 10 with start 7 and size 2 writes at 9; pushing 4 samples puts 1 at index
    // 9 and 3 at 0..2.
    const size_t at = (ringStart_ + ringSize_) % ring_.size();
    const size_t first = std::min(n, ring_.size() - at);  // up to the ring's end, then from its start
    std::copy_n(samples.data(), first, ring_.data() + at);
    std::copy_n(samples.data() + first, n - first, ring_.data());
    ringSize_ += n;
    samples = samples.subspan(n);
    // Wakes takeAudio and anything else waiting on the ring.
    changed_.notify_all();
  }
  return true;
}

bool DecodeWorker::pushPicture(Lane& lane, std::unique_ptr<PendingPicture> picture, double ms) {
  std::unique_lock lock(mutex_);
  // Bounded by count; the byte budget was already folded into pictureCapacity_.
  changed_.wait(lock, [&] { return !current(lane) || pictures_.size() < pictureCapacity_; });
  if (!current(lane)) return false;
  pictures_.push_back({std::move(picture), nullptr, ms});
  // Kept as the largest time, for the end computed in takeVideo.
  lastPictureMs_ = std::max(lastPictureMs_, ms);
  changed_.notify_all();
  return true;
}

AudioTake DecodeWorker::takeAudio(std::span<int16_t> out, int32_t waitMs) {
  std::unique_lock lock(mutex_);
  touched_ = true;
  // Also ready when there is no sound lane, so that case reports End at once.
  const auto ready = [this] { return ringSize_ > 0 || Ended(soundLane_); };
  // A negative waitMs waits not at all; false means the ring is still empty and the sound has not
  // ended.
  if (!changed_.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)), ready)) return {Take::TimedOut, 0};
  if (ringSize_ == 0) return {Take::End, 0};
  // Whole frames only: room for 1025 samples in out takes at most 1024.
  const size_t n = std::min(ringSize_, out.size() / kMixChannels * kMixChannels);
  const size_t first = std::min(n, ring_.size() - ringStart_);
  std::copy_n(ring_.data() + ringStart_, first, out.data());
  std::copy_n(ring_.data(), n - first, out.data() + first);
  ringStart_ = (ringStart_ + n) % ring_.size();
  ringSize_ -= n;
  changed_.notify_all();
  return {Take::Data, int32_t(n / kMixChannels)};
}

// The due picture is converted only when first returned, on the caller's thread and under the
// lock; later calls reuse its surface.
VideoTake DecodeWorker::shown(Take result, double endMs) {
  if (shown_.pending) {
    shown_.frame = shown_.pending->surface();
    shown_.pending.reset();
  }
  return {result, shown_.frame, shown_.ms, endMs};
}

VideoTake DecodeWorker::takeVideo(double positionMs, int32_t waitMs) {
  std::unique_lock lock(mutex_);
  touched_ = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  for (;;) {
    bool dropped = false;
    // Every picture due by positionMs is dropped, and the last becomes shown; earlier ones are
    // never converted. Example: queue 0, 40, 80 at position 50 shows 40 and keeps 80.
    while (!pictures_.empty() && pictures_.front().ms <= positionMs + kSameTimeMs) {
      shown_ = std::move(pictures_.front());
      pictures_.pop_front();
      dropped = true;
    }
    // Frees room for a blocked pushPicture.
    if (dropped) changed_.notify_all();
    // Data while a later picture waits, even if the shown one did not change.
    if (!pictures_.empty()) return shown(Take::Data);
    if (Ended(pictureLane_)) {
      // The end is one frame after the last picture, or the restart position when none came: last
      // at 960 ms at 25 frames a second gives 1000.
      const double endMs = lastPictureMs_ < 0 ? startMs_ : lastPictureMs_ + FrameMs(info_);
      return positionMs + kSameTimeMs >= endMs ? shown(Take::End, endMs) : shown(Take::Data);
    }
    // Any wake-up loops back to look again; TimedOut only when the deadline passed with nothing
    // queued and no end.
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && pictures_.empty() && !Ended(pictureLane_))
      return shown(Take::TimedOut);
  }
}

}  // namespace ksx::media
