#pragma once
// A producer decodes or synthesises one medium on its worker thread and hands sound
// (kMixRate stereo, already at the playing speed) and pictures to a sink.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "base/pixels.h"

namespace ksx::media {

// A decoded picture, made a surface only when it is shown: pictures passed over cost
// no conversion, and the one shown is converted by the thread about to draw it, into
// memory still in that processor's cache.
class PendingPicture {
 public:
  virtual ~PendingPicture() = default;
  virtual std::shared_ptr<const Surface32> surface() = 0;  // called once
};

class ProducerSink {
 public:
  virtual ~ProducerSink() = default;
  // Block while the queues are full; false: stop producing (a restart, or closing).
  virtual bool audio(std::span<const int16_t> samples) = 0;
  virtual bool picture(std::unique_ptr<PendingPicture> picture, double ms) = 0;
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

// What one medium is read by: a producer for its sound and one for its pictures, each
// null where the medium has none.
struct Producers {
  std::unique_ptr<Producer> sound;
  std::unique_ptr<Producer> pictures;
};

}  // namespace ksx::media
