// Commands that wait or talk to the user while the window keeps running: Pause,
// Refresh, the message boxes, and RunKSD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player_fixture.h"

namespace ksx {
namespace {

using test::Build;
using test::PlayerTest;
using test::WriteFile;

// Page A with Tick, whose main script counts and starts itself again after 100 ms, and
// a red Box that starts hidden.
constexpr const char* kTicking = R"j({"settings": {"pageWidth": 40, "pageHeight": 30, "title": "Demo"},
    "pages": [{"name": "A", "objects": [
                {"kind": "Script", "name": "Tick", "scripts": [[], {"source": ["ticks = ticks + 1", "ScriptTimer(\"Tick\",\"100\")"]}]},
                {"kind": "Rectangle", "name": "Box", "rect": [0, 0, 10, 10], "colourA": "#FF0000", "colourB": "#FF0000",
                 "hidden": 1, "initiallyHidden": 1}]},
              {"name": "B"}]})j";

constexpr const char* kDone = "message:title=Demo,text=done";

TEST_F(PlayerTest, PauseLetsTimersRunAndEndsWithAPageChange) {
  struct Case {
    const char* script;
    int64_t took;  // until the line after the pause; -1: that line never runs
    int ticks;     // when the pause ended
    const char* page;
  };
  const Case cases[] = {
      {"ScriptTimer(\"Tick\",\"100\")\r\nPause(\"550\")", 550, 5, "A"},
      {"ms = 300\r\nPause(\"ms\")", 300, 0, "A"},
      {"Pause(\"0\")", 0, 0, "A"},
      {"PageTimer(\"200\",\"B\")\r\nPause(\"1000\")", -1, 0, "B"},
  };
  for (const Case& c : cases) {
    Package(kTicking);
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
    const int64_t start = clock_->nowMs();
    RunText(std::string(c.script) + "\r\nseen = ticks\r\nMessage(\"done\",\"\")", 2000);
    const int64_t done = trace_.timeOf(kDone);
    EXPECT_EQ(done < 0 ? -1 : done - start, c.took) << c.script;
    EXPECT_EQ(Number("seen"), c.ticks) << c.script;
    EXPECT_EQ(CurrentPage(), c.page) << c.script;
  }
}

TEST_F(PlayerTest, RefreshPaintsBeforeTheScriptGoesOn) {
  struct Case {
    const char* refresh;
    uint32_t shownMeanwhile;
  };
  const Case cases[] = {{"", 0xFFFFFF}, {"Refresh(\"\")", 0xFF0000}, {"Refresh(\"forced\")", 0xFF0000}};
  for (const Case& c : cases) {
    Package(kTicking);
    ASSERT_TRUE(StartAndShow());
    // A timed box looks at the screen the moment it opens, before anything else is painted.
    uint32_t seen = 0;
    dialogs_->setWait([&](int32_t, const std::function<bool()>&) {
      seen = display_->presented().pixels[5 * 40 + 5] & 0xFFFFFF;
    });
    RunText(std::string("Show(\"Box\")\r\n") + c.refresh + "\r\nMessageEx(\"t\",\"look,0,10\")", 50);
    EXPECT_EQ(seen, c.shownMeanwhile) << c.refresh;
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u) << c.refresh;  // and at the end of the script in any case
  }
}

TEST_F(PlayerTest, MessageBoxesShowTheirTextAndMessageExTimesOut) {
  struct Case {
    const char* script;
    const char* answer;     // a button answered 1000 ms after the box opened, or none
    const char* box;        // the traced box
    int result;             // CBK_MsgEx, when MessageEx
    int64_t took;
  };
  const Case cases[] = {
      {"n = 3\r\nMessage(\"Total\",\"n\")", nullptr, "message:title=Demo,text=Total\nn : 3 ", 0, 0},
      {"x = 2.5\r\nMessage(\"Total\",\"x\")", nullptr, "message:title=Demo,text=Total\nx : 2.5", 0, 0},
      {"s$ = 'hey'\r\nMessage(\"Hi\",\"s$\")", nullptr, "message:title=Demo,text=Hi\nhey", 0, 0},
      {"MessageEx(\"Q\",\"Proceed?,4,3000\")", nullptr, "message:title=Q,text=Proceed?", -1, 3000},
      {"MessageEx(\"Q\",\"Proceed?,4,3000\")", "yes", "message:title=Q,text=Proceed?", 6, 1000},
      {"MessageEx(\"Q\",\"\"Hi, there\",4,0\")", nullptr, "message:title=Q,text=Hi, there", 6, 0},
      {"t = 4 + 256\r\nMessageEx(\"Q\",\"Sure?,t,0\")", nullptr, "message:title=Q,text=Sure?", 7, 0},  // second default
      {"t = 1\r\nwait = 500\r\nMessageEx(\"Q\",\"Go?,t,wait\")", "ok", "message:title=Q,text=Go?", -1, 500},
      {"MessageEx(\"Q\",\"Note\")", nullptr, "message:title=Q,text=Note", 1, 0},
      {"MessageEx(\"Q\",\"Again?,2,0\")", nullptr, "message:title=Q,text=Again?", 3, 0},   // Abort, Retry, Ignore
      {"MessageEx(\"Q\",\"Again?,5,0\")", nullptr, "message:title=Q,text=Again?", 4, 0},   // Retry, Cancel
      {"t = 6 + 512\r\nMessageEx(\"Q\",\"Again?,t,0\")", nullptr, "message:title=Q,text=Again?", 11, 0},
  };
  for (const Case& c : cases) {
    Package(std::string(kTicking).replace(std::string(kTicking).find(R"("objects": [)"), 12,
                                          R"("objects": [{"kind": "Text", "name": "CBK_MsgEx", "rect": [0, 0, 5, 5]},)"));
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
    const int64_t start = clock_->nowMs();
    if (c.answer) {
      loop_->scheduleCall(start + 1000, [this, answer = std::string(c.answer)] {
        dialogs_->queueAnswer(AnswerKind::Button, answer);
      });
    }
    RunText(std::string(c.script) + "\r\nMessage(\"done\",\"\")", 5000);
    ASSERT_FALSE(trace_.lines.empty()) << c.script;
    EXPECT_EQ(trace_.lines.front(), c.box) << c.script;
    EXPECT_EQ(trace_.timeOf(kDone) - start, c.took) << c.script;
    if (std::string(c.script).find("MessageEx") != std::string::npos) {
      EXPECT_EQ(Number("CBK_MsgEx"), c.result) << c.script;
      EXPECT_EQ(Find("CBK_MsgEx")->caption, std::to_string(c.result)) << c.script;
    }
  }
}

