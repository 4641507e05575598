// Sound through the real player: MCICommand strings and MCI objects play a tone the
// test wrote, the trace names each media command, MCIResult holds the replies, and
// --audio writes what was mixed in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/project/project_json.h"
#include "media/stream_info.h"
#include "media/wav_writer.h"
#include "player_run.h"
#include "png_file.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Two different non-zero values let Holds tell the tone from silence and notice swapped channels.
constexpr int16_t kLeft = 8000, kRight = -4000;

// The first frame of virtual time `ms`.
size_t FrameAt(int64_t ms) { return size_t(ms * media::kMixRate / 1000); }

// A flat stereo tone: every sample of the mix tells whether it is playing.
void WriteTone(const fs::path& path, int64_t ms) {
  // The tone uses the mix's own rate and channel count, and every frame holds the same two
  // samples.
  media::WavWriter wav;
  ASSERT_TRUE(wav.open(path.string(), media::kMixRate, media::kMixChannels));
  std::vector<int16_t> frames;
  for (size_t i = 0; i < FrameAt(ms); ++i) frames.insert(frames.end(), {kLeft, kRight});
  ASSERT_TRUE(wav.write(frames));
  ASSERT_TRUE(wav.close());
}

// The interleaved samples of a 16-bit stereo WAV file as we write it (44-byte header).
std::vector<int16_t> ReadSamples(const fs::path& path) {
  // The 44 header bytes are skipped. Each pair of bytes forms one little-endian sample, so 0x40,
  // 0x1F gives 8000; an odd byte left at the end is dropped.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
  return samples;
}

// vars is the parsed variables file, an array of objects with name, number and text. samples holds
// the whole interleaved stereo mix.
struct MediaRun {
  std::vector<Json> media;  // the media trace lines
  std::vector<std::string> speech;  // the texts of the speak lines
  Json vars;
  std::vector<int16_t> samples;
};

// Each call overwrites doc.ksd, the trace, the variables and the mix in `dir`. From the trace,
// only media events and the texts of speak events are kept.
MediaRun Play(const fs::path& dir, const std::string& project, int64_t runForMs) {
  test::WriteDocument(dir / "doc.ksd", project);
  const test::ProgramRun run = test::Player({"--headless", "--run-for", std::to_string(runForMs), "--trace",
                                             "trace.jsonl", "--vars", "vars.json", "--audio", "mix.wav", "doc.ksd"},
                                            dir);
  EXPECT_EQ(run.status, 0) << run.err;
  MediaRun result;
  for (const std::string& line : test::Lines(test::ReadTextFile(dir / "trace.jsonl"))) {
    Json event = Json::parse(line);
    if (event["ev"] == "media") result.media.push_back(event);
    if (event["ev"] == "speak") result.speech.push_back(event["text"]);
  }
  result.vars = Json::parse(test::ReadTextFile(dir / "vars.json"));
  result.samples = ReadSamples(dir / "mix.wav");
  return result;
}

// A missing variable yields NaN, which never compares equal, so an expectation on an absent name
// fails.
double Number(const MediaRun& run, const std::string& name) {
  for (const Json& v : run.vars)
    if (v["name"] == name) return v["number"].get<double>();
  return std::nan("");
}

// Whether every frame of [fromMs, toMs) holds the tone (or, with `tone` false, silence).
bool Holds(const MediaRun& run, int64_t fromMs, int64_t toMs, bool tone) {
  for (size_t f = FrameAt(fromMs); f < FrameAt(toMs); ++f) {
    const int16_t left = run.samples.at(f * 2), right = run.samples.at(f * 2 + 1);
    if (tone ? std::abs(left - kLeft) > 2 || std::abs(right - kRight) > 2 : left != 0 || right != 0) return false;
  }
  return true;
}

