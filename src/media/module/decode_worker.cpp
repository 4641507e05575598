#include "media/module/decode_worker.h"

#include <algorithm>
#include <chrono>

namespace ksx::media {
namespace {

constexpr size_t kAudioSeconds = 4;
constexpr size_t kMaxPictures = 64;
constexpr uint64_t kPictureBytes = 96'000'000;
constexpr double kSameTimeMs = 0.01;  // positions and picture times meet within this

size_t PictureCapacity(const StreamInfo& info) {
  const uint64_t bytes = std::max<uint64_t>(uint64_t(std::max(info.width, 1)) * uint64_t(std::max(info.height, 1)) * 4, 1);
  // Two at least: the picture shown and the one that tells when it ends.
  return std::clamp<size_t>(size_t(kPictureBytes / bytes), 2, kMaxPictures);
}

double FrameMs(const StreamInfo& info) { return info.frameRate > 0 ? 1000.0 / info.frameRate : 40.0; }

}  // namespace

DecodeWorker::DecodeWorker(std::unique_ptr<Producer> producer, const StreamInfo& info)
    : info_(info),
      producer_(std::move(producer)),
      audioCapacity_(kAudioSeconds * kMixRate * kMixChannels),
      pictureCapacity_(PictureCapacity(info)) {
  ring_.resize(info.hasAudio ? audioCapacity_ : 0);
  producer_->setCancel(&cancel_);
  thread_ = std::thread([this] { run(); });
}

DecodeWorker::~DecodeWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    cancel_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void DecodeWorker::restart(double positionMs, double rate) {
  std::lock_guard lock(mutex_);
  // A medium just opened is already where it would be sent.
  if (!touched_ && positionMs == startMs_ && rate == rate_ && !atEnd_) return;
  ++wanted_;
  startMs_ = positionMs;
  rate_ = rate;
  touched_ = false;
  atEnd_ = false;
  lastPictureMs_ = -1;
  ringStart_ = ringSize_ = 0;
  pictures_.clear();
  shown_ = {};
  changed_.notify_all();
}

void DecodeWorker::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (making_ != wanted_) {
      making_ = wanted_;
      const double at = startMs_, rate = rate_;
      lock.unlock();
      producer_->seek(at, rate);
      lock.lock();
      continue;
    }
    if (atEnd_) {
      changed_.wait(lock, [this] { return stop_ || making_ != wanted_; });
      continue;
    }
    lock.unlock();
    const bool more = producer_->produce(*this);
    lock.lock();
    if (!more && current()) {
      atEnd_ = true;
      changed_.notify_all();
    }
  }
}

bool DecodeWorker::audio(std::span<const int16_t> samples) {
  std::unique_lock lock(mutex_);
  if (ring_.empty()) return current();  // a medium opened without sound
  while (!samples.empty()) {
    changed_.wait(lock, [this] { return !current() || ringSize_ < ring_.size(); });
    if (!current()) return false;
    const size_t n = std::min(samples.size(), ring_.size() - ringSize_);
    const size_t at = (ringStart_ + ringSize_) % ring_.size();
    const size_t first = std::min(n, ring_.size() - at);  // up to the ring's end, then from its start
    std::copy_n(samples.data(), first, ring_.data() + at);
    std::copy_n(samples.data() + first, n - first, ring_.data());
    ringSize_ += n;
    samples = samples.subspan(n);
    changed_.notify_all();
  }
  return true;
}

bool DecodeWorker::picture(std::shared_ptr<const Surface32> frame, double ms) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !current() || pictures_.size() < pictureCapacity_; });
  if (!current()) return false;
  pictures_.push_back({std::move(frame), ms});
  lastPictureMs_ = std::max(lastPictureMs_, ms);
  changed_.notify_all();
  return true;
}

AudioTake DecodeWorker::takeAudio(std::span<int16_t> out, int32_t waitMs) {
  std::unique_lock lock(mutex_);
  touched_ = true;
  const auto ready = [this] { return ringSize_ > 0 || atEnd_; };
  if (!changed_.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)), ready)) return {Take::TimedOut, 0};
  if (ringSize_ == 0) return {Take::End, 0};
  const size_t n = std::min(ringSize_, out.size() / kMixChannels * kMixChannels);
  const size_t first = std::min(n, ring_.size() - ringStart_);
  std::copy_n(ring_.data() + ringStart_, first, out.data());
  std::copy_n(ring_.data(), n - first, out.data() + first);
  ringStart_ = (ringStart_ + n) % ring_.size();
  ringSize_ -= n;
  changed_.notify_all();
  return {Take::Data, int32_t(n / kMixChannels)};
}

VideoTake DecodeWorker::takeVideo(double positionMs, int32_t waitMs) {
  std::unique_lock lock(mutex_);
  touched_ = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  for (;;) {
    bool dropped = false;
    while (!pictures_.empty() && pictures_.front().ms <= positionMs + kSameTimeMs) {
      shown_ = std::move(pictures_.front());
      pictures_.pop_front();
      dropped = true;
    }
    if (dropped) changed_.notify_all();
    if (!pictures_.empty()) return {Take::Data, shown_.frame, shown_.ms};
    if (atEnd_) {
      const double endMs = lastPictureMs_ < 0 ? startMs_ : lastPictureMs_ + FrameMs(info_);
      if (positionMs + kSameTimeMs >= endMs) return {Take::End, shown_.frame, shown_.ms, endMs};
      return {Take::Data, shown_.frame, shown_.ms};
    }
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && pictures_.empty() && !atEnd_)
      return {Take::TimedOut, shown_.frame, shown_.ms};
  }
}

}  // namespace ksx::media
