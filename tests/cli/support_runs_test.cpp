// What a document that uses more than this player does learns from it, through the
// real programs: the headless trace names each missing kind, command, function and
// transition once, `ksdtool scan` lists the same, the inert audio commands say
// nothing, and the README's table is the one ksdtool prints.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/project/project_json.h"
#include "player_run.h"
#include "script/support.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ReadTextFile;

const fs::path kTool = fs::path(KSX_BINARY_DIR) / "ksdtool";

struct Outcome {
  std::vector<Json> trace;
  Json vars;
};

// Runs the document headless for a second with the events given.
Outcome RunDocument(const fs::path& dir, const std::string& project, const std::string& events = "") {
  // Each call rewrites doc.ksd and events.txt in the same folder, and the player runs with that
  // folder as its working directory, so the relative names in the arguments resolve there and a
  // later run overwrites the earlier outputs.
  test::WriteDocument(dir / "doc.ksd", project);
  std::ofstream(dir / "events.txt") << events;
  const test::ProgramRun run = test::Player({"--headless", "--run-for", "1000", "--events", "events.txt", "--trace",
                                             "trace.jsonl", "--vars", "vars.json", "doc.ksd"},
                                            dir);
  EXPECT_EQ(run.status, 0) << run.err;
  Outcome outcome;
  // The trace holds one JSON object per line, kept here in the order the run wrote them.
  for (const std::string& line : Lines(ReadTextFile(dir / "trace.jsonl"))) outcome.trace.push_back(Json::parse(line));
  outcome.vars = Json::parse(ReadTextFile(dir / "vars.json"));
  return outcome;
}

// Collects the "what" of each unsupported trace line in trace order, so a comparison against a
// list also checks the order and that nothing repeats.
std::vector<std::string> Unsupported(const Outcome& outcome) {
  std::vector<std::string> what;
  for (const Json& line : outcome.trace)
    if (line["ev"] == "unsupported") what.push_back(line["what"]);
  return what;
}

// A number variable's value at the end; NaN when it does not exist.
double Number(const Outcome& outcome, const std::string& name) {
  // The vars file is an array of {name, number, ...} objects, and the first entry with a matching
  // name wins.
  for (const Json& v : outcome.vars)
    if (v["name"] == name) return v["number"].get<double>();
  // NaN equals nothing, so an EXPECT_EQ on a variable the run never set fails instead of passing
  // as 0.
  return std::nan("");
}

// Every kind this player does not build yet, some hidden, one twice, one on the master
// layer; a transition out of A and a command not done yet, twice each.
constexpr const char* kUnbuilt = R"j({"settings": {"pageWidth": 100, "pageHeight": 60}, "pages": [
    {"name": "A", "transitionEffect": 18,
     "enterScript": {"source": ["PluginRun(\"Plug\",\"go\")",
                                "PluginRun(\"Plug\",\"go\")",
                                "NextPage()"]},
     "objects": [
       {"kind": "PlugIn", "name": "Plug", "rect": [30, 0, 40, 10], "caption": "x.dll"},
       {"kind": "AppWindow", "name": "App", "rect": [50, 0, 60, 10], "hidden": 1, "initiallyHidden": 1},
       {"kind": "AppWindow", "name": "Web", "rect": [60, 0, 70, 10]}]},
    {"name": "B", "objects": [{"kind": "HtmlView", "name": "Again", "rect": [0, 0, 10, 10]}]}],
  "masterLayer": {"objects": [{"kind": "HtmlView", "name": "Layered", "rect": [0, 50, 10, 60]}]}})j";

// This is the order the run meets them: the master layer's HtmlView, then page A's objects, then
// PluginRun from the enter script, and transition 18 on leaving A; the HtmlView on B, the second
// AppWindow and the repeated PluginRun add no line.
const std::vector<std::string> kUnbuiltNames = {"object kind HtmlView", "object kind PlugIn", "object kind AppWindow",
                                                "PluginRun", "transition 18"};

TEST(SupportRuns, WhatIsNotBuiltYetIsTracedOnceAndScanned) {
  const fs::path dir = test::ScratchFolder("support");
  const Outcome outcome = RunDocument(dir, kUnbuilt);
  EXPECT_EQ(Unsupported(outcome), kUnbuiltNames);
  ASSERT_FALSE(outcome.trace.empty());
  // Ending on page B shows NextPage still ran after the unsupported commands before it.
  EXPECT_EQ(outcome.trace.back()["ev"], "page");
  EXPECT_EQ(outcome.trace.back()["name"], "B");

  // scan reads the doc.ksd left by the run, and it lists the pages' kinds before the master
  // layer's, so PlugIn comes before HtmlView here.
  const test::ProgramRun scan = test::RunProgram(kTool, {"scan", "doc.ksd"}, dir);
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(Json::parse(scan.out)["unsupported"],
            (Json{"object kind PlugIn", "object kind AppWindow", "object kind HtmlView", "PluginRun",
                  "transition 18"}));
}