TEST(MediaRuns, MciCommandPlaysATimedToneAndRepliesInMciResult) {
  const fs::path dir = test::ScratchFolder("media");
  WriteTone(dir / "tone.wav", 300);
  // The tone starts at 200 ms: the file holds silence before it and after its end.
  const MediaRun run = Play(dir, R"j({"pages": [{"name": "A", "enterScript": {"source": [
      "Pause(\"200\")",
      "MCICommand(\"open <SrcDir>\\tone.wav alias tone\")", "opened = MCIResult",
      "MCICommand(\"status tone length\")", "length = MCIResult",
      "MCICommand(\"play tone\")",
      "MCICommand(\"status tone mode\")", "mode = MCIResult",
      "MCICommand(\"status tone nothing\")", "failed = MCIResult"]}}]})j",
                       1000);
  // The status and open replies read as numbers: length gives 300 ms, and the failed status reads
  // 0.
  EXPECT_EQ(Number(run, "opened"), 0);
  EXPECT_EQ(Number(run, "length"), 300);
  EXPECT_EQ(Number(run, "mode"), -2) << "playing";
  EXPECT_EQ(Number(run, "failed"), 0) << "an error gives an empty reply";
  // The mix covers exactly the 1000 ms run, two samples per frame.
  ASSERT_EQ(run.samples.size(), FrameAt(1000) * 2);
  EXPECT_TRUE(Holds(run, 0, 200, false));
  // The tone plays from 200 to 500 ms; the milliseconds at both edges are left out of the checks.
  EXPECT_TRUE(Holds(run, 201, 499, true));
  EXPECT_TRUE(Holds(run, 501, 1000, false));
  // The five commands appear in order: open, status length, play, status mode and status nothing.
  // The object field is empty because each came from MCICommand and not from an object.
  ASSERT_EQ(run.media.size(), 5u);
  EXPECT_EQ(run.media[2]["command"], "play tone");
  EXPECT_EQ(run.media[2]["object"], "");
}

// A notify's completion is posted when its play ends, is superseded by another notify,
// or is cut short; "wait" returns only once the play ended.
TEST(MediaRuns, NotifyPostsEachPlaysCompletionAndWaitReturnsAtTheEnd) {
  const fs::path dir = test::ScratchFolder("media");
  WriteTone(dir / "tone.wav", 300);
  const MediaRun run = Play(dir, R"j({"pages": [{"name": "A", "enterScript": {"source": [
      "MCICommand(\"open <SrcDir>\\tone.wav alias a\")", "MCICommand(\"open <SrcDir>\\tone.wav alias b\")",
      "MCICommand(\"play a notify\")", "MCICommand(\"play a from 0 notify\")",
      "MCICommand(\"play b notify\")", "MCICommand(\"stop b\")",
      "Pause(\"500\")",
      "MCICommand(\"play b from 0 wait\")", "MCICommand(\"status b mode\")", "mode = MCIResult"]}}]})j",
                       1200);
  // Each notify outcome is collected as "object command", with the times of the successful notify
  // and of the status that follows the wait.
  std::vector<std::string> notes;
  int64_t endedAt = -1, waitedUntil = -1;
  for (const Json& line : run.media) {
    const std::string command = line["command"];
    if (command.starts_with("notify")) notes.push_back(line["object"].get<std::string>() + " " + command);
    if (command == "notify successful") endedAt = line["t"];
    if (command == "status b mode") waitedUntil = line["t"];
  }
  // Replaying a supersedes its first notify, and stopping b aborts b's. a's second play then ends
  // successfully at about 300 ms.
  EXPECT_EQ(notes, (std::vector<std::string>{"a notify superseded", "b notify aborted", "a notify successful"}));
  EXPECT_GE(endedAt, 300);
  EXPECT_LE(endedAt, 350) << "the media timer looks at the device often";
  // The play from 500 ms with wait returns only when it ends, so the status after it runs at 800
  // ms or later.
  EXPECT_GE(waitedUntil, 800);
  EXPECT_EQ(Number(run, "mode"), -1) << "stopped at its end";
  // The mix is tone from 0 to 300 ms, silence through the pause, and tone again from 500 to 800
  // ms.
  EXPECT_TRUE(Holds(run, 0, 299, true));
  EXPECT_TRUE(Holds(run, 301, 499, false));
  EXPECT_TRUE(Holds(run, 501, 799, true));
  EXPECT_TRUE(Holds(run, 801, 1200, false));
}

TEST(MediaRuns, AnMciObjectPlaysWithItsPageAndClosesWhenItIsLeft) {
  const fs::path dir = test::ScratchFolder("media");
  WriteTone(dir / "Tone.WAV", 2000);
  const MediaRun run = Play(dir, R"j({"pages": [
      {"name": "A", "enterScript": {"source": ["PageTimer(\"400\",\"B\")"]},
       "objects": [{"kind": "MciObject", "name": "Tune", "rect": [0, 0, 10, 10], "caption": "<SrcDir>\\Tone.WAV"},
                   {"kind": "MciObject", "name": "Later", "rect": [0, 0, 10, 10], "caption": "<SrcDir>\\tone.wav",
                    "param1": 1}]},
      {"name": "B"}]})j",
                       800);
  // Tune plays from page entry until the move to B at 400 ms; Later, with param1 1, stays silent.
  EXPECT_TRUE(Holds(run, 0, 399, true));
  EXPECT_TRUE(Holds(run, 401, 800, false));
  std::vector<std::string> commands;
  // Only Tune's play and its close on leaving the page may appear; Later is never opened.
  for (const Json& line : run.media) commands.push_back(line["object"].get<std::string>() + " " + line["command"].get<std::string>());
  EXPECT_EQ(commands, (std::vector<std::string>{"Tune play", "Tune close"})) << "a waiting object is never opened";
}

