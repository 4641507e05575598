/*
 * Tests SpawnLauncher by launching small shell scripts that record their arguments and working
 * folder into files, then checking those files, the exit codes and the error codes. The tests
 * cover: waited programs and their exit codes, arguments passed without a shell, unwaited programs
 * and players, whileWaiting ending a wait, and the opener for files, folders and other targets. A
 * FakeArranger stands in for window handling and counts how often the launcher looks for the
 * started program's window. WaitForFile bridges the gap for unwaited launches, whose output
 * appears after launch returns.
 */
#include "platform/spawn_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "lingering_program.h"
#include "platform_test_support.h"

namespace ksx {
namespace {

using test::LingeringProgram;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

// A program that writes its working folder and its arguments (NUL-separated) next
// to the file named by its first argument, and exits with 7.
std::string MakeArgvWriter(const ScratchFolder& dir) {
  // The script takes the output path as its first argument and shifts it off, so only the
  // remaining arguments are recorded. Writing to .tmp and then renaming makes the output file
  // appear complete, so WaitForFile never sees a half-written file.
  std::string path = dir.file("argv-writer");
  WriteFile(path,
            "#!/bin/sh\n"
            "out=\"$1\"; shift\n"
            "pwd > \"$out.cwd\"\n"
            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
            "mv \"$out.tmp\" \"$out\"\n"
            "exit 7\n");
  // Without the execute bit the launch would fail the way the not-executable case below expects.
  chmod(path.c_str(), 0755);
  return path;
}

// An opener that records its arguments the same way and exits with `code`.
std::string MakeOpener(const ScratchFolder& dir, const std::string& out, int code) {
  // Putting the exit code in the name lets openers with different codes sit side by side in one
  // folder.
  std::string path = dir.file("opener" + std::to_string(code));
  WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + out + "\"\nexit " +
                      std::to_string(code) + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

// Each part must end in a NUL, and any text after the last NUL is dropped. For example, "a\0\0b\0"
// gives {"a", "", "b"}, so an empty argument comes back as an empty string, and an empty file
// gives no parts.
std::vector<std::string> SplitNul(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\0') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Far beyond any wait these tests make: a limit for "did not hang", not for timing.
constexpr std::chrono::seconds kDidNotHang{20};

// Checks up to 300 times, 10 ms apart, which is about 3 s. The final check also counts a file that
// appeared during the last sleep.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 300 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::filesystem::exists(path);
}

// Builds a Program-mode request, waited for unless told otherwise.
LaunchRequest Program(std::string path, std::vector<std::string> args = {}, bool wait = true) {
  LaunchRequest r;
  r.mode = LaunchMode::Program;
  r.path = std::move(path);
  r.arguments = std::move(args);
  r.wait = wait;
  return r;
}

// Every case that starts is also waited to its end, so started and finished are expected to match.
TEST(SpawnLauncher, WaitedProgramsGiveTheirExitCodeAndFailuresTheirCode) {
  ScratchFolder dir;
  WriteFile(dir.file("not-executable"), "#!/bin/sh\nexit 0\n");
  chmod(dir.file("not-executable").c_str(), 0644);
  struct Case {
    std::string path;
    bool started;
    uint32_t exitCode;
    int32_t errorCode;
  };
  // A folder counts as access denied, while an empty path counts as file not found.
  const std::vector<Case> cases = {
      {"/bin/true", true, 0, 0},
      {"/bin/false", true, 1, 0},
      {"true", true, 0, 0},  // a bare name is looked up in PATH
      {dir.file("missing"), false, 0, kLaunchFileNotFound},
      {dir.file("not-executable"), false, 0, kLaunchAccessDenied},
      {dir.path(), false, 0, kLaunchAccessDenied},
      {"", false, 0, kLaunchFileNotFound},
  };
  SpawnLauncher launcher;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LaunchResult r = launcher.launch(Program(c.path));
    EXPECT_EQ(r.started, c.started);
    EXPECT_EQ(r.finished, c.started);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.errorCode, c.errorCode);
    // The empty path is the one failure not required to carry error text.
    if (!c.started && !c.path.empty()) {
      EXPECT_FALSE(r.errorText.empty());
    }
  }
}

TEST(SpawnLauncher, ArgumentsArriveWholeWithoutAShell) {
  ScratchFolder dir;
  std::string writer = MakeArgvWriter(dir);
  std::filesystem::create_directory(dir.file("work"));
  // Each of these must arrive as one argv entry, byte for byte: an empty string, shell syntax,
  // quotes, a newline and non-ASCII bytes.
  const std::vector<std::string> args = {"a b", "", "$(touch pwned)", "quote\"s 'x'", "semi;colon|pipe", "*",
                                         "new\nline", "caf\xC3\xA9"};
  // The output path comes first and the script shifts it off, so the recorded arguments should
  // equal args alone.
  std::vector<std::string> argv = {dir.file("out")};
  argv.insert(argv.end(), args.begin(), args.end());
  LaunchRequest request = Program(writer, argv);
  request.workingFolder = dir.file("work");
  int polls = 0;
  // Returning false on the 1000th poll ends the wait, so a stuck program cannot hold the test
  // forever.
  request.whileWaiting = [&] { return ++polls < 1000; };

  LaunchResult r = SpawnLauncher().launch(request);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 7u);
  EXPECT_EQ(SplitNul(ReadFile(dir.file("out"))), args);
  EXPECT_EQ(ReadFile(dir.file("out.cwd")), dir.file("work") + "\n");
  // A shell would have run the command substitution and created this file in the working folder.
  EXPECT_FALSE(std::filesystem::exists(dir.file("work/pwned")));
}

