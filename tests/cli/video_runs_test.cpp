// The Video object through the real player: a two-second clip the test makes (red for
// its first second, blue for its second, a tone under both) is played, paused, sought,
// sped up and closed by its commands and press actions, and the screenshots, variables,
// trace and mixed sound at fixed virtual times show what it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/project/project_json.h"
#include "player_run.h"
#include "png_file.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

void MakeClip(const fs::path& dir) {
  const test::ProgramRun made = test::RunProgram(
      "/usr/bin/ffmpeg",
      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=32x24:d=1:r=10", "-f", "lavfi",
       "-i", "color=c=blue:s=32x24:d=1:r=10", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-filter_complex",
       "[0:v][1:v]concat=n=2:v=1:a=0[v]", "-map", "[v]", "-map", "2:a", "-c:v", "mjpeg", "-c:a", "pcm_s16le",
       "clip.avi"},
      dir);
  ASSERT_EQ(made.status, 0) << made.err;
}

enum class Shade { Red, Blue, Page, Other };

struct VideoRun {
  std::vector<Shade> shots;  // the video's middle in each screenshot, in the order asked
  std::vector<std::string> pages;
  std::vector<std::string> media;  // "object command" of each media trace line
  Json vars;
  bool silent = true;
};

// Plays `objects` on page A (page B follows it) with the screenshots taken at `shotTimes`.
VideoRun RunVideo(const std::string& objects, const std::string& enterScript, std::vector<int64_t> shotTimes,
                  int64_t runForMs, const std::string& extraEvents = {}) {
  const fs::path dir = test::ScratchFolder("video");
  MakeClip(dir);
  test::WriteDocument(dir / "doc.ksd", R"j({"settings": {"pageWidth": 100, "pageHeight": 50}, "pages": [
      {"name": "A", "enterScript": {"source": [)j" + enterScript + R"j(]}, "objects": [)j" + objects + R"j(]},
      {"name": "B"}]})j");
  std::vector<std::pair<int64_t, std::string>> events;
  for (const std::string& line : test::Lines(extraEvents)) events.emplace_back(std::stoll(line), line);
  for (size_t i = 0; i < shotTimes.size(); ++i)
    events.emplace_back(shotTimes[i], std::to_string(shotTimes[i]) + " screenshot shot" + std::to_string(i) + ".png");
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::ofstream file(dir / "events.txt");
  for (const auto& [time, line] : events) file << line << "\n";
  file.close();
  const test::ProgramRun run =
      test::Player({"--headless", "--run-for", std::to_string(runForMs), "--events", "events.txt", "--trace",
                    "trace.jsonl", "--vars", "vars.json", "--audio", "mix.wav", "doc.ksd"},
                   dir);
  EXPECT_EQ(run.status, 0) << run.err;
  VideoRun result;
  for (size_t i = 0; i < shotTimes.size(); ++i) {
    const std::optional<test::RgbPicture> shot = test::ReadPng(dir / ("shot" + std::to_string(i) + ".png"));
    if (!shot) {
      ADD_FAILURE() << "no screenshot at " << shotTimes[i];
      continue;
    }
    const auto at = [&](uint32_t x, uint32_t y) { return shot->rgb.data() + (size_t(y) * shot->width + x) * 3; };
    const uint8_t* p = at(25, 20);
    const uint8_t* page = at(5, 5);
    Shade shade = Shade::Other;
    if (std::equal(p, p + 3, page)) shade = Shade::Page;
    else if (p[0] > 200 && p[1] < 60 && p[2] < 60) shade = Shade::Red;
    else if (p[2] > 200 && p[0] < 60 && p[1] < 60) shade = Shade::Blue;
    result.shots.push_back(shade);
  }
  for (const std::string& line : test::Lines(test::ReadTextFile(dir / "trace.jsonl"))) {
    const Json event = Json::parse(line);
    if (event["ev"] == "page") result.pages.push_back(event["name"]);
    if (event["ev"] == "media")
      result.media.push_back(event["object"].get<std::string>() + " " + event["command"].get<std::string>());
  }
  result.vars = Json::parse(test::ReadTextFile(dir / "vars.json"));
  const std::string wav = test::ReadTextFile(dir / "mix.wav");
  result.silent = std::all_of(wav.begin() + std::min<size_t>(44, wav.size()), wav.end(), [](char c) { return c == 0; });
  return result;
}

double Number(const VideoRun& run, const std::string& name) {
  for (const Json& v : run.vars)
    if (v["name"] == name) return v["number"].get<double>();
  return std::nan("");
}

