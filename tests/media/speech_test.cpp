/*
 * Drives Speech against a test engine run whose clock is advanced by hand, then measures the mixed
 * output by RMS over time windows. The first test checks that say before start is dropped and that
 * queued phrases end within 3 s of ticks. It also checks that pause, resume and stop show as
 * silence or sound in the windows after them. The second checks which pitch and speed values are
 * taken and what the voice then holds.
 */
#include "media/speech.h"

#include <gtest/gtest.h>

#include "engine_run.h"

namespace ksx::media {
namespace {

using test::FrameAt;
using test::Rms;

TEST(Speech, SaysNothingBeforeStartThenQueuesPausesAndStops) {
  test::EngineRun run;
  ASSERT_TRUE(run.ready());
  Speech speech(run.engine());
  speech.say("not yet");
  EXPECT_FALSE(speech.speaking());
  ASSERT_TRUE(speech.start());
  speech.say("one");
  speech.say("two");
  EXPECT_TRUE(speech.speaking());
  // Ticks every 10 ms until the queue drains, stopping at 3000 ms so a stuck queue fails the check
  // below instead of looping.
  for (int64_t t = 10; t <= 3000 && speech.speaking(); t += 10) {
    run.advanceTo(t);
    speech.tick();
  }
  EXPECT_FALSE(speech.speaking()) << "both said within 3 s";
  const int64_t quietFrom = run.now() + 10;
  run.advanceTo(quietFrom + 300);
  speech.say("three four five six");
  // Pausing right after say, before any tick, must keep the phrase silent until resume.
  speech.pause();
  run.advanceTo(quietFrom + 600);
  speech.tick();
  speech.resume();
  run.advanceTo(quietFrom + 900);
  speech.stop();
  run.advanceTo(quietFrom + 1200);
  EXPECT_FALSE(speech.speaking());
  const std::vector<int16_t> mix = run.samples();
  // RMS above 100 counts as sound and exactly 0 as silence.
  EXPECT_GT(Rms(mix, 0, FrameAt(quietFrom)), 100);
  EXPECT_EQ(Rms(mix, FrameAt(quietFrom), FrameAt(quietFrom + 600)), 0) << "paused before a word";
  EXPECT_GT(Rms(mix, FrameAt(quietFrom + 600), FrameAt(quietFrom + 900)), 100) << "resumed";
  EXPECT_EQ(Rms(mix, FrameAt(quietFrom + 900), FrameAt(quietFrom + 1200)), 0) << "stopped";
}

TEST(Speech, PitchAndSpeedOnlyInsideTheirRanges) {
  test::EngineRun run;
  ASSERT_TRUE(run.ready());
  Speech speech(run.engine());
  EXPECT_FALSE(speech.setPitch(100)) << "not started";
  ASSERT_TRUE(speech.start());
  // Rows are the value, whether it is taken, and the voice's field afterwards. Pitch is taken only
  // within 47..200, whose ends give 0 and 100. A refused value leaves the field as it was, which
  // is 50 at first.
  const std::tuple<int32_t, bool, int32_t> pitches[] = {{46, false, 50}, {47, true, 0}, {200, true, 100}, {201, false, 100}};
  for (const auto& [pitch, applied, synth] : pitches) {
    EXPECT_EQ(speech.setPitch(pitch), applied) << pitch;
    EXPECT_EQ(speech.voice().pitch, synth) << pitch;
  }
  // Speed is taken within 30..449: 30 gives 80 words a minute and 449 gives 449, while the
  // starting value is 175.
  const std::tuple<int32_t, bool, int32_t> speeds[] = {{29, false, 175}, {30, true, 80}, {449, true, 449}, {450, false, 449}};
  for (const auto& [speed, applied, synth] : speeds) {
    EXPECT_EQ(speech.setSpeed(speed), applied) << speed;
    EXPECT_EQ(speech.voice().wordsPerMinute, synth) << speed;
  }
}

}  // namespace
}  // namespace ksx::media
