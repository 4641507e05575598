// A medium that never ends (a generator, a live source) plays on for as long as it is
// played: the engine neither hangs nor keeps more of it than its queues hold, and
// closing it ends its workers at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "engine_run.h"
#include "media/module/decode_worker.h"

namespace ksx::media {
namespace {

using test::EngineRun;
using test::FrameAt;
using test::Rms;

constexpr int32_t kPieceFrames = 1000;
constexpr double kPictureMs = 40;
std::atomic<int64_t> gFramesMade{0};
std::atomic<int64_t> gPicturesMade{0};

// A 441 Hz square wave for ever.
class EndlessTone final : public Producer {
 public:
  void seek(double positionMs, double) override { next_ = int64_t(positionMs * kMixRate / 1000); }
  bool produce(ProducerSink& sink) override {
    for (int32_t i = 0; i < kPieceFrames; ++i) {
      const int16_t v = (next_ + i) % 100 < 50 ? 8000 : -8000;
      piece_[size_t(i) * 2] = piece_[size_t(i) * 2 + 1] = v;
    }
    gFramesMade += kPieceFrames;
    if (sink.audio(piece_)) next_ += kPieceFrames;
    return true;
  }

 private:
  int64_t next_ = 0;
  std::vector<int16_t> piece_ = std::vector<int16_t>(size_t(kPieceFrames) * kMixChannels);
};

class Grey final : public PendingPicture {
 public:
  explicit Grey(int64_t index) : index_(index) {}
  std::shared_ptr<const Surface32> surface() override {
    return std::make_shared<Surface32>(Surface32{16, 16, std::vector<uint32_t>(256, uint32_t(index_ % 256) * 0x010101u)});
  }

 private:
  int64_t index_;
};

// A 16 x 16 picture every 40 ms for ever, its grey level its index modulo 256.
class EndlessPictures final : public Producer {
 public:
  void seek(double positionMs, double) override { next_ = int64_t(std::ceil(positionMs / kPictureMs)); }
  bool produce(ProducerSink& sink) override {
    ++gPicturesMade;
    if (sink.picture(std::make_unique<Grey>(next_), double(next_) * kPictureMs)) ++next_;
    return true;
  }

 private:
  int64_t next_ = 0;
};

std::unique_ptr<Decoder> OpenGenerator(const std::string&, const OpenOptions&, std::string*) {
  StreamInfo info;
  info.hasAudio = info.hasVideo = true;
  info.frameRate = 1000 / kPictureMs;
  info.width = info.height = 16;
  return std::make_unique<DecodeWorker>(Producers{std::make_unique<EndlessTone>(), std::make_unique<EndlessPictures>()},
                                        info);
}

const MediaModule kGenerators{OpenGenerator, nullptr, nullptr};

TEST(EndlessStream, PlaysOnWithBoundedQueuesAndClosesAtOnce) {
  gFramesMade = gPicturesMade = 0;
  EngineRun run(&kGenerators);
  ASSERT_TRUE(run.ready());
  const StreamId id = run.open("generator");
  EXPECT_EQ(run.engine().info(id).durationMs, 0) << "no end known";
  run.engine().play(id);
  const auto start = std::chrono::steady_clock::now();
  run.advanceTo(20000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(run.engine().state(id), PlayState::Playing);
  EXPECT_EQ(run.engine().endCount(id), 0);
  EXPECT_NEAR(run.engine().positionMs(id), 20000, 0.01);
  EXPECT_EQ(run.engine().frame(id)->pixels[0] & 0xFF, uint32_t(20000 / kPictureMs) % 256);

  // The generators ran only as far ahead as the queues hold: a few seconds of sound,
  // a few pictures.
  EXPECT_LE(gFramesMade.load(), int64_t(FrameAt(20000 + 4000)) + 2 * kPieceFrames);
  EXPECT_LE(gPicturesMade.load(), 20000 / kPictureMs + 10);

  // Far ahead: a medium without a known end is not clamped to one.
  run.engine().seek(id, 3'600'000);
  run.engine().play(id);
  run.advanceTo(20500);
  EXPECT_NEAR(run.engine().positionMs(id), 3'600'500, 0.01);
  EXPECT_EQ(run.engine().frame(id)->pixels[0] & 0xFF, uint32_t(3'600'500 / kPictureMs) % 256);

  // Both workers are blocked on full queues now.
  const auto closing = std::chrono::steady_clock::now();
  run.engine().close(id);
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1));
  const std::vector<int16_t> mix = run.samples();
  EXPECT_GT(Rms(mix, FrameAt(19000), FrameAt(20000)), 7000) << "still sounding after 19 s";
}

}  // namespace
}  // namespace ksx::media
