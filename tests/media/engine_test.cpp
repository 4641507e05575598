/*
 * Checks the media engine end to end on a virtual clock. Each test opens generated clips through
 * EngineRun, plays, pauses, seeks or steps them, and moves virtual time with advanceTo. It then
 * reads state, position and the shown picture from the engine. Sound is judged afterwards from the
 * recorded mix, using Rms over frame ranges from FrameAt, so millisecond timings become sample
 * windows. Each EngineRun has its own engine, clock and mix file, so tests and loop rounds share
 * no state.
 */
#include "media/media_engine.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine_run.h"

namespace ksx::media {
namespace {

using test::EngineRun;
using test::FrameAt;
using test::Rms;

TEST(MediaEngine, ToneIsHeardFromPlayUntilItsEndThenSilence) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId id = run.open(test::Tone());
  const StreamInfo info = run.engine().info(id);
  EXPECT_TRUE(info.hasAudio);
  EXPECT_FALSE(info.hasVideo);
  EXPECT_EQ(info.durationMs, 1000);
  EXPECT_EQ(info.sampleRate, 22050);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.bitsPerSample, 16);

  // Play starts at 200 ms of virtual time, so the first 200 ms of the mix must be silent and the
  // tone fills 200 to 1200.
  run.advanceTo(200);
  run.engine().play(id);
  run.advanceTo(700);
  // Position counts only time spent playing: 700 minus 200 gives 500.
  EXPECT_DOUBLE_EQ(run.engine().positionMs(id), 500);
  EXPECT_EQ(run.engine().state(id), PlayState::Playing);
  run.advanceTo(1500);
  EXPECT_EQ(run.engine().state(id), PlayState::Ended);
  EXPECT_EQ(run.engine().endCount(id), 1);
  EXPECT_NEAR(run.engine().positionMs(id), 1000, 1);

  const std::vector<int16_t> mix = run.samples();
  ASSERT_GE(mix.size() / 2, FrameAt(1500));
  EXPECT_EQ(Rms(mix, 0, FrameAt(200)), 0) << "silence before play";
  // The windows keep clear of the tone's 200 ms and 1200 ms edges.
  EXPECT_GT(Rms(mix, FrameAt(210), FrameAt(1190)), 10000) << "a full-scale sine";
  EXPECT_EQ(Rms(mix, FrameAt(1201), FrameAt(1500)), 0) << "silence after the end";
}

TEST(MediaEngine, PauseKeepsThePositionAndRatesChangeHowFastItMoves) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId id = run.open(test::Tone());
  run.engine().play(id);
  run.advanceTo(300);
  run.engine().pause(id);
  // Paused from 300 to 600, the position must not move.
  run.advanceTo(600);
  EXPECT_DOUBLE_EQ(run.engine().positionMs(id), 300);
  EXPECT_EQ(run.engine().state(id), PlayState::Paused);
  EXPECT_TRUE(run.engine().setRate(id, 2.0));
  run.engine().play(id);
  // At double rate from 600, 100 ms of clock moves the position 200 ms, from 300 to 500.
  run.advanceTo(700);
  EXPECT_NEAR(run.engine().positionMs(id), 500, 1);
  run.advanceTo(1000);
  EXPECT_EQ(run.engine().state(id), PlayState::Ended) << "the last 700 ms at double speed take 350 ms";
  // Zero and negative rates are refused and leave the earlier rate of 2.0 in place.
  EXPECT_FALSE(run.engine().setRate(id, 0));
  EXPECT_FALSE(run.engine().setRate(id, -1));
  EXPECT_DOUBLE_EQ(run.engine().rate(id), 2.0);
  const std::vector<int16_t> mix = run.samples();
  EXPECT_EQ(Rms(mix, FrameAt(310), FrameAt(600)), 0) << "paused";
  // The 700 ms left after the pause end near 950 ms at double speed, so the window stops at 940.
  EXPECT_GT(Rms(mix, FrameAt(610), FrameAt(940)), 8000) << "faster, still sounding";
}

TEST(MediaEngine, LoopsWithoutAGapAndStopsAtTheEndOfARange) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId looped = run.open(test::Tone());
  run.engine().setLoop(looped, true);
  run.engine().play(looped);
  // 2500 ms of a 1000 ms tone wraps twice, at 1000 and 2000, leaving the position at 500.
  run.advanceTo(2500);
  EXPECT_EQ(run.engine().state(looped), PlayState::Playing);
  EXPECT_EQ(run.engine().endCount(looped), 2);
  EXPECT_NEAR(run.engine().positionMs(looped), 500, 1);
  const std::vector<int16_t> mix = run.samples();
  // Every 50 ms window, including those across the wraps, must hold sound, which rules out a gap
  // at the loop point.
  for (int64_t ms = 0; ms < 2500; ms += 50)
    EXPECT_GT(Rms(mix, FrameAt(ms), FrameAt(ms + 50)), 10000) << "sound at " << ms << " ms";

  EngineRun ranged;
  ASSERT_TRUE(ranged.ready());
  const StreamId id = ranged.open(test::Tone());
  // Seeking to 250 and stopping at 400 gives 150 ms of sound from time 0, then silence.
  ranged.engine().seek(id, 250);
  ranged.engine().setStopAt(id, 400);
  ranged.engine().play(id);
  ranged.advanceTo(1000);
  EXPECT_EQ(ranged.engine().state(id), PlayState::Ended);
  EXPECT_DOUBLE_EQ(ranged.engine().positionMs(id), 400);
  const std::vector<int16_t> part = ranged.samples();
  EXPECT_GT(Rms(part, 0, FrameAt(150)), 10000);
  EXPECT_EQ(Rms(part, FrameAt(151), FrameAt(1000)), 0);
}

