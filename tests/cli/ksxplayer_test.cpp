// The ksxplayer program itself, run headless as tests and automation run it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "player_run.h"
#include "png_file.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::kBarePlayer;
using test::Lines;
using test::Player;
using test::ProgramRun;
using test::ReadTextFile;
using test::WriteDocument;

// The help must mention every listed option. --version must start with "ksxplayer ". An unknown
// option must exit 2 with exactly one fixed message.
TEST(Ksxplayer, HelpVersionAndUsageErrors) {
  const fs::path dir = test::ScratchFolder("player");
  ProgramRun help = Player({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--run-for", "--events", "--screenshot", "--vars", "--trace", "--seed",
                             "--srcdir", "--drive", "--confine", "--max-seconds"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(Player({"--version"}, dir).out.rfind("ksxplayer ", 0), 0u);

  ProgramRun bad = Player({"--headless", "--frob"}, dir);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "ksxplayer: unknown option '--frob' (see --help)\n");

  ASSERT_TRUE(WriteBinaryFile(dir / "events.txt", std::vector<uint8_t>{'1', '0', ' ', 'j', 'u', 'm', 'p', '\n'}));
  ProgramRun events = Player({"--headless", "--events", "events.txt"}, dir);
  EXPECT_EQ(events.status, 2);
  EXPECT_EQ(Lines(events.err).size(), 1u) << events.err;
  EXPECT_NE(events.err.find("line 1"), std::string::npos) << events.err;
}

TEST(Ksxplayer, AloneItShowsTheShowcase) {
  const fs::path dir = test::ScratchFolder("player");
  // With no document given, the player runs its own project, the showcase, for 300 ms of virtual
  // time and writes the trace, the variables and a final screenshot.
  ProgramRun run = Player({"--headless", "--run-for", "300", "--trace", "t.jsonl", "--vars", "v.json",
                           "--screenshot", "s.png"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto trace = Lines(ReadTextFile(dir / "t.jsonl"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace[0], R"({"t":0,"ev":"page","name":"Welcome"})");
  const std::string vars = ReadTextFile(dir / "v.json");
  // The text "0" of CmdLineParam$[0] matches a run with no arguments after the options.
  EXPECT_NE(vars.find(R"({"name": "CmdLineParam$[0]", "number": 1e-99, "text": "0"})"), std::string::npos) << vars;
  EXPECT_NE(vars.find(R"({"name": "CBK_PageName", "number": 1e-99, "text": "Welcome"})"), std::string::npos);

  // The screenshot is the client area the showcase asks for.
  FILE* f = std::fopen((dir / "s.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Only the PNG header is read through libpng; its width and height are enough for the check.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 480u);
  // Both libpng structures are freed before the file is closed.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
}

// Headless runs stay in page pixels; --scale makes only their pictures larger, each
// page pixel a square of them.
TEST(Ksxplayer, HeadlessScaleMakesOnlyTheScreenshotsLarger) {
  const fs::path dir = test::ScratchFolder("player-scale");
  // One click at 100 ms on page pixel (320, 346) and a screenshot at 200 ms; the same events run
  // at scales 1 and 2.
  std::ofstream(dir / "events.txt") << "100 click 320 346\n200 screenshot s2-early.png\n";
  for (const char* scale : {"1", "2"}) {
    ProgramRun run = Player({"--headless", "--run-for", "300", "--scale", scale, "--events", "events.txt",
                             "--trace", std::string("t") + scale + ".jsonl", "--screenshot", std::string("s") + scale + ".png"},
                            dir);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // Identical traces show that click coordinates stay in page pixels whatever the scale.
  EXPECT_EQ(ReadTextFile(dir / "t1.jsonl"), ReadTextFile(dir / "t2.jsonl")) << "the click lands alike";
  const std::optional<test::RgbPicture> one = test::ReadPng(dir / "s1.png"), two = test::ReadPng(dir / "s2.png");
  ASSERT_TRUE(one && two);
  ASSERT_EQ(two->width, 2 * one->width);
  ASSERT_EQ(two->height, 2 * one->height);
  // Every 7th row and 5th column are sampled. Each scale-2 pixel must equal the scale-1 pixel at
  // (x/2, y/2); for example, big (5, 7) maps to small (2, 3). Indices use 3 bytes per RGB pixel.
  for (uint32_t y = 0; y < two->height; y += 7) {
    for (uint32_t x = 0; x < two->width; x += 5) {
      const size_t big = (size_t(y) * two->width + x) * 3, small = (size_t(y / 2) * one->width + x / 2) * 3;
      ASSERT_TRUE(std::equal(two->rgb.begin() + big, two->rgb.begin() + big + 3, one->rgb.begin() + small))
          << x << "," << y;
    }
  }
  // Screenshots requested by events are written too.
  EXPECT_TRUE(fs::exists(dir / "s2-early.png"));
}

// The desktop libraries are mapped only by a run with a window; the dynamic loader's
// list of the files it maps shows what each run took.
TEST(Ksxplayer, OnlyAWindowedRunLoadsTheDesktop) {
  const fs::path dir = test::ScratchFolder("player");
  struct Case {
    std::vector<std::string> options;
    bool desktop;
  };
  const Case cases[] = {
      {{"--headless", "--run-for", "100"}, false},
      {{}, true},  // no display to reach: the window cannot open, but the desktop was loaded for it
  };
  for (const Case& c : cases) {
    // env unsets WAYLAND_DISPLAY and sets LD_DEBUG=files, so the dynamic loader writes the name of
    // each file it maps to standard error.
    std::vector<std::string> args = {"-u", "WAYLAND_DISPLAY", "LD_DEBUG=files", "DISPLAY=:65000",
                                     "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", test::kPlayer.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramRun run = test::RunProgram("/usr/bin/env", args, dir);
    // The windowed run exits 1 because its window cannot open. On failure, at most the last 400
    // characters of standard error are shown.
    EXPECT_EQ(run.status, c.desktop ? 1 : 0) << run.err.substr(run.err.size() - std::min<size_t>(run.err.size(), 400));
    // Each of these libraries must appear in the loader log exactly when the run is windowed.
    for (const char* library : {"libksx_desktop.so", "libSDL2", "libX11.so"})
      EXPECT_EQ(run.err.find(library) != std::string::npos, c.desktop)
          << library << (c.desktop ? " not loaded by a windowed run" : " loaded by a headless run");
  }
}

TEST(Ksxplayer, DocumentOnTheCommandLineAndItsArguments) {
  const fs::path dir = test::ScratchFolder("player");
  WriteDocument(dir / "Doc.ksd", R"({"pages": [{"name": "Mine"}]})");
  // The file is Doc.ksd but is named doc.ksd here, so opening must not depend on case.
  ProgramRun run = Player({"--headless", "--trace", "t.jsonl", "--vars", "v.json", "doc.ksd", "a", "b c"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(ReadTextFile(dir / "t.jsonl"))[0], R"({"t":0,"ev":"page","name":"Mine"})");
  const std::string vars = ReadTextFile(dir / "v.json");
  // CmdLineParam$[0] holds the count 3: doc.ksd, "a" and "b c". So the document counts as
  // parameter 1, and "b c" stays one parameter at index 3.
  EXPECT_NE(vars.find(R"("CmdLineParam$[0]", "number": 1e-99, "text": "3")"), std::string::npos) << vars;
  EXPECT_NE(vars.find(R"("CmdLineParam$[3]", "number": 1e-99, "text": "b c")"), std::string::npos) << vars;

  // A document that does not open leaves the package's own project, silently.
  run = Player({"--headless", "--trace", "t.jsonl", "missing.ksd"}, dir);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Lines(ReadTextFile(dir / "t.jsonl"))[0], R"({"t":0,"ev":"page","name":"Welcome"})");
  EXPECT_EQ(ReadTextFile(dir / "t.jsonl").find("message"), std::string::npos);
}

TEST(Ksxplayer, WithoutItsTrailerNothingStarts) {
  const fs::path dir = test::ScratchFolder("player");
  WriteDocument(dir / "doc.ksd", R"({"pages": [{}]})");
  // kBarePlayer runs without a trailer. It must exit 1, and the trace holds only the message it
  // would show.
  ProgramRun run = Player({"--headless", "--trace", "t.jsonl", "doc.ksd"}, dir, kBarePlayer);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadTextFile(dir / "t.jsonl"),
            R"x({"t":0,"ev":"message","title":"ksxplayer","text":"Corrupted stand-alone file (1)"})x" "\n");
}

TEST(Ksxplayer, CloseEventEndsTheRunEarly) {
  const fs::path dir = test::ScratchFolder("player");
  WriteDocument(dir / "doc.ksd", R"({"pages": [{"name": "P"}]})");
  // The events file starts with a line holding only "#", followed by a close at 250 ms.
  ASSERT_TRUE(WriteBinaryFile(dir / "ev.txt", std::vector<uint8_t>{'#', '\n', '2', '5', '0', ' ', 'c', 'l', 'o', 's', 'e', '\n'}));
  ProgramRun run = Player({"--headless", "--events", "ev.txt", "--trace", "t.jsonl", "doc.ksd"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // With no --run-for, the close ends the run; the trace records the exit at t 250 and nothing
  // after it.
  EXPECT_EQ(Lines(ReadTextFile(dir / "t.jsonl")),
            (std::vector<std::string>{R"({"t":0,"ev":"page","name":"P"})", R"({"t":250,"ev":"exit"})"}));
}

TEST(Ksxplayer, CloseEventRunsTheExitObjectInstead) {
  const fs::path dir = test::ScratchFolder("player");
  // The master layer holds a Script object named CBK_EXIT that adds 1 to "closing".
  WriteDocument(dir / "doc.ksd", R"j({"pages": [{"name": "P"}], "masterLayer": {"objects": [
      {"kind": "Script", "name": "CBK_EXIT", "scripts": [[], {"source": "closing = closing + 1"}]}]}})j");
  ASSERT_TRUE(WriteBinaryFile(dir / "ev.txt", std::vector<uint8_t>{'5', '0', ' ', 'c', 'l', 'o', 's', 'e', '\n'}));
  ProgramRun run = Player({"--headless", "--run-for", "400", "--events", "ev.txt", "--trace", "t.jsonl", "--vars",
                           "v.json", "doc.ksd"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The close at 50 ms runs that script instead of ending the run. No exit event is traced, and
  // closing reaches exactly 1.
  EXPECT_EQ(Lines(ReadTextFile(dir / "t.jsonl")), std::vector<std::string>{R"({"t":0,"ev":"page","name":"P"})"});
  EXPECT_NE(ReadTextFile(dir / "v.json").find(R"({"name": "closing", "number": 1,)"), std::string::npos);
}

TEST(Ksxplayer, EnterScriptsComputeWhatVarsShows) {
  const fs::path dir = test::ScratchFolder("player");
  // The enter script fills variables that --vars must show: a string built from two quoted parts,
  // a loop total, a branch on that total and two random numbers.
  WriteDocument(dir / "doc.ksd", R"j({"pages": [{"enterScript": {"source": [
      "n = 0", "For i=10 To 1", "n = n + i", "Next i",
      "s$ = 'a' + 'b'", "If (n > 5) Then", "big = 1", "Else", "big = 0", "End",
      "roll = rnd(32767)", "roll2 = rnd(32767)"]}}]})j");
  ASSERT_EQ(Player({"--headless", "--vars", "v.json", "--seed", "5", "doc.ksd"}, dir).status, 0);
  const std::string vars = ReadTextFile(dir / "v.json");
  // big must be 1, so the body of the loop from 10 to 1 ran at least once; n would otherwise stay
  // 0 and select big = 0.
  for (const char* expected : {R"({"name": "s$", "number": 1e-99, "text": "ab"})", R"({"name": "big", "number": 1,)"})
    EXPECT_NE(vars.find(expected), std::string::npos) << expected << "\n" << vars;
  // The same seed gives the same numbers, another seed others; without one the seed is 1.
  auto varsWith = [&](std::vector<std::string> seed) {
    std::vector<std::string> args = {"--headless", "--vars", "again.json", "doc.ksd"};
    args.insert(args.begin() + 1, seed.begin(), seed.end());
    EXPECT_EQ(Player(args, dir).status, 0);
    return ReadTextFile(dir / "again.json");
  };
  EXPECT_EQ(varsWith({"--seed", "5"}), vars);
  EXPECT_NE(varsWith({"--seed", "6"}), vars);
  // A run with no seed must match a run with seed 1 and differ from the run with seed 5.
  EXPECT_EQ(varsWith({}), varsWith({"--seed", "1"}));
  EXPECT_NE(varsWith({}), vars);
}

TEST(Ksxplayer, WaitsOfTheFirstScriptsEndWithTheRun) {
  const fs::path dir = test::ScratchFolder("player");
  // Page P moves to Q after 100 ms and then pauses for 100000 ms. Q opens a waiting message, so
  // both scripts are still waiting when the 300 ms run ends.
  WriteDocument(dir / "doc.ksd", R"j({"pages": [{"name": "P", "enterScript": {"source": [
      "PageTimer(\"100\",\"Q\")", "Pause(\"100000\")", "late = 1"]}}, {"name": "Q", "enterScript": {"source": [
      "MessageEx(\"Q\",\"Wait,4,100000\")", "late = 1"]}}]})j");
  ProgramRun run = Player({"--headless", "--run-for", "300", "--trace", "t.jsonl", "--vars", "v.json", "doc.ksd"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(ReadTextFile(dir / "t.jsonl")),
            (std::vector<std::string>{R"({"t":0,"ev":"page","name":"P"})", R"({"t":100,"ev":"page","name":"Q"})",
                                      R"({"t":100,"ev":"message","title":"Q","text":"Wait"})"}));
  // Neither "late = 1" ever runs, because the waits before them outlast the run.
  EXPECT_EQ(ReadTextFile(dir / "v.json").find("late"), std::string::npos);
}

}  // namespace
}  // namespace ksx
