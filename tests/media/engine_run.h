#pragma once
// A headless engine for tests: virtual clock, mixed sound recorded in a WAV file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "media/media_engine.h"
#include "media/wav_writer.h"
#include "media_files.h"
#include "platform/clock.h"

namespace ksx::media::test {

class EngineRun {
 public:
  // Over the media module, or over a table of the test's own.
  explicit EngineRun(const MediaModule* module = nullptr) {
    std::string error;
    module_ = module ? module : LoadMediaModule(&error);
    EXPECT_TRUE(module_) << error;
    wavPath_ = ClipFolder() / ("mix-" + std::to_string(getpid()) + "-" + std::to_string(++counter_) + ".wav");
    EXPECT_TRUE(wav_.open(wavPath_.string(), kMixRate, kMixChannels));
    if (module_) engine_ = std::make_unique<MediaEngine>(*module_, output_);
  }
  ~EngineRun() {
    engine_.reset();
    wav_.close();
    std::filesystem::remove(wavPath_);
  }

  MediaEngine& engine() { return *engine_; }
  bool ready() const { return engine_ != nullptr; }
  StreamId open(const std::filesystem::path& file) {
    std::string error;
    std::optional<StreamId> id = engine_->open(file.string(), &error);
    EXPECT_TRUE(id) << file << ": " << error;
    return id.value_or(0);
  }
  // Moves virtual time on, the engine following as a headless run's loop makes it.
  void advanceTo(int64_t ms, int64_t stepMs = 10) {
    while (clock_.nowMs() < ms) {
      clock_.advanceTo(std::min(ms, clock_.nowMs() + stepMs));
      engine_->service();
    }
  }
  int64_t now() const { return clock_.nowMs(); }
  // Everything mixed so far, as interleaved stereo.
  std::vector<int16_t> samples() {
    engine_->service();
    wav_.close();
    const std::vector<uint8_t> bytes = ReadBytes(wavPath_);
    std::vector<int16_t> out(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }

 private:
  static inline int counter_ = 0;
  const MediaModule* module_ = nullptr;
  VirtualClock clock_;
  WavWriter wav_;
  std::filesystem::path wavPath_;
  VirtualMixOutput output_{clock_, &wav_};
  std::unique_ptr<MediaEngine> engine_;
};

inline size_t FrameAt(int64_t ms) { return size_t(ms * kMixRate / 1000); }

}  // namespace ksx::media::test