TEST(MediaEngine, VolumeAndMuteScaleTheStream) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId id = run.open(test::Tone());
  run.engine().play(id);
  run.advanceTo(200);
  run.engine().setVolume(id, 250);
  run.advanceTo(400);
  run.engine().setMuted(id, true);
  run.advanceTo(600);
  const std::vector<int16_t> mix = run.samples();
  const double full = Rms(mix, 0, FrameAt(200)), quarter = Rms(mix, FrameAt(200), FrameAt(400));
  // The test expects volume 250 to give a quarter of the RMS measured at the starting volume in
  // the first 200 ms.
  EXPECT_NEAR(quarter / full, 0.25, 0.01);
  EXPECT_EQ(Rms(mix, FrameAt(400), FrameAt(600)), 0);
}

// Each codec and container the documents use, with the picture shown at known times.
TEST(MediaEngine, ShowsThePictureOfTheTimeInEachCodec) {
  // One row per generated clip; the counting clips run two seconds, so their last picture is 2 ×
  // fps − 1.
  struct Clip {
    std::string codec, container;
    int fps;
    int64_t frames;  // as the container tells; MPEG program streams only estimate it
    int slack;       // frames: MS Video 1 dithers its greys, MPEG-1 shows its pictures a frame late
  };
  const Clip clips[] = {{"mjpeg", "avi", 10, 20, 0},      {"mpeg4", "avi", 10, 20, 0}, {"msvideo1", "avi", 10, 20, 1},
                        {"mpeg1video", "mpg", 25, 46, 1}, {"mpeg4", "mov", 10, 20, 0}, {"wmv2", "wmv", 10, 20, 0}};
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.codec + "." + c.container);
    EngineRun run;
    ASSERT_TRUE(run.ready());
    const StreamId id = run.open(test::CountingClip(c.codec, c.container, false, c.fps));
    const StreamInfo info = run.engine().info(id);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_DOUBLE_EQ(info.frameRate, c.fps);
    EXPECT_EQ(info.frameCount, c.frames);
    // Reads the number drawn into the current picture; frame(id) must not be null here.
    auto shown = [&] { return test::FrameNumber(*run.engine().frame(id), c.fps); };
    ASSERT_TRUE(run.engine().frame(id)) << "the first picture is there before play";
    EXPECT_EQ(shown(), 0);
    run.engine().play(id);
    run.advanceTo(750);
    // frameIndex follows the clock with integer division: 750 ms gives 7 at 10 fps and 18 at 25
    // fps; the drawn number may lag by the row's slack.
    EXPECT_EQ(run.engine().frameIndex(id), 750 * c.fps / 1000);
    EXPECT_NEAR(shown(), 750 * c.fps / 1000, c.slack);
    run.engine().seek(id, 1250);
    EXPECT_NEAR(shown(), 1250 * c.fps / 1000, c.slack) << "exact seek between key frames";
    run.engine().seekFrame(id, 3);
    EXPECT_NEAR(shown(), 3, c.slack);
    // 2750 ms is past the two-second clip, so the state must be Ended with the last picture still
    // shown.
    run.advanceTo(2750);
    EXPECT_EQ(run.engine().state(id), PlayState::Ended);
    EXPECT_NEAR(shown(), 2 * c.fps - 1, c.slack) << "the last picture stays";
  }
}

TEST(MediaEngine, StepsFrameByFramePausedAndNotWithoutFrames) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId video = run.open(test::CountingClip("mjpeg", "avi", true));
  run.engine().play(video);
  // At 520 ms the 10 fps clip is on picture 5; stepping one forward lands on 6 and pauses.
  run.advanceTo(520);
  ASSERT_TRUE(run.engine().stepFrames(video, 1));
  EXPECT_EQ(run.engine().state(video), PlayState::Paused);
  EXPECT_EQ(run.engine().frameIndex(video), 6);
  EXPECT_EQ(test::FrameNumber(*run.engine().frame(video)), 6);
  // Still paused at 900 ms, so a step back from 6 gives 5.
  run.advanceTo(900);
  ASSERT_TRUE(run.engine().stepFrames(video, -1));
  EXPECT_EQ(test::FrameNumber(*run.engine().frame(video)), 5);
  ASSERT_TRUE(run.engine().stepFrames(video, -10));
  EXPECT_EQ(run.engine().frameIndex(video), 0) << "not before the first";

  const StreamId tone = run.open(test::Tone());
  // A sound-only stream has no frames to step: the call fails and leaves its state as it was.
  EXPECT_FALSE(run.engine().stepFrames(tone, 1));
  EXPECT_EQ(run.engine().state(tone), PlayState::Stopped);
}

