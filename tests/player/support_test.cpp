// What the running player says of itself: the registry of what it supports agrees
// with the commands it handles, winver(), getmemory(), proctype() and procfreq() answer alike on every
// machine when headless, and a second player that cannot start says why.
#include <gtest/gtest.h>

#include "platform/spawn_launcher.h"
#include "player/player_fixture.h"
#include "script/command_table.h"
#include "script/support.h"

namespace ksx {
namespace {

using test::PlayerTest;

TEST_F(PlayerTest, TheRegistrySaysWhichCommandsThePlayerHandles) {
  Package(R"({"pages": [{}]})");
  ASSERT_TRUE(Start());
  for (const CommandRow& row : CommandTable::rows()) {
    EXPECT_EQ(window_->engine().commands().find(row.id) != nullptr, CommandSupported(row.id)) << row.name;
  }
}

TEST_F(PlayerTest, WindowsVersionMemoryAndProcessorAreFixedHeadless) {
  Package(R"j({"pages": [{"enterScript": {"source": ["v$ = winver()", "m$ = getmemory()", "p$ = proctype()",
                                                       "f = procfreq()"]}}]})j");
  ASSERT_TRUE(StartAndShow());
  EXPECT_EQ(Text("v$"), "5.01.2600");
  EXPECT_EQ(Text("m$"), "2048/1024");
  EXPECT_EQ(Text("p$"), "Unknown P6 family");
  EXPECT_EQ(Number("f"), 2400);
  EXPECT_EQ(trace_.lines, std::vector<std::string>{"page:name=Page 1"});
}

TEST_F(PlayerTest, ASecondPlayerThatCannotStartShowsWhyAndGivesZero) {
  // The package is no program this machine may run.
  SpawnLauncher spawner;
  launcher = &spawner;
  Package(R"({"pages": [{"objects": [
      {"kind": "TextBTN", "name": "Open", "rect": [0, 0, 50, 20], "clickable": 1, "action": 5,
       "actionTarget": "b.ksd", "actionParameters": "NEW_WINDOW"}]}]})");
  ASSERT_TRUE(StartAndShow());
  trace_.clear();
  RunText("CBK_ReturnVal = 7\r\nRunKSD(\"a.ksd\",\"NEW_WINDOW,Two\")\r\nafter = CBK_ReturnVal");
  ClickAfter(1, 10, 10);
  RunFor(10);
  const std::string denied = "message:title=player,text=The operating system denied access to the specified file.\n";
  EXPECT_EQ(trace_.lines, (std::vector<std::string>{denied + "a.ksd", denied + "b.ksd"}));
  EXPECT_EQ(Number("after"), 0);
  EXPECT_EQ(Number("CBK_ReturnVal"), 0);
}

}  // namespace
}  // namespace ksx
