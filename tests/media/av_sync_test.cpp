// In a window the sound device's clock leads: with SDL's dummy driver, which takes
// samples in real time, the picture shown follows the sound heard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "media/media_engine.h"
#include "media/mix_output.h"
#include "media_files.h"
#include "platform/sdl/sdl_audio_out.h"

namespace ksx::media {
namespace {

TEST(AvSync, PictureFollowsTheSoundDevicesClock) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<SdlAudioOut> audio = SdlAudioOut::Open(&error);
  ASSERT_TRUE(audio) << error;
  const MediaModule* module = LoadMediaModule(&error);
  ASSERT_TRUE(module) << error;
  {
    DeviceMixOutput output(*audio);
    MediaEngine engine(*module, output);
    engine.startFeeding();
    const std::optional<StreamId> id = engine.open(test::CountingClip("mpeg4", "avi", true).string(), &error);
    ASSERT_TRUE(id) << error;
    // The stream's sound goes to the device after what is already queued ahead of it.
    const int64_t firstHeard = output.playedFrames() + DeviceMixOutput::kLeadFrames;
    engine.play(*id);
    const auto start = std::chrono::steady_clock::now();
    int checked = 0;
    double worst = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1700)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(37));
      const double heard = double(output.playedFrames() - firstHeard) * 1000.0 / kMixRate;
      const auto frame = engine.frame(*id);
      if (!frame || heard < 100) continue;
      // The picture on screen starts at frame N × 100 ms and lasts 100 ms.
      const double shownFrom = test::FrameNumber(*frame) * 100.0;
      const double off = heard < shownFrom ? shownFrom - heard : std::max(0.0, heard - (shownFrom + 100));
      worst = std::max(worst, off);
      ++checked;
    }
    EXPECT_GT(checked, 20);
    EXPECT_LE(worst, 40) << "sound and picture apart by " << worst << " ms";
    const double heard = double(output.playedFrames() - firstHeard) * 1000.0 / kMixRate;
    EXPECT_NEAR(heard, 1700, 250) << "the device takes samples in real time";
  }
}

}  // namespace
}  // namespace ksx::media