// MCIObject drives an object by name: any word opens it, only play, pause, stop and
// close act, and a file without ".wav" after its first two characters opens as a video
// placed over the object's rectangle.
TEST(MediaRuns, MciObjectOpensOnceAndActsOnItsFourWords) {
  const fs::path dir = test::ScratchFolder("media");
  WriteTone(dir / "tone.wav", 2000);
  WriteTone(dir / "clip.avi", 2000);  // by name a video; the engine reads it by content
  const MediaRun run = Play(dir, R"j({"pages": [{"name": "A",
      "enterScript": {"source": [
        "MCIObject(\"Tune\",\"rewind\")", "MCICommand(\"status Tune mode\")", "opened = MCIResult",
        "w$ = 'PLAY'", "MCIObject(\"Tune\",\"w$\")", "MCIObject(\"Tune\",\"play\")",
        "MCICommand(\"status Tune mode\")", "playing = MCIResult",
        "MCIObject(\"Tune\",\"close\")", "MCICommand(\"status Tune mode\")", "closed = MCIResult",
        "MCIObject(\"Clip\",\"open\")", "MCICommand(\"where Clip destination\")", "left = MCIResult",
        "MCICommand(\"status Clip mode\")", "clip = MCIResult"]},
      "objects": [
        {"kind": "MciObject", "name": "Tune", "rect": [5, 0, 10, 10], "caption": "<SrcDir>\\tone.wav", "param1": 1},
        {"kind": "MciObject", "name": "Clip", "rect": [7, 3, 20, 30], "caption": "<SrcDir>\\clip.avi", "param1": 1}]}]})j",
                            500);
  // Any word opens the object stopped, so status reads -1. After play, status reads -2. After
  // close, the device is gone, and status reads 0.
  EXPECT_EQ(Number(run, "opened"), -1) << "stopped";
  EXPECT_EQ(Number(run, "playing"), -2);
  EXPECT_EQ(Number(run, "closed"), 0) << "no such device any more";
  // Opening Clip places its video at the object's left edge, x = 7.
  EXPECT_EQ(Number(run, "left"), 7) << "the video stands where the object does";
  EXPECT_EQ(Number(run, "clip"), -1) << "opened, not played";
  // Tune's play and close happen in the same moment, so the mix stays silent throughout.
  EXPECT_TRUE(Holds(run, 0, 500, false)) << "played and closed at the same moment";
}

TEST(MediaRuns, ASoundFileThatCannotBeWrittenIsAUsageError) {
  const fs::path dir = test::ScratchFolder("media");
  test::WriteDocument(dir / "doc.ksd", R"j({"pages": [{"name": "A"}]})j");
  const test::ProgramRun run = test::Player({"--headless", "--audio", "no/such/folder/mix.wav", "doc.ksd"}, dir);
  // An audio path in a missing folder is a usage error with status 2, reported with the path.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot write the sound file no/such/folder/mix.wav"), std::string::npos) << run.err;
}

// A video MCI object is a child view over its rectangle: hidden while only opened, drawn
// once it plays.
TEST(MediaRuns, AnMciVideoShowsOverItsRectangleOnceItPlays) {
  const fs::path dir = test::ScratchFolder("media");
  // ffmpeg writes a one-second red 32x24 MJPEG clip for both objects to use.
  const test::ProgramRun made = test::RunProgram(
      "/usr/bin/ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "color=c=red:s=32x24:d=1:r=10", "-c:v", "mjpeg", "clip.avi"}, dir);
  ASSERT_EQ(made.status, 0) << made.err;
  // Clip, without param1, plays from page entry over [10,10,42,34]. Still is only opened, over
  // [50,10,82,34].
  test::WriteDocument(dir / "doc.ksd", R"j({"settings": {"pageWidth": 100, "pageHeight": 50}, "pages": [{"name": "A",
      "enterScript": {"source": ["MCIObject(\"Still\",\"open\")"]},
      "objects": [
        {"kind": "MciObject", "name": "Clip", "rect": [10, 10, 42, 34], "caption": "<SrcDir>\\clip.avi"},
        {"kind": "MciObject", "name": "Still", "rect": [50, 10, 82, 34], "caption": "<SrcDir>\\clip.avi",
         "param1": 1}]}]})j");
  const test::ProgramRun run =
      test::Player({"--headless", "--run-for", "300", "--screenshot", "shot.png", "doc.ksd"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<test::RgbPicture> shot = test::ReadPng(dir / "shot.png");
  ASSERT_TRUE(shot);
  const auto pixel = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = shot->rgb.data() + (size_t(y) * shot->width + x) * 3;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // (25, 20) lies inside Clip, (65, 20) inside Still, and (5, 5) on the bare page.
  const std::vector<int> playing = pixel(25, 20), opened = pixel(65, 20), page = pixel(5, 5);
  // A playing pixel must be strongly red, with red above 200 and green below 60.
  EXPECT_GT(playing[0], 200);
  EXPECT_LT(playing[1], 60);
  EXPECT_EQ(opened, page) << "opened videos stay hidden";
}

// The page holds a Text object named Line with the caption "hello". The given script lines are
// placed into the enter script's source array, and the run lasts 1500 ms.
MediaRun Speak(const std::string& lines) {
  const fs::path dir = test::ScratchFolder("media");
  return Play(dir, R"j({"pages": [{"name": "A", "objects": [{"kind": "Text", "name": "Line", "rect": [0, 0, 40, 10],
      "caption": "hello"}], "enterScript": {"source": [)j" + lines + "]}}]}", 1500);
}