TEST_F(PlayerTest, TimersKeepRunningWhileATimedBoxIsOpen) {
  Package(kTicking);
  ASSERT_TRUE(StartAndShow());
  RunText("ScriptTimer(\"Tick\",\"100\")\r\nMessageEx(\"Q\",\"Wait,0,1050\")\r\nseen = ticks", 2000);
  EXPECT_EQ(Number("seen"), 10);
  EXPECT_EQ(Number("CBK_MsgEx"), -1);
}

TEST_F(PlayerTest, ATimedBoxClosesOnlyItselfWhenAnotherOpensMeanwhile) {
  Package(R"j({"settings": {"pageWidth": 40, "pageHeight": 30, "title": "Demo"}, "pages": [{"name": "A", "objects": [
      {"kind": "Script", "name": "Inner", "scripts": [[], {"source": [
         "MessageEx(\"Inner\",\"second,4,3000\")", "inner = CBK_MsgEx", "Message(\"inner done\",\"\")"]}]}]}]})j");
  ASSERT_TRUE(StartAndShow());
  trace_.clear();
  const int64_t start = clock_->nowMs();
  RunText("ScriptTimer(\"Inner\",\"100\")\r\nMessageEx(\"Outer\",\"first,4,1000\")\r\nMessage(\"done\",\"\")", 5000);
  // The inner box keeps its whole time though the outer one's ran out meanwhile.
  EXPECT_EQ(trace_.timeOf("message:title=Demo,text=inner done") - start, 100 + 3000);
  EXPECT_EQ(Number("inner"), -1);
  EXPECT_EQ(trace_.timeOf(kDone) - start, 100 + 3000);
  EXPECT_EQ(Number("CBK_MsgEx"), -1);
}

TEST_F(PlayerTest, RunKsdReplacesTheDocumentOrStartsAnotherPlayer) {
  WriteFile(dir_ + "/Other.ksd", Build(R"({"pages": [{"name": "First"}, {"name": "Second"}]})"));
  struct Case {
    const char* command;
    std::vector<std::string> trace;  // after the start
    int after;                       // the line after RunKSD ran
    double returned;                 // CBK_ReturnVal
  };
  const Case cases[] = {
      {"RunKSD(\"<SrcDir>\\other.ksd\",\"\")", {"page:name=First"}, 0, 0},
      {"RunKSD(\"<SrcDir>\\other.ksd\",\"second\")", {"page:name=Second"}, 0, 0},
      {"RunKSD(\"<SrcDir>\\missing.ksd\",\"\")", {}, 0, 0},
      {"RunKSD(\"\",\"x\")", {}, 0, 0},
      {"RunKSD(\"x.ksd\",\"NEW_WINDOW,Intro\")", {"launch:mode=5,target=x.ksd,params=NEW_WINDOW,Intro"}, 1, 0},
      {"RunKSD(\"x.ksd\",\"NEW_WINDOWS\")", {}, 0, 0},  // not the parameter: the document is opened here
  };
  for (const Case& c : cases) {
    Package(kTicking);
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
    RunText(std::string("kept = 7\r\n") + c.command + "\r\nafter = 1", 300);
    EXPECT_EQ(trace_.lines, c.trace) << c.command;
    EXPECT_EQ(Number("after"), c.after) << c.command;
    EXPECT_EQ(Number("CBK_ReturnVal"), c.returned) << c.command;
    EXPECT_EQ(Number("kept"), 7) << c.command;  // variables outlive the document
    RunText("ran = 1");  // scripts run again once the new document started
    EXPECT_EQ(Number("ran"), 1) << c.command;
  }
}

}  // namespace
}  // namespace ksx