// Beside the same document without them, nothing differs: no trace line, no variable.
TEST(SupportRuns, TheAudioEngineCommandsRunWithoutAWord) {
  // Each command ends in ", " so the lambda can put "done = 1" straight after it; with an empty
  // string the source is just ["done = 1"].
  const std::string commands = R"j("AudioOpen(\"<SrcDir>\\a.mp3\")", "AudioPlay()", "AudioPause()",
      "AudioRewind(\"x\",\"0\")", "AudioStop()", "BackgroundPlay(\"b.mp3\",\"1\")", "BackgroundPause()",
      "BackgroundStop()", "WavePlay(\"a.wav\",\"0\")", "WaveStop()", "MidiPlay(\"a.mid\",\"0\")", "MidiStop()",
      "ModOpen(\"a.mod\")", "ModPlay()", "ModStop()", "PlaySound(\"a.wav\")", "StopSound()", "VolumeUp(\"10\")",
      "VolumeDown()", "FMODConfig(\"44100\")", "AudioVisualizationType(\"x\",\"2\")",
      "AudioVisualizationColor(\"x\",\"255,0,0\")", "SongListPlay(\"1\")", "SongListNext()", "SongListPrev()",
      "SongListTime()", "CDPlay()", "CDStop()", "CDPause()", "CDTrack(\"2\")", "CDForward()", "CDBackward()",
      "CDPlayPause()", "CDSkipForward()", "CDSkipBackward()", "WhichCDTrack(\"t\")", )j";
  const auto project = [](const std::string& lines) {
    return R"j({"pages": [{"name": "A", "enterScript": {"source": [)j" + lines + R"j("done = 1"]}}]})j";
  };
  const fs::path dir = test::ScratchFolder("support");
  const Outcome with = RunDocument(dir, project(commands));
  // The same folder is reused, and `with` already holds its parsed trace and vars, so overwriting
  // the files is harmless.
  const Outcome without = RunDocument(dir, project(""));
  EXPECT_EQ(with.trace, without.trace);
  EXPECT_EQ(with.vars, without.vars);
  // done is 1 only if the script ran past every audio command to its last line.
  EXPECT_EQ(Number(with, "done"), 1);
}

// The first page asks at once; answers of time 0 are there before it starts.
TEST(SupportRuns, AnAnswerAtTimeZeroReachesTheFirstEnterScriptsBox) {
  const std::string project = R"j({"settings": {"title": "Demo"}, "pages": [{"name": "A", "enterScript": {"source": [
      "MessageEx(\"Q\",\"Go on?,4,0\")", "got = CBK_MsgEx"]}}]})j";
  const fs::path dir = test::ScratchFolder("support");
  // The time-0 "no" answer is queued before page A's enter script asks, so the box returns 7 at
  // once; the run without events gets the default 6.
  EXPECT_EQ(Number(RunDocument(dir, project, "0 answer button no\n"), "got"), 7);
  EXPECT_EQ(Number(RunDocument(dir, project), "got"), 6) << "unanswered, the box takes its default";
}

TEST(SupportRuns, ASecondPlayerGivesZeroLikeEveryLaunchThatDoesNotWait) {
  const fs::path dir = test::ScratchFolder("support");
  // The preset 5 is overwritten by RunKSD's 0; the script's last line sets 5 again, and the click
  // at 100 ms launches the button's document, which brings it back to 0.
  const Outcome outcome = RunDocument(dir, R"j({"pages": [{"name": "A",
      "enterScript": {"source": ["CBK_ReturnVal = 5", "RunKSD(\"<SrcDir>\\b.ksd\",\"NEW_WINDOW,Two\")",
                                 "script = CBK_ReturnVal", "CBK_ReturnVal = 5"]},
      "objects": [{"kind": "TextBTN", "name": "Doc", "rect": [0, 0, 40, 20], "caption": "d", "clickable": 1,
                   "action": 5, "actionTarget": "c.ksd", "actionParameters": "NEW_WINDOW"}]}]})j",
                                       "100 click 10 10\n");
  EXPECT_EQ(Number(outcome, "script"), 0);
  EXPECT_EQ(Number(outcome, "CBK_ReturnVal"), 0);
  std::vector<Json> launches;
  for (const Json& line : outcome.trace)
    if (line["ev"] == "launch") launches.push_back(line);
  // One launch comes from the script's RunKSD and one from the clicked button, in that order.
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0]["mode"], 5);
  EXPECT_EQ(launches[0]["params"], "NEW_WINDOW,Two");
  EXPECT_EQ(launches[1]["target"], "c.ksd");
}

TEST(SupportRuns, TheReadmeShowsTheTableKsdtoolPrints) {
  const fs::path dir = test::ScratchFolder("support");
  const test::ProgramRun markdown = test::RunProgram(kTool, {"support", "--markdown"}, dir);
  ASSERT_EQ(markdown.status, 0) << markdown.err;
  const std::string readme = ReadTextFile(fs::path(KSX_SOURCE_DIR) / "README.md");
  // The generated table sits between these two markers in README.md.
  const std::string begin = "<!-- support table begin -->\n", end = "<!-- support table end -->";
  const size_t from = readme.find(begin), to = readme.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // The text compared starts right after the begin marker's newline and stops at the end marker:
  // with from = 100 and a 29-character begin, it is readme[129, to).
  EXPECT_EQ(readme.substr(from + begin.size(), to - from - begin.size()), markdown.out)
      << "README.md is behind the registry: cmake --build build --target support_table";

  const test::ProgramRun lines = test::RunProgram(kTool, {"support"}, dir);
  ASSERT_EQ(lines.status, 0) << lines.err;
  const std::vector<std::string> rows = Lines(lines.out);
  // Plain `support` prints one JSON line per entry of Features().
  ASSERT_EQ(rows.size(), Features().size());
  EXPECT_EQ(rows.front(), R"({"group":"kind","number":1,"name":"Text","supported":true})");
  // The last row is the same transition 18 that kUnbuilt uses and that is traced as unsupported.
  EXPECT_EQ(rows.back(), R"({"group":"transition","number":18,"name":"plug-in transition","supported":false})");
}

}  // namespace
}  // namespace ksx