// How often an event script counted; 0 when it never ran.
double Count(const VideoRun& run, const std::string& name) {
  const double n = Number(run, name);
  return std::isnan(n) ? 0 : n;
}

std::string Video(const std::string& fields) {
  return R"j({"kind": "Video", "name": "V", "rect": [10, 10, 42, 34], "caption": "<SrcDir>\\clip.avi", )j" + fields +
         R"j(, "scripts": [{"source": "loaded = loaded + 1"}, {"source": "played = played + 1"}, [],
             {"source": "stopped = stopped + 1"}, {"source": "ended = ended + 1"}]})j";
}

// The clip's pictures follow the clock, and its end does what the end action says; only
// a scripted video runs its load, play and end scripts.
TEST(VideoRuns, PicturesFollowTheClockAndTheEndActionApplies) {
  const struct {
    int endAction;
    Shade afterEnd;
    const char* page;
    int scriptedEnds;
  } cases[] = {
      {0, Shade::Blue, "A", 0},  // the last picture stays
      {1, Shade::Red, "A", 0},   // rewound to the first
      {2, Shade::Page, "A", 0},  // closed: the object is hidden
      {3, Shade::Page, "B", 0},  // the next page
      {7, Shade::Blue, "A", 1},  // scripted: its end script ran
  };
  for (const auto& c : cases) {
    const VideoRun run = RunVideo(Video(R"j("option1": 1, "option4": 1000, "option5": )j" + std::to_string(c.endAction)),
                                  R"j("VideoPlay(\"V\")")j", {5, 500, 1500, 2400}, 2500);
    EXPECT_EQ(run.shots, (std::vector<Shade>{Shade::Page, Shade::Red, Shade::Blue, c.afterEnd})) << c.endAction;
    EXPECT_EQ(run.pages.back(), c.page) << c.endAction;
    EXPECT_EQ(Count(run, "ended"), c.scriptedEnds) << c.endAction;
    EXPECT_EQ(Count(run, "loaded"), c.scriptedEnds) << c.endAction;
    EXPECT_EQ(Count(run, "played"), c.scriptedEnds) << c.endAction;
    EXPECT_EQ(Count(run, "stopped"), 0) << c.endAction;
    EXPECT_FALSE(run.silent) << "sound on";
  }
}

// Loading takes a still picture and the settings read back; commands on other objects
// do nothing.
TEST(VideoRuns, LoadTakesAStillAndParametersReadBack) {
  const VideoRun run = RunVideo(Video(R"j("option1": 1)j") + R"j(, {"kind": "Text", "name": "T", "rect": [50, 0, 60, 5],
      "caption": "t"})j",
                                R"j("VideoPlay(\"T\")", "VideoLoad(\"V\",\"<SrcDir>\\clip.avi\")",
      "time = getvideoparam(V,time)", "VideoParam(\"V\",\"frame\")", "frame = getvideoparam(V,frame)",
      "VideoParam(\"V\",\"time\")", "VideoParam(\"V\",\"  Loop = ON\")", "loop = getvideoparam(V,loop)",
      "VideoParam(\"V\",\"mute on\")", "mute = getvideoparam(V,mute)",
      "VideoParam(\"V\",\"fullscreen\")", "full = getvideoparam(V,fullscreen)",
      "VideoParam(\"V\",\"fullscreen=off\")", "windowed = getvideoparam(V,fullscreen)",
      "VideoParam(\"V\",\"loop off\")", "unlooped = getvideoparam(V,loop)", "other = getvideoparam(T,loop)")j",
                                {200}, 400);
  EXPECT_EQ(run.shots, (std::vector<Shade>{Shade::Red})) << "the still taken on load";
  const struct {
    const char* name;
    double value;
  } expected[] = {{"time", 1}, {"frame", 1}, {"loop", 1}, {"mute", 1}, {"full", 1}, {"windowed", 0},
                  {"unlooped", 0}, {"other", 0}};
  for (const auto& e : expected) EXPECT_EQ(Number(run, e.name), e.value) << e.name;
  EXPECT_TRUE(run.silent) << "loaded, never played";
  EXPECT_EQ(run.media.front(), "V VideoLoad <SrcDir>\\clip.avi") << "VideoPlay on a text object is not traced";
}

