#pragma once
// Sound output: each playing medium opens its own PCM stream of interleaved signed
// 16-bit samples.
#include <cstdint>
#include <memory>
#include <span>

namespace ksx {

struct AudioFormat {
  int32_t sampleRate = 44100;
  int32_t channels = 2;
  friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

class AudioStream {
 public:
  virtual ~AudioStream() = default;  // closes the stream
  virtual bool queue(std::span<const int16_t> samples) = 0;
  // Frames queued and not played yet.
  virtual int64_t pendingFrames() const = 0;
  virtual void setPaused(bool paused) = 0;
  virtual void clear() = 0;  // drops what is queued
};

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // Null when no stream of that format can be opened.
  virtual std::unique_ptr<AudioStream> openStream(const AudioFormat& format) = 0;
};

}  // namespace ksx