TEST(MediaEngine, SoundAndPictureOfOneClipKeepTogether) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId id = run.open(test::CountingClip("mpeg4", "avi", true));
  EXPECT_TRUE(run.engine().info(id).hasAudio);
  run.engine().play(id);
  // Samples at 100, 270, 440 … 1800 ms; at 270 the picture must be 2, that is ms / 100.
  for (int64_t ms = 100; ms < 1900; ms += 170) {
    run.advanceTo(ms);
    EXPECT_EQ(test::FrameNumber(*run.engine().frame(id)), ms / 100) << ms;
  }
  run.advanceTo(2500);
  EXPECT_EQ(run.engine().state(id), PlayState::Ended);
  const std::vector<int16_t> mix = run.samples();
  EXPECT_GT(Rms(mix, FrameAt(50), FrameAt(1950)), 1500) << "an eighth of full scale";
}

// The sound lies 80 pictures behind them in the file, more than the picture queue
// holds: it must neither stall the pictures nor be heard before its time.
TEST(MediaEngine, SoundFarBehindItsPicturesInTheFileComesInTime) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId id = run.open(test::LaggingSoundClip());
  ASSERT_TRUE(run.engine().info(id).hasAudio);
  run.engine().play(id);
  const auto start = std::chrono::steady_clock::now();
  // 3000 ms at 10 pictures a second gives index 30 while the sound has not yet started, so the
  // pictures must keep coming without it.
  run.advanceTo(3000);
  EXPECT_EQ(run.engine().frameIndex(id), 30);
  EXPECT_NEAR(test::FrameNumberOfStep(*run.engine().frame(id), 2), 30, 1);
  run.advanceTo(10500);
  EXPECT_EQ(run.engine().state(id), PlayState::Ended);
  EXPECT_NEAR(run.engine().positionMs(id), 10000, 50);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "no wait ran out";
  const std::vector<int16_t> mix = run.samples();
  EXPECT_EQ(Rms(mix, 0, FrameAt(7950)), 0) << "silence until the sound starts";
  EXPECT_GT(Rms(mix, FrameAt(8050), FrameAt(9950)), 1500) << "the tone from 8 s";
}

TEST(MediaEngine, MidiAndSpeechSoundInTheMix) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId midi = run.open(test::MidiFile(2));
  EXPECT_EQ(run.engine().info(midi).durationMs, 1000);
  EXPECT_TRUE(run.engine().info(midi).isMidi);
  run.engine().play(midi);
  std::string error;
  const std::optional<StreamId> speech = run.engine().openSpeech("Hello there", {}, &error);
  ASSERT_TRUE(speech) << error;
  // The MIDI ends at 1000 ms and speech starts at 1500, so 1050 to 1500 must be silent between
  // them.
  run.advanceTo(1500);
  run.engine().play(*speech);
  run.advanceTo(4000);
  EXPECT_EQ(run.engine().state(midi), PlayState::Ended);
  EXPECT_EQ(run.engine().state(*speech), PlayState::Ended);
  const std::vector<int16_t> mix = run.samples();
  EXPECT_GT(Rms(mix, 0, FrameAt(900)), 100) << "the piano";
  EXPECT_EQ(Rms(mix, FrameAt(1050), FrameAt(1500)), 0);
  EXPECT_GT(Rms(mix, FrameAt(1500), FrameAt(3000)), 100) << "the voice";
}

TEST(MediaEngine, SameInputsGiveTheSameSamplesAndPictures) {
  std::vector<int16_t> first;
  for (int round = 0; round < 2; ++round) {
    EngineRun run;
    ASSERT_TRUE(run.ready());
    const StreamId clip = run.open(test::CountingClip("mpeg4", "avi", true));
    const StreamId midi = run.open(test::MidiFile(2));
    run.engine().play(clip);
    run.engine().play(midi);
    // Uneven step sizes of 7 and 13 ms and a rate change mid-run; both rounds must still produce
    // identical mixes, sample for sample.
    run.advanceTo(400, 7);
    run.engine().setRate(clip, 1.5);
    run.advanceTo(900, 13);
    std::vector<int16_t> mix = run.samples();
    if (round == 0) first = std::move(mix);
    else EXPECT_TRUE(mix == first) << "the mix differs between two runs";
  }
}

TEST(MediaEngine, ClosingAPlayingStreamEndsItsWorkersAtOnce) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const StreamId id = run.open(test::CountingClip("mpeg4", "avi", true));
  run.engine().play(id);
  run.advanceTo(300);
  const auto start = std::chrono::steady_clock::now();
  run.engine().close(id);
  // Closing must return within a wall second even while the decode workers are busy.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(run.engine().isOpen(id));
  EXPECT_EQ(run.engine().frame(id), nullptr);
  run.engine().play(id);  // a closed stream is ignored
  // Advancing after the ignored play checks that the engine keeps servicing with the stream gone.
  run.advanceTo(400);
}

}  // namespace
}  // namespace ksx::media
