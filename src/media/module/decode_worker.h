#pragma once
// A Decoder made of a producer on a worker thread and two bounded queues: sound (a few
// seconds) and pictures (a few, by count and by bytes). The engine's waits are bounded;
// the worker blocks only on full queues, and closing wakes and ends it.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/decoder.h"
#include "media/module/producer.h"

namespace ksx::media {

class DecodeWorker final : public Decoder, private ProducerSink {
 public:
  DecodeWorker(std::unique_ptr<Producer> producer, const StreamInfo& info);
  ~DecodeWorker() override;

  const StreamInfo& info() const override { return info_; }
  void restart(double positionMs, double rate) override;
  AudioTake takeAudio(std::span<int16_t> out, int32_t waitMs) override;
  VideoTake takeVideo(double positionMs, int32_t waitMs) override;

 private:
  struct Picture {
    std::shared_ptr<const Surface32> frame;
    double ms = 0;
  };
  void run();
  bool current() const { return making_ == wanted_ && !stop_; }
  bool audio(std::span<const int16_t> samples) override;
  bool picture(std::shared_ptr<const Surface32> frame, double ms) override;

  const StreamInfo info_;
  std::unique_ptr<Producer> producer_;
  const size_t audioCapacity_;    // samples
  const size_t pictureCapacity_;  // pictures

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> cancel_{false};
  bool stop_ = false;
  uint64_t wanted_ = 0;  // the restart asked for
  uint64_t making_ = 0;  // the restart the producer works on
  double startMs_ = 0;
  double rate_ = 1;
  bool touched_ = false;  // something was taken since the last restart
  bool atEnd_ = false;
  double lastPictureMs_ = -1;

  std::vector<int16_t> ring_;
  size_t ringStart_ = 0, ringSize_ = 0;
  std::deque<Picture> pictures_;
  Picture shown_;

  std::thread thread_;
};

}  // namespace ksx::media