TEST(SpawnLauncher, UnwaitedProgramsAndPlayersRunOnTheirOwn) {
  ScratchFolder dir;
  std::string writer = MakeArgvWriter(dir);
  SpawnLauncher launcher;
  // With wait false, launch returns once the program has started, so it is not yet finished.
  LaunchResult program = launcher.launch(Program(writer, {dir.file("p"), "x"}, false));
  EXPECT_TRUE(program.started);
  EXPECT_FALSE(program.finished);

  LaunchRequest player = Program(writer, {dir.file("q"), "/docs/a.ksd", "VEDI|SA:Intro"});
  player.mode = LaunchMode::Player;  // never waited for
  LaunchResult second = launcher.launch(player);
  EXPECT_TRUE(second.started);
  EXPECT_FALSE(second.finished);

  // Unwaited programs write their files after launch returns, so the test waits for both files
  // before reading them.
  ASSERT_TRUE(WaitForFile(dir.file("p")));
  ASSERT_TRUE(WaitForFile(dir.file("q")));
  EXPECT_EQ(SplitNul(ReadFile(dir.file("q"))), (std::vector<std::string>{"/docs/a.ksd", "VEDI|SA:Intro"}));
}

TEST(SpawnLauncher, WaitStopsWhenTheLoopSaysSo) {
  ScratchFolder dir;
  LingeringProgram lingering(dir.path());
  int polls = 0;
  LaunchRequest request = Program(lingering.path());
  // Returns false on the second call, and the lingering program never ends by itself, so only this
  // answer can end the wait. A count of exactly 2 shows the launcher stopped asking once told.
  request.whileWaiting = [&] { return ++polls < 2; };
  auto start = std::chrono::steady_clock::now();
  LaunchResult r = SpawnLauncher().launch(request);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.finished);
  EXPECT_EQ(polls, 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kDidNotHang);
}

