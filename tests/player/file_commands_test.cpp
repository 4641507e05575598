// Files, saved variables and the clipboard in a running player: FileExist on what
// exists and what cannot, variables that survive a restart exactly, and the clipboard
// both ways with its bounded retries.
#include <gtest/gtest.h>

#include <string>

#include "app/script_bridge.h"
#include "player/player_fixture.h"

namespace ksx {
namespace {

using test::PlayerTest;
using test::WriteFile;

class FileCommandsTest : public PlayerTest {
 protected:
  void Open() {
    Package(R"({"settings": {"pageWidth": 40, "pageHeight": 30}, "pages": [{"name": "A"}]})");
    ASSERT_TRUE(StartAndShow());
  }
  void Run(const std::string& text) { window_->context().scripts.runScriptText(text, true); }
};

TEST_F(FileCommandsTest, FileExistLooksThroughThePathMacros) {
  Open();
  WriteFile(dir_ + "/Here.TXT", std::vector<uint8_t>{'x'});
  struct Case {
    std::string command;
    double expected;
  };
  const Case cases[] = {
      {R"(FileExist("<SrcDir>\here.txt","r"))", 1},
      {R"(FileExist("<SrcDir>\gone.txt","r"))", 0},
      {R"(FileExist("<SrcDir>\)" + std::string(250, 'a') + R"(","r"))", 0},  // too long to exist
      {R"(FileExist("","r"))", 7},                                              // nothing happens
  };
  for (const Case& c : cases) {
    window_->variables().setNumber("r", 7);
    Run(c.command);
    EXPECT_EQ(Number("r"), c.expected) << c.command;
  }
}

TEST_F(FileCommandsTest, SavedVariablesSurviveARestartExactly) {
  IniProfileStore store(dir_ + "/profile.ini");
  profile = &store;
  Open();
  const std::string odd = "a=b; [x] \"q\" \\n \xE9\ttab";
  window_->variables().setText("who$", odd);
  window_->variables().setNumber("points", 42.9);
  Run("SaveVariable(\"name\",\"who$\")\r\nSaveVariable(\"score\",\"points\")\r\nSaveVariable(\"none\",\"\")");
  ASSERT_NO_FATAL_FAILURE(Open());  // a fresh player
  Run("LoadVariable(\"name\",\"n$\")\r\nLoadVariable(\"score\",\"s\")\r\nLoadVariable(\"none\",\"z\")");
  EXPECT_EQ(Text("n$"), odd);
  EXPECT_EQ(Number("s"), 42);  // stored as an integer
  EXPECT_EQ(Number("z"), 0);
}

TEST_F(FileCommandsTest, ClipboardSendsAndGets) {
  Open();
  window_->variables().setNumber("x", 2.7);
  window_->variables().setText("t$", "hello");
  Run(R"(Clipboard("send","x"))");
  EXPECT_EQ(clipboard_.text(), "2");  // numbers go as integers
  Run(R"(Clipboard(" SEND ","t$"))");
  EXPECT_EQ(clipboard_.text(), "hello");
  clipboard_.setText("abc");
  Run("Clipboard(\"get\",\"v$\")\r\nClipboard(\"get\",\"v\")");
  EXPECT_EQ(Text("v$"), "abc");
  EXPECT_EQ(Number("v"), 0);
  clipboard_.setText("3.5");
  Run(R"(Clipboard("anything","n"))");
  EXPECT_EQ(Number("n"), 3.5);
}

// A clipboard another program holds for the first `busy` attempts.
class BusyClipboard final : public Clipboard {
 public:
  explicit BusyClipboard(int busy) : busy_(busy) {}
  std::string text() override { return text_; }
  bool setText(std::string_view ansi) override {
    ++attempts;
    if (attempts <= busy_) return false;
    text_ = ansi;
    return true;
  }
  int attempts = 0;

 private:
  int busy_;
  std::string text_;
};

TEST_F(FileCommandsTest, ClipboardRetriesAFewTimesWhileTheWindowRuns) {
  struct Case {
    int busy;
    int attempts;
    std::string result;
  };
  for (const Case& c : {Case{3, 4, "5"}, Case{50, 11, ""}}) {
    BusyClipboard busy(c.busy);
    clipboard = &busy;
    Open();
    const int64_t before = clock_->nowMs();
    Run(R"(Clipboard("send","5"))");
    EXPECT_EQ(busy.attempts, c.attempts);
    EXPECT_EQ(busy.text(), c.result);
    EXPECT_GE(clock_->nowMs() - before, int64_t(c.attempts - 1) * 101);  // the window ran meanwhile
    window_.reset();
    clipboard = nullptr;
  }
}

}  // namespace
}  // namespace ksx
