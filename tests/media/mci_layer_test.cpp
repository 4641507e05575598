/*
 * Exercises MciLayer's command strings against a headless engine. MciRun builds the layer over an
 * EngineRun whose pump moves virtual time 10 ms a call, records every notification and maps any
 * Windows-style path to its base name in the clip folder. Tests create clips and open them by
 * alias. They send commands through reply, which expects error 0, or through error, which returns
 * the code. advanceTo moves time so the layer ticks after the engine. Replies are compared as
 * text, a few through MciResultFromReply.
 */
#include "media/mci_layer.h"

#include <gtest/gtest.h>

#include "engine_run.h"
#include "media/mci_reply.h"

namespace ksx::media {
namespace {

using test::EngineRun;

// An interpreter over a headless engine whose pump moves virtual time 10 ms.
struct MciRun {
  EngineRun run;
  std::vector<std::pair<std::string, int32_t>> notified;
  std::unique_ptr<MciLayer> mci;
  int pumps = 0;
  MciRun() {
    MciLayer::Callbacks callbacks;
    // Each pump advances 10 ms and reports false once 100000 pumps have run, so a wait that never
    // ends gives up after 1,000,000 virtual ms.
    callbacks.pump = [this] {
      ++pumps;
      run.advanceTo(run.now() + 10);
      return pumps < 100000;
    };
    callbacks.notify = [this](const std::string& alias, int32_t code) { notified.emplace_back(alias, code); };
    callbacks.resolvePath = [](const std::string& path) {
      // Documents name files the Windows way; the clips live in one folder.
      return (test::ClipFolder() / path.substr(path.find_last_of("\\/") + 1)).string();
    };
    if (run.ready()) mci = std::make_unique<MciLayer>(run.engine(), callbacks);
  }
  std::string reply(const std::string& command) {
    const MciReply r = mci->send(command);
    EXPECT_EQ(r.error, 0) << command;
    return r.text;
  }
  int32_t error(const std::string& command) { return mci->send(command).error; }
  void advanceTo(int64_t ms) {
    run.advanceTo(ms);
    // The layer ticks only after the engine has served the new time.
    mci->tick();
  }
};

TEST(MciLayer, StatusLengthAndPositionInEachTimeFormat) {
  MciRun m;
  ASSERT_TRUE(m.mci);
  test::Tone();
  test::CountingClip("mjpeg", "avi", true);
  m.reply("open c:\\media\\tone.wav alias tone");
  m.reply("open \"C:\\My Media\\count-mjpeg-10-sound.avi\" alias clip");
  m.reply("play clip");
  // At 1250 ms the 10 fps clip is on frame 12 and is paused there.
  m.advanceTo(1250);
  m.reply("pause clip");
  struct Case {
    const char* device;
    const char* format;
    const char* position;
    const char* length;
  };
  // msf counts 75 frames a second, so 1.25 s is 00:01:18; the tone holds 22050 samples of 16-bit
  // mono, 44100 bytes, and was never played, so its position is 0.
  const Case cases[] = {
      {"clip", "milliseconds", "1250", "2000"},   {"clip", "frames", "12", "20"},
      {"clip", "hms", "00:00:01", "00:00:02"},    {"clip", "msf", "00:01:18", "00:02:00"},
      {"clip", "tmsf", "01:00:01:18", "01:00:02:00"}, {"tone", "ms", "0", "1000"},
      {"tone", "samples", "0", "22050"},          {"tone", "bytes", "0", "44100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.format);
    m.reply(std::string("set ") + c.device + " time format " + c.format);
    EXPECT_EQ(m.reply(std::string("status ") + c.device + " position"), c.position);
    EXPECT_EQ(m.reply(std::string("status ") + c.device + " length"), c.length);
    EXPECT_EQ(m.reply(std::string("status ") + c.device + " length track 1"), c.length);
  }
  // The loop set tmsf last on clip and bytes last on tone.
  EXPECT_EQ(m.reply("status clip time format"), "tmsf") << "each device keeps its own format";
  EXPECT_EQ(m.reply("status tone time format"), "bytes");
  EXPECT_EQ(MciResultFromReply(m.reply("status clip mode")), 0);
  EXPECT_EQ(m.error("set tone time format frames"), mcierr::kBadTimeFormat) << "a sound has no frames";
  EXPECT_EQ(m.error("set tone time format smpte"), mcierr::kBadTimeFormat);
}

TEST(MciLayer, PlayPauseSeekAndStopOnTheVirtualClock) {
  MciRun m;
  ASSERT_TRUE(m.mci);
  test::Tone();
  // Opened as Snd and addressed as snd: aliases match without regard to case.
  m.reply("open tone.wav alias Snd");
  EXPECT_EQ(m.reply("status snd mode"), "stopped");
  m.reply("play snd");
  m.advanceTo(300);
  EXPECT_EQ(MciResultFromReply(m.reply("status snd mode")), -2);
  EXPECT_EQ(m.reply("status snd position"), "300");
  m.reply("pause snd");
  m.advanceTo(500);
  EXPECT_EQ(m.reply("status snd mode"), "paused");
  EXPECT_EQ(m.reply("status snd position"), "300");
  m.reply("resume snd");
  m.advanceTo(600);
  // Resumed at 500, a further 100 ms moves the position from 300 to 400.
  EXPECT_EQ(m.reply("status snd position"), "400");
  m.reply("seek snd to 900");
  EXPECT_EQ(MciResultFromReply(m.reply("status snd mode")), -1) << "seek stops";
  m.reply("play snd");
  // From 900 only 100 ms remain, so the tone ends during the advance from 600 to 800 and the
  // position stays at 1000.
  m.advanceTo(800);
  EXPECT_EQ(m.reply("status snd mode"), "stopped") << "ended";
  EXPECT_EQ(m.reply("status snd position"), "1000");
  m.reply("play snd");  // at the end: nothing left to play
  EXPECT_EQ(m.reply("status snd mode"), "stopped");
  m.reply("seek snd to start");
  m.reply("play snd from 100 to 250");
  m.advanceTo(1000);
  EXPECT_EQ(m.reply("status snd position"), "250");
  m.reply("seek snd to end");
  EXPECT_EQ(m.reply("status snd position"), "1000");
  EXPECT_EQ(m.error("seek snd to 5000"), mcierr::kOutOfRange);
  EXPECT_EQ(m.error("play snd from 2000"), mcierr::kOutOfRange);
}

TEST(MciLayer, WaitPumpsUntilTheEndAndNotifyReportsHowPlaysEnded) {
  MciRun m;
  ASSERT_TRUE(m.mci);
  test::Tone();
  m.reply("open tone.wav alias a");
  // wait returns only after pumping to the end; at 10 ms a pump, the clock lands between 1000 and
  // 1100.
  m.reply("play a wait");
  EXPECT_GE(m.run.now(), 1000);
  EXPECT_LT(m.run.now(), 1100);
  EXPECT_EQ(m.reply("status a mode"), "stopped");

  m.reply("seek a to start");
  m.reply("play a notify");
  m.reply("play a from 0 notify");  // the first is superseded
  m.advanceTo(m.run.now() + 500);
  m.reply("stop a");  // aborted
  m.reply("play a notify");
  m.advanceTo(m.run.now() + 1000);
  m.reply("seek a to start notify");  // done at once
  // One notification per notify command, in order: superseded by the next play, aborted by stop,
  // successful at the end, then the seek.
  const std::vector<std::pair<std::string, int32_t>> want = {
      {"a", kMciNotifySuperseded}, {"a", kMciNotifyAborted}, {"a", kMciNotifySuccessful}, {"a", kMciNotifySuccessful}};
  EXPECT_EQ(m.notified, want);
}

TEST(MciLayer, VideoIsAChildViewHiddenUntilPlay) {
  MciRun m;
  ASSERT_TRUE(m.mci);
  test::CountingClip("mjpeg", "avi", false);
  // As a media object sends it: path unquoted, alias, child of the player's window.
  m.reply("open count-mjpeg-10.avi alias Intro style child parent 4242");
  // Given as x, y, width, height, stored as the rect 10, 20, 210, 170 with right and bottom edges,
  // and reported back in the first form.
  m.reply("put Intro window at 10 20 200 150");
  m.reply("window Intro state hide");
  std::optional<MciVideoView> v = m.mci->view("intro");
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->child);
  EXPECT_EQ(v->parent, 4242);
  EXPECT_FALSE(v->shown);
  EXPECT_EQ(v->rect, (Rect{10, 20, 210, 170}));
  EXPECT_EQ(m.reply("where intro destination"), "10 20 200 150");
  EXPECT_EQ(m.reply("where intro source"), "0 0 64 48");
  m.reply("play intro");
  // Play shows the view; at 650 ms the 10 fps clip is on picture 6.
  m.advanceTo(650);
  v = m.mci->view("intro");
  EXPECT_TRUE(v->shown);
  ASSERT_TRUE(v->frame);
  EXPECT_EQ(test::FrameNumber(*v->frame), 6);
  EXPECT_NE(MciResultFromReply(m.reply("status intro window handle")), 0);
  m.reply("window intro state hide");
  EXPECT_FALSE(m.mci->view("intro")->shown);
  EXPECT_FALSE(m.mci->view("nothing"));
}

TEST(MciLayer, DevicesByTypeAndTheirCapabilities) {
  MciRun m;
  ASSERT_TRUE(m.mci);
  test::Tone();
  test::MidiFile(2);
  test::CountingClip("mpeg4", "avi", false);
  test::CountingClip("mpeg4", "mov", false);
  m.reply("open tone.wav alias w");
  m.reply("open notes-2.mid alias s");
  m.reply("open count-mpeg4-10.avi alias v");
  m.reply("open count-mpeg4-10.mov alias q");
  // A device-type prefix before the file and an explicit type keyword each change the product
  // reported.
  m.reply("open digitalvideo!count-mpeg4-10.avi alias d");
  m.reply("open count-mpeg4-10.avi type mpegvideo alias t");
  // sysinfo all quantity open counts the six opens above.
  const std::pair<const char*, const char*> cases[] = {
      {"capability w device type", "waveaudio"}, {"capability s device type", "sequencer"},
      {"capability v device type", "digitalvideo"}, {"info w product", "Sound"},
      {"info s product", "MIDI Sequencer"},     {"info v product", "Video for Windows"},
      {"info q product", "MPEG Video"},         {"info d product", "Digital Video"},
      {"info t product", "MPEG Video"},         {"capability w has video", "false"},
      {"capability v has video", "true"},       {"capability v has audio", "false"},
      {"capability w can record", "false"},     {"capability w can play", "true"},
      {"info w file", "tone.wav"},              {"status s length", "1000"},
      {"status w number of tracks", "1"},       {"status w media present", "true"},
      {"status w ready", "true"},               {"sysinfo all quantity", "5"},
      {"sysinfo all quantity open", "6"},       {"sysinfo waveaudio name 1 open", "w"},
      {"sysinfo all name 2", "sequencer"},      {"sysinfo sequencer installname", "sequencer"},
  };
  for (const auto& [command, reply] : cases) EXPECT_EQ(m.reply(command), reply) << command;
  m.reply("set w door open");
  m.reply("setaudio w volume to 500");
  EXPECT_EQ(m.reply("status w volume"), "500");
  m.reply("set w audio all off");
  // The test expects w, opened first, to be the engine's stream 1.
  EXPECT_TRUE(m.run.engine().muted(1));
  m.reply("close all");
  EXPECT_TRUE(m.mci->aliases().empty());
}

TEST(MciLayer, ErrorsAndRefusals) {
  MciRun m;
  ASSERT_TRUE(m.mci);
  test::Tone();
  m.reply("open tone.wav alias w");
  const std::pair<const char*, int32_t> cases[] = {
      {"save w c:\\out.wav", mcierr::kUnsupportedFunction},
      {"record w", mcierr::kUnsupportedFunction},
      {"delete w from 0 to 100", mcierr::kUnsupportedFunction},
      {"open waveaudio alias rec", mcierr::kFilenameRequired},
      {"open tone.wav alias w", mcierr::kDuplicateAlias},
      {"open missing.wav alias m", mcierr::kFileNotFound},
      {"open cdaudio!track.cda alias c", mcierr::kInvalidDeviceName},
      {"play nothing", mcierr::kInvalidDeviceName},
      {"dance w", mcierr::kUnrecognizedCommand},
      {"play w backwards", mcierr::kUnrecognizedKeyword},
      {"status w", mcierr::kMissingParameter},
      {"status w color", mcierr::kUnrecognizedKeyword},
      {"open \"tone.wav alias x", mcierr::kNoClosingQuote},
      {"play", mcierr::kMissingDeviceName},
      {"put w window at 0 0 10 10", mcierr::kUnsupportedFunction},
      {"setaudio w volume to 1001", mcierr::kOutOfRange},
      {"set w time format fortnights", mcierr::kBadTimeFormat},
  };
  // Each command must fail with exactly its listed code.
  for (const auto& [command, code] : cases) EXPECT_EQ(m.error(command), code) << command;
  // After all the failures, w must still answer and be stopped.
  EXPECT_EQ(m.mci->send("status w mode").text, "stopped") << "errors leave the device as it was";
}

TEST(MciLayer, NamesArePassedAsValues) {
  MciRun m;
  ASSERT_TRUE(m.mci);
  test::Tone();
  // A name with blanks and keywords in it stays one name.
  ASSERT_EQ(m.mci->open("tone.wav", "my sound alias x", "type waveaudio").error, 0);
  EXPECT_TRUE(m.mci->isOpen("My Sound alias x"));
  // sendTo passes the device as a separate value too, between the command and its arguments.
  EXPECT_EQ(m.mci->sendTo("status", "my sound alias x", "mode").text, "stopped");
  EXPECT_EQ(m.mci->sendTo("play", "my sound alias x").error, 0);
  m.advanceTo(200);
  EXPECT_EQ(m.mci->sendTo("status", "my sound alias x", "position").text, "200");
  EXPECT_EQ(m.mci->sendTo("close", "my sound alias x").error, 0);
  EXPECT_FALSE(m.mci->isOpen("my sound alias x"));
}

}  // namespace
}  // namespace ksx::media