// Pause toggles, a rewind seeks in frames in the frame format, a relative rewind moves
// from where it is, the half-second timer publishes the position, and a muted video is
// silent.
TEST(VideoRuns, PauseRewindAndPositionVariables) {
  const VideoRun run = RunVideo(Video(R"j("option1": 0, "option4": 1000)j") +
                                    R"j(, {"kind": "Text", "name": "CBK_VFrame", "rect": [60, 0, 90, 10], "caption": ""})j",
                                R"j("VideoPlay(\"V\")", "VideoParam(\"V\",\"frame\")", "Pause(\"600\")",
      "VideoPause(\"V\")", "Pause(\"600\")", "paused = CBK_VFrame", "VideoRewind(\"V\",\"15\")",
      "VideoPause(\"V\")", "Pause(\"400\")", "resumed = CBK_VFrame", "total = CBK_VTotalSec",
      "frames = CBK_VTotalFrames", "name$ = CBK_VName$", "VideoRewind(\"V\",\"-10,RELATIVE\")",
      "VideoPause(\"V\")", "Pause(\"450\")", "back = CBK_VFrame")j",
                                {900, 1300}, 2200);
  EXPECT_EQ(run.shots, (std::vector<Shade>{Shade::Red, Shade::Blue})) << "paused at 0.6 s, then sought to 1.5 s";
  EXPECT_EQ(Number(run, "paused"), 6);
  EXPECT_EQ(Number(run, "resumed"), 18);
  EXPECT_EQ(Number(run, "total"), 2);
  EXPECT_EQ(Number(run, "frames"), 20);
  EXPECT_EQ(Number(run, "back"), 9) << "ten frames back from 19, and paused there";
  EXPECT_TRUE(run.silent) << "sound off";
}

// A missing file changes nothing; a file no decoder reads reports its code in CBK_Error,
// and the video, stopped before anything loaded, still plays its own file afterwards.
TEST(VideoRuns, FilesThatCannotPlayLeaveTheVideoAsItWas) {
  const VideoRun run = RunVideo(Video(R"j("option1": 1, "option4": 1000)j"),
                                R"j("made = strtofile('<SrcDir>\\broken.avi','not a video',0,0)",
      "VideoLoad(\"V\",\"<SrcDir>\\missing.avi\")", "missing = CBK_Error",
      "VideoLoad(\"V\",\"<SrcDir>\\broken.avi\")", "broken = CBK_Error", "VideoStop(\"V\")",
      "VideoPlay(\"V\")")j",
                                {300}, 400);
  EXPECT_EQ(Number(run, "made"), 1);
  EXPECT_EQ(Count(run, "missing"), 0);
  EXPECT_EQ(Number(run, "broken"), double(int32_t(0x80040265)));
  EXPECT_EQ(run.shots, (std::vector<Shade>{Shade::Red}));
}

// A document opened in the window while a video plays leaves nothing pointing at the
// old objects; the new document's page shows.
TEST(VideoRuns, ADocumentReplacedWhileAVideoPlaysLetsItGo) {
  const VideoRun run = RunVideo(Video(R"j("option1": 1, "option4": 1000)j"),
                                R"j("VideoPlay(\"V\")", "Pause(\"300\")",
      "RunKSD(\"<SrcDir>\\doc.ksd\",\"B\")")j",
                                {600}, 800);
  EXPECT_EQ(run.pages, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(run.shots, (std::vector<Shade>{Shade::Page}));
}

// Press actions play, pause, step and change the speed of their target.
TEST(VideoRuns, PressActionsDriveTheirVideo) {
  const std::string button = R"j(, {"kind": "HotSpot", "name": "B", "rect": [60, 10, 90, 40], "clickable": 1,
      "pressTarget": "V", "pressAction": ACTION})j";
  const auto withAction = [&](int action) {
    std::string b = button;
    b.replace(b.find("ACTION"), 6, std::to_string(action));
    return Video(R"j("option1": 1, "option4": 1000)j") + b;
  };
  // Play by press at 100; at 1.1 s the clip is in its blue second.
  EXPECT_EQ(RunVideo(withAction(1), "", {50, 1300}, 1400, "100 click 70 20\n").shots,
            (std::vector<Shade>{Shade::Page, Shade::Blue}));
  // Faster: the rate doubles, so at 0.6 s of clock the clip is past its first second.
  EXPECT_EQ(RunVideo(withAction(6), R"j("VideoPlay(\"V\")")j", {700}, 800, "100 click 70 20\n").shots,
            (std::vector<Shade>{Shade::Blue}));
  // Step forward pauses at the next picture.
  EXPECT_EQ(RunVideo(withAction(4), R"j("VideoPlay(\"V\")", "VideoParam(\"V\",\"frame\")")j", {1500}, 1600,
                     "950 click 70 20\n").shots,
            (std::vector<Shade>{Shade::Blue}));
}

}  // namespace
}  // namespace ksx
