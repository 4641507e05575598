/*
 * Checks run-request parsing: how an optional leading word of comma-separated options sets wait,
 * window show state, raising and a ready limit before the rest becomes the program's parameters,
 * plus the batch-file test, how a second player's argument list is built, and the text given for
 * launch error codes.
 */
#include "platform/run_request.h"

#include <gtest/gtest.h>

namespace ksx {
namespace {

TEST(RunOptions, TheOptionsWordComesBeforeTheProgramsParameters) {
  struct Case {
    const char* text;
    bool wait;
    RunShow show;
    RunRaise raise;
    int32_t limit;
    const char* parameters;
  };
  const Case cases[] = {
      {"WAIT c:\\a.txt", true, RunShow::Normal, RunRaise::None, 0, "c:\\a.txt"},
      {"-q c:\\a.txt", false, RunShow::Normal, RunRaise::None, 0, "-q c:\\a.txt"},
      {"TOPMOST(3000),MAXIMIZE", false, RunShow::Maximized, RunRaise::Topmost, 3000, ""},
      {"TOP(250),wait,hide x y", true, RunShow::Hidden, RunRaise::Top, 250, "x y"},
      {"TOPX", false, RunShow::Normal, RunRaise::Top, 0, ""},  // a prefix is enough
      {"top(5) x", false, RunShow::Normal, RunRaise::None, 0, "top(5) x"},  // ... in upper case
      {"TOPMOST(12abc) x", false, RunShow::Normal, RunRaise::Topmost, 12, "x"},
      {"TOPMOST(99999999999)", false, RunShow::Normal, RunRaise::Topmost, INT32_MAX, ""},
      {"MINIMIZE", false, RunShow::MinimizedInactive, RunRaise::None, 0, ""},
      {"MINIMIZE,WAIT", true, RunShow::Minimized, RunRaise::None, 0, ""},
      {"WAIT,bogus,HIDE", true, RunShow::Hidden, RunRaise::None, 0, ""},  // later non-options are skipped
      {"WAIT,HIDE,MAXIMIZE,MINIMIZE", true, RunShow::Maximized, RunRaise::None, 0, ""},  // three at most
      {"", false, RunShow::Normal, RunRaise::None, 0, ""},
  };
  for (const Case& c : cases) {
    const RunOptions o = ParseRunOptions(c.text);
    EXPECT_EQ(o.wait, c.wait) << c.text;
    EXPECT_EQ(o.show, c.show) << c.text;
    EXPECT_EQ(o.raise, c.raise) << c.text;
    EXPECT_EQ(o.readyLimitMs, c.limit) << c.text;
    EXPECT_EQ(o.programParameters, c.parameters) << c.text;
  }
}

TEST(RunRequest, BatchFilesSecondPlayersAndMessages) {
  EXPECT_TRUE(IsBatchFile("C:\\Setup\\INSTALL.BAT"));
  // A name must end in a dot and BAT, in any case; "bat" alone and a .bat inside the name do not
  // count.
  EXPECT_FALSE(IsBatchFile("bat"));
  EXPECT_FALSE(IsBatchFile("run.bat.exe"));

  // "--" always goes before the document, and an extra option word becomes one more argument after
  // it.
  EXPECT_EQ(PlayerArguments({}, "/d/intro.ksd", ""), (std::vector<std::string>{"--", "/d/intro.ksd"}));
  EXPECT_EQ(PlayerArguments({}, "/d/intro.ksd", "NEW_WINDOW,Two"),
            (std::vector<std::string>{"--", "/d/intro.ksd", "VEDI|SA:NEW_WINDOW,Two"}));
  // The player's own options come first; a document named like an option stays a document.
  EXPECT_EQ(PlayerArguments({"--confine"}, "--vars=x.json", "NEW_WINDOW"),
            (std::vector<std::string>{"--confine", "--", "--vars=x.json", "VEDI|SA:NEW_WINDOW"}));

  EXPECT_EQ(LaunchErrorMessage(2, "C:\\a.txt"), "The specified file was not found.\nC:\\a.txt");
  EXPECT_EQ(LaunchErrorMessage(31, "x"), "There is no application associated with the given filename extension.");
  EXPECT_EQ(LaunchErrorMessage(1156, "x"), "The DDE transaction failed.");
  EXPECT_EQ(LaunchErrorMessage(4, "x"), "");
}

}  // namespace
}  // namespace ksx