TEST(SpawnLauncher, OpenerGetsTheTargetAsOneArgument) {
  ScratchFolder dir;
  std::filesystem::create_directory(dir.file("a folder"));
  WriteFile(dir.file("a folder/my file.txt"), "x");
  std::string out = dir.file("opened");
  // Every launch in this test uses this opener script in place of the system's opener.
  SpawnLauncher launcher(MakeOpener(dir, out, 0));
  struct Case {
    LaunchMode mode;
    std::string target;
    std::string passed;
  };
  const std::vector<Case> cases = {
      {LaunchMode::Open, dir.file("a folder/my file.txt"), dir.file("a folder/my file.txt")},
      {LaunchMode::OpenOther, "https://example.org/a b?x=1&y=$(id)", "https://example.org/a b?x=1&y=$(id)"},
      {LaunchMode::Folder, dir.file("a folder"), dir.file("a folder")},
      {LaunchMode::Open, "-rf.txt", "./-rf.txt"},  // never read as an option
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Clearing the output file first means each case reads only its own opener run.
    std::filesystem::remove(out);
    LaunchRequest request;
    request.mode = c.mode;
    request.path = c.target;
    LaunchResult r = launcher.launch(request);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(SplitNul(ReadFile(out)), std::vector<std::string>{c.passed});
  }
}

// Where openerRan is false, the launcher rejects the target before running the opener: a missing
// file, a missing folder, a file given as a folder, or an empty path. Opener exit code 3 maps to
// no association and exit code 2 to file not found, and an opener that does not exist also gives
// no association.
TEST(SpawnLauncher, OpenFailuresGiveTheirCodes) {
  ScratchFolder dir;
  std::string out = dir.file("opened");
  WriteFile(dir.file("doc.txt"), "x");
  struct Case {
    std::string opener;
    LaunchMode mode;
    std::string target;
    int32_t errorCode;
    bool openerRan;
  };
  const std::vector<Case> cases = {
      {MakeOpener(dir, out, 0), LaunchMode::Open, dir.file("missing.txt"), kLaunchFileNotFound, false},
      {MakeOpener(dir, out, 0), LaunchMode::Folder, dir.file("missing"), kLaunchPathNotFound, false},
      {MakeOpener(dir, out, 0), LaunchMode::Folder, dir.file("doc.txt"), kLaunchPathNotFound, false},
      {MakeOpener(dir, out, 0), LaunchMode::Open, "", kLaunchFileNotFound, false},
      {MakeOpener(dir, out, 3), LaunchMode::Open, dir.file("doc.txt"), kLaunchNoAssociation, true},
      {MakeOpener(dir, out, 2), LaunchMode::Open, "https://example.org/", kLaunchFileNotFound, true},
      {dir.file("no-such-opener"), LaunchMode::Open, dir.file("doc.txt"), kLaunchNoAssociation, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " via " + c.opener);
    std::filesystem::remove(out);
    LaunchRequest request;
    request.mode = c.mode;
    request.path = c.target;
    LaunchResult r = SpawnLauncher(c.opener).launch(request);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.errorCode, c.errorCode);
    EXPECT_EQ(std::filesystem::exists(out), c.openerRan);
  }
}

// Finds the window on the `foundOn`-th look (never when 0) and records every look.
class FakeArranger final : public WindowArranger {
 public:
  explicit FakeArranger(int foundOn = 0) : foundOn_(foundOn) {}
  // Records every look, then reports the window found from the foundOn-th look onward. For
  // example, with foundOn 3 the answers are false, false, true.
  bool arrange(pid_t pid, RunShow show, RunRaise raise) override {
    looks.push_back({pid, show, raise});
    return foundOn_ > 0 && int(looks.size()) >= foundOn_;
  }
  struct Look {
    pid_t pid;
    RunShow show;
    RunRaise raise;
  };
  std::vector<Look> looks;

 private:
  int foundOn_;
};

