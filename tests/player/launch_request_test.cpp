// A click that runs a program hands the launcher what its options word asks for.
#include "player_fixture.h"

namespace ksx::test {
namespace {

class LaunchRequestTest : public PlayerTest {};

// The leading comma-separated words set how the program is shown and raised, the ready limit and
// the wait; the words after the first space become arguments, a double-quoted pair staying one
// argument, and a first word with no option in it, as in plain words, is an argument too.
TEST_F(LaunchRequestTest, TheOptionsWordReachesTheLauncher) {
  struct Case {
    const char* parameters;
    RunShow show;
    RunRaise raise;
    int32_t readyLimitMs;
    bool wait;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"TOPMOST(3000),MAXIMIZE", RunShow::Maximized, RunRaise::Topmost, 3000, false, {}},
      {"WAIT,HIDE -v \"a b\"", RunShow::Hidden, RunRaise::None, 0, true, {"-v", "a b"}},
      {"TOP,MINIMIZE x", RunShow::MinimizedInactive, RunRaise::Top, 0, false, {"x"}},
      {"WAIT,MINIMIZE", RunShow::Minimized, RunRaise::None, 0, true, {}},
      {"plain words", RunShow::Normal, RunRaise::None, 0, false, {"plain", "words"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    std::string parameters = c.parameters;
    // Each double quote gains a backslash so the text stays a valid JSON string; the step of 2
    // moves past the inserted backslash and the quote, so -v "a b" becomes -v \"a b\".
    for (size_t at = 0; (at = parameters.find('"', at)) != std::string::npos; at += 2) parameters.insert(at, "\\");
    // One clickable button with action 1 covers (0, 0)..(50, 50), so the click at (10, 10) reaches
    // it.
    Package(R"({"settings": {"pageWidth": 100, "pageHeight": 100}, "pages": [{"name": "One", "objects": [
      {"kind": "TextBTN", "name": "Run", "rect": [0, 0, 50, 50], "clickable": 1, "action": 1,
       "actionTarget": "/usr/bin/true", "actionParameters": ")" + parameters + R"("}]}]})");
    ASSERT_TRUE(StartAndShow());
    ClickAfter(1, 10, 10);
    RunFor(10);
    // The launcher keeps the request made by the click, and the checks compare it field by field
    // with the case.
    const LaunchRequest& r = launcher_->lastRequest();
    EXPECT_EQ(r.mode, LaunchMode::Program);
    EXPECT_EQ(r.show, c.show);
    EXPECT_EQ(r.raise, c.raise);
    EXPECT_EQ(r.readyLimitMs, c.readyLimitMs);
    EXPECT_EQ(r.wait, c.wait);
    EXPECT_EQ(r.arguments, c.arguments);
  }
}

}  // namespace
}  // namespace ksx::test
