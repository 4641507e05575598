#pragma once
// A producer decodes or synthesises one medium on its worker thread and hands sound
// (kMixRate stereo, already at the playing speed) and pictures to a sink.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "base/pixels.h"

namespace ksx::media {

class ProducerSink {
 public:
  virtual ~ProducerSink() = default;
  // Block while the queues are full; false: stop producing (a restart, or closing).
  virtual bool audio(std::span<const int16_t> samples) = 0;
  virtual bool picture(std::shared_ptr<const Surface32> frame, double ms) = 0;
};

class Producer {
 public:
  virtual ~Producer() = default;
  // Set when the worker is closing: a long read may give up.
  void setCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }
  // The next output starts exactly at positionMs, at `rate`.
  virtual void seek(double positionMs, double rate) = 0;
  // Produces the next piece; false once the medium has nothing more.
  virtual bool produce(ProducerSink& sink) = 0;

 protected:
  bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace ksx::media