bool Silent(const MediaRun& run) {
  return std::all_of(run.samples.begin(), run.samples.end(), [](int16_t s) { return s == 0; });
}

TEST(MediaRuns, SpeechIsMixedAndTracedOnlyOnceItsEngineStarted) {
  // The Say before InitTTS must be dropped from both the trace and the mix; only "hello" is
  // spoken.
  const MediaRun spoken = Speak(R"j("Say(\"too early\")", "InitTTS()", "Say(\"hello\")")j");
  EXPECT_FALSE(Silent(spoken));
  EXPECT_EQ(spoken.speech, (std::vector<std::string>{"hello"}));
  // SpeakText("Line") speaks the object's caption, so its mix must equal the mix of Say("hello").
  EXPECT_EQ(Speak(R"j("InitTTS()", "SpeakText(\"Line\")")j").samples, spoken.samples) << "the caption is spoken";
  // StopTTS right after Say must leave the whole mix silent.
  EXPECT_TRUE(Silent(Speak(R"j("InitTTS()", "Say(\"hello\")", "StopTTS()")j")));
}

TEST(MediaRuns, PausedSpeechGoesOnWhereItStoppedWhenResumed) {
  const MediaRun plain = Speak(R"j("InitTTS()", "Say(\"hello\")")j");
  const MediaRun paused =
      Speak(R"j("InitTTS()", "Say(\"hello\")", "PauseTTS()", "Pause(\"300\")", "ResumeTTS()")j");
  // The pause shifts the speech by 300 ms, which is FrameAt(300) frames of two samples each.
  const size_t shift = FrameAt(300) * 2;
  // Both runs last 1500 ms, so their mixes are the same length; the paused run loses the last 300
  // ms of the plain one.
  ASSERT_EQ(paused.samples.size(), plain.samples.size());
  EXPECT_TRUE(std::all_of(paused.samples.begin(), paused.samples.begin() + shift, [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::equal(paused.samples.begin() + shift, paused.samples.end(), plain.samples.begin()));
}

// Voice settings outside the old engine's ranges are ignored; those inside change it.
TEST(MediaRuns, PitchAndSpeedApplyOnlyInsideTheirRanges) {
  const MediaRun plain = Speak(R"j("InitTTS()", "Say(\"hello\")")j");
  // The commands are inserted inside a JSON string, so \\\" in C++ becomes \" in JSON and a plain
  // quote in the script. The accepted pitch runs from 47 to 200, while speeds 29 and 450 are
  // refused and 300 is accepted.
  const struct {
    const char* command;
    bool changes;
  } cases[] = {{"PitchTTS(\\\"46\\\")", false}, {"PitchTTS(\\\"201\\\")", false}, {"PitchTTS(\\\"47\\\")", true},
               {"PitchTTS(\\\"200\\\")", true}, {"SpeedTTS(\\\"450\\\")", false}, {"SpeedTTS(\\\"29\\\")", false},
               {"SpeedTTS(\\\"300\\\")", true}};
  for (const auto& c : cases) {
    const MediaRun run = Speak(std::string(R"j("InitTTS()", ")j") + c.command + R"j(", "Say(\"hello\")")j");
    // A setting that applies must change the mix; an ignored one must leave it identical to the
    // plain run.
    EXPECT_EQ(run.samples != plain.samples, c.changes) << c.command;
  }
}

}  // namespace
}  // namespace ksx
