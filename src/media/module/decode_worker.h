#pragma once
// A Decoder made of producers on worker threads and two bounded queues: sound (a few
// seconds) and pictures (a few, by count and by bytes). Sound and pictures each have a
// producer and a thread of their own, so a file whose sound lies far from its pictures
// never has one full queue wait for the other to be filled. The engine's waits are
// bounded; a worker blocks only on its full queue, and closing wakes and ends it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/decoder.h"
#include "media/module/producer.h"

namespace ksx::media {

class DecodeWorker final : public Decoder {
 public:
  // Either producer may be null: a medium without sound or without pictures.
  DecodeWorker(Producers producers, const StreamInfo& info);
  ~DecodeWorker() override;

  const StreamInfo& info() const override { return info_; }
  void restart(double positionMs, double rate) override;
  AudioTake takeAudio(std::span<int16_t> out, int32_t waitMs) override;
  VideoTake takeVideo(double positionMs, int32_t waitMs) override;

 private:
  struct Picture {
    std::unique_ptr<PendingPicture> pending;  // until it is shown
    std::shared_ptr<const Surface32> frame;
    double ms = 0;
  };
  // One producer, its thread, and the restart it works on.
  class Lane final : public ProducerSink {
   public:
    Lane(DecodeWorker& worker, std::unique_ptr<Producer> producer);
    bool audio(std::span<const int16_t> samples) override { return worker_.pushAudio(*this, samples); }
    bool picture(std::unique_ptr<PendingPicture> picture, double ms) override {
      return worker_.pushPicture(*this, std::move(picture), ms);
    }
    void start() { thread_ = std::thread([this] { worker_.run(*this); }); }
    void join() { thread_.join(); }

    std::unique_ptr<Producer> producer;
    uint64_t making = 0;  // the restart the producer works on
    bool atEnd = false;   // it has nothing more for that restart

   private:
    DecodeWorker& worker_;
    std::thread thread_;
  };

  void run(Lane& lane);
  bool current(const Lane& lane) const { return lane.making == wanted_ && !stop_; }
  bool pushAudio(Lane& lane, std::span<const int16_t> samples);
  bool pushPicture(Lane& lane, std::unique_ptr<PendingPicture> picture, double ms);
  VideoTake shown(Take result, double endMs = 0);
  static bool Ended(const std::unique_ptr<Lane>& lane) { return !lane || lane->atEnd; }

  const StreamInfo info_;
  const size_t pictureCapacity_;  // pictures

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> cancel_{false};
  bool stop_ = false;
  uint64_t wanted_ = 0;  // the restart asked for
  double startMs_ = 0;
  double rate_ = 1;
  bool touched_ = false;  // something was taken since the last restart
  double lastPictureMs_ = -1;

  std::vector<int16_t> ring_;
  size_t ringStart_ = 0, ringSize_ = 0;
  std::deque<Picture> pictures_;
  Picture shown_;

  std::unique_ptr<Lane> soundLane_, pictureLane_;
};

}  // namespace ksx::media