// Program mode with Normal show and no raise has nothing to arrange, so it makes no looks, and
// Player mode makes none either. Every other case stops looking at the third look, when the fake
// arranger first reports the window found.
TEST(SpawnLauncher, TheArrangerShowsAndRaisesTheStartedProgramsWindow) {
  ScratchFolder dir;
  // Writes its own process id, then lives on like a program with a window.
  LingeringProgram program(dir.path());
  struct Case {
    LaunchMode mode;
    RunShow show;
    RunRaise raise;
    size_t looks;  // the window is there on the third look
  };
  const Case cases[] = {
      {LaunchMode::Program, RunShow::Normal, RunRaise::None, 0},  // nothing to do: no wait
      {LaunchMode::Program, RunShow::Hidden, RunRaise::None, 3},
      {LaunchMode::Program, RunShow::Normal, RunRaise::Top, 3},
      {LaunchMode::Program, RunShow::Maximized, RunRaise::Topmost, 3},
      {LaunchMode::Program, RunShow::MinimizedInactive, RunRaise::Top, 3},
      {LaunchMode::Player, RunShow::Normal, RunRaise::Topmost, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own pid file, so WaitForFile cannot be satisfied by an earlier case.
    const std::string out = dir.file("pid" + std::to_string(n++));
    SCOPED_TRACE(out);
    FakeArranger arranger(3);
    SpawnLauncher launcher(&arranger);
    LaunchRequest request = Program(program.path(), {out}, false);
    request.mode = c.mode;
    request.show = c.show;
    request.raise = c.raise;
    EXPECT_TRUE(launcher.launch(request).started);
    // Looks are counted right after launch returns, so any looking has already happened inside
    // launch.
    ASSERT_EQ(arranger.looks.size(), c.looks);
    ASSERT_TRUE(WaitForFile(out));
    for (const FakeArranger::Look& look : arranger.looks) {
      // Every look must target the started process itself, whose pid the program wrote to the
      // file.
      EXPECT_EQ(std::to_string(look.pid) + "\n", ReadFile(out));
      EXPECT_EQ(look.show, c.show);
      EXPECT_EQ(look.raise, c.raise);
    }
  }
}

TEST(SpawnLauncher, TheWaitForTheWindowIsBounded) {
  ScratchFolder dir;
  LingeringProgram lingering(dir.path());  // never shows a window
  struct Case {
    const char* what;
    bool arranger;
    int32_t limitMs;
    int askedUntilStop;  // whileWaiting says stop on this call (never when 0)
    int minMs;           // the wait lasts at least this long
    int minAsked, maxAsked;
  };
  // With a 300 ms limit and a window that never appears, the wait lasts at least 300 ms and asks
  // whileWaiting 2 to 100 times. With the loop saying stop on its first call, whileWaiting is
  // asked once, yet the wait still lasts at least 100 ms. With no arranger there is no wait and no
  // asking.
  const Case cases[] = {
      {"the limit", true, 300, 0, 300, 2, 100},
      {"the loop says stop", true, 0, 1, 100, 1, 1},
      {"no arranger", false, 300, 0, 0, 0, 0},  // nothing to wait for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeArranger arranger;
    SpawnLauncher launcher(c.arranger ? &arranger : nullptr);
    LaunchRequest request = Program(lingering.path(), {}, false);
    request.raise = RunRaise::Top;
    request.readyLimitMs = c.limitMs;
    int asked = 0;
    // Returns false on the askedUntilStop-th call; when askedUntilStop is 0 it never returns
    // false, because asked is already 1 on the first call.
    request.whileWaiting = [&] { return ++asked != c.askedUntilStop; };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(launcher.launch(request).started);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(c.minMs));
    EXPECT_LT(took, kDidNotHang);
    EXPECT_GE(asked, c.minAsked);
    EXPECT_LE(asked, c.maxAsked);
  }
}

// The program is waited for by default and exits with 3 after 0.2 s, while the arranger never
// finds a window. Its end must stop the window wait and still yield the exit code, and at least
// two looks show the launcher kept looking meanwhile.
TEST(SpawnLauncher, AProgramThatEndsBeforeShowingAWindowStillGivesItsExitCode) {
  FakeArranger arranger;  // no window ever
  SpawnLauncher launcher(&arranger);
  LaunchRequest request = Program("/bin/sh", {"-c", "sleep 0.2; exit 3"});
  request.raise = RunRaise::Topmost;  // and no limit: the program's end stops the wait
  const auto start = std::chrono::steady_clock::now();
  LaunchResult r = launcher.launch(request);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kDidNotHang);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 3u);
  EXPECT_GE(arranger.looks.size(), 2u);
}

}  // namespace
}  // namespace ksx
