#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ksx {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, Table) {
  struct Case {
    std::string text;
    Args args;
  };
  const Case cases[] = {
      {R"(a "b c" d""e)", {"a", "b c", "d\"e"}},
      {"", {}},
      {" \t  ", {}},
      {"  a\t\tb  ", {"a", "b"}},
      {"a\tb", {"a", "b"}},
      {"\"x\ty\"", {"x\ty"}},           // a quoted tab is kept
      {"ab\"c d\"ef g", {"abc def", "g"}},  // quotes inside a word
      {"\"\"", {"\""}},                 // two quotes are one literal quote
      {"\"a\"\"b\"", {"a\"b"}},         // also inside quotes
      {"\"\"\"a b\"", {"\"a b"}},       // literal quote, then quoting starts
      {"a \"b c", {"a", "b c"}},        // unterminated quote runs to the end
      {"a \"", {"a"}},                  // nothing after an opening quote: no argument
      {"\" \"", {" "}},
      {"a\nb c", {"a\nb", "c"}},        // only spaces and tabs separate
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

TEST(SplitCommandLine, LongAndManyArgumentsAreKeptWhole) {
  const std::string longArg(5000, 'x');
  std::string text = "\"" + longArg + " y\"";
  Args expected{longArg + " y"};
  for (int i = 0; i < 40; ++i) {
    text += " a" + std::to_string(i);
    expected.push_back("a" + std::to_string(i));
  }
  EXPECT_EQ(SplitCommandLine(text), expected);
}

TEST(JoinCommandLine, RoundTripsAwkwardArguments) {
  const Args sets[] = {
      {"plain", "two words", "tab\there"},
      {"\""},
      {"\"\""},
      {"\" \""},
      {" \"", "\" ", "\"a\"", "a\"\"b"},
      {"C:\\Program Files\\doc.ksd", "VEDI|SA:NEW_WINDOW,Page One"},
      {"\"\"\" x \"\"\"", "  ", "\t"},
      {"ends with backslash\\", "\\\"", "new\nline"},
      {std::string(3000, 'q') + " " + std::string(3000, '"')},
  };
  for (const Args& args : sets) {
    const std::string text = JoinCommandLine(args);
    EXPECT_EQ(SplitCommandLine(text), args) << text;
  }
}

TEST(JoinCommandLine, LeavesOutEmptyArgumentsAndQuotesOnlyWhereNeeded) {
  EXPECT_EQ(JoinCommandLine({"a", "", "b"}), "a b");
  EXPECT_EQ(JoinCommandLine({}), "");
  EXPECT_EQ(JoinCommandLine({"/tmp/doc.ksd", "x y"}), "/tmp/doc.ksd \"x y\"");
}

TEST(ParseNewWindow, Table) {
  struct Case {
    Args in;
    bool newWindow;
    std::string startPage;
    Args args;
  };
  const Case cases[] = {
      {{"doc.ksd", "VEDI|SA:NEW_WINDOW"}, true, "", {"doc.ksd"}},
      {{"doc.ksd", "VEDI|SA:NEW_WINDOW,Page Two", "more"}, true, "Page Two", {"doc.ksd"}},
      {{"doc.ksd", "VEDI|SA:NEW_WINDOW,  \tSpaced"}, true, "Spaced", {"doc.ksd"}},
      {{"doc.ksd", "VEDI|SA:new_Window,p"}, true, "p", {"doc.ksd"}},  // the word ignores case
      {{"doc.ksd", "VEDI|SA:NEW_WINDOW,"}, true, "", {"doc.ksd"}},
      // Any other character after the prefix only selects a start page.
      {{"doc.ksd", "VEDI|SA:xIntro"}, false, "Intro", {"doc.ksd"}},
      {{"doc.ksd", "VEDI|SA:, Intro"}, false, "Intro", {"doc.ksd"}},
      // "NEW_WINDOW" followed by neither the end nor a comma is a page name from
      // the 10th character on.
      {{"doc.ksd", "VEDI|SA:NEW_WINDOWS"}, false, "EW_WINDOWS", {"doc.ksd"}},
      {{"doc.ksd", "VEDI|SA:NEW_WIN"}, false, "EW_WIN", {"doc.ksd"}},  // too short
      {{"doc.ksd", "VEDI|SA:"}, false, "", {"doc.ksd"}},
      {{"doc.ksd", "VEDI|SA:x"}, false, "", {"doc.ksd"}},
      // Without the exact prefix nothing is taken and all arguments stay.
      {{"doc.ksd", "vedi|sa:NEW_WINDOW", "z"}, false, "", {"doc.ksd", "vedi|sa:NEW_WINDOW", "z"}},
      {{"doc.ksd", "VEDI|SA"}, false, "", {"doc.ksd", "VEDI|SA"}},
      {{"VEDI|SA:NEW_WINDOW"}, false, "", {"VEDI|SA:NEW_WINDOW"}},  // first argument is the document
      {{}, false, "", {}},
      // The document path is passed on whole, even holding a double quote.
      {{"my \"doc\".ksd", "VEDI|SA:NEW_WINDOW"}, true, "", {"my \"doc\".ksd"}},
  };
  for (const Case& c : cases) {
    const StartParameter p = ParseNewWindow(c.in);
    const std::string label = c.in.size() > 1 ? c.in[1] : "(none)";
    EXPECT_EQ(p.newWindowMode, c.newWindow) << label;
    EXPECT_EQ(p.startPage, c.startPage) << label;
    EXPECT_EQ(p.args, c.args) << label;
  }
}

TEST(ParseNewWindow, FromARawCommandLine) {
  const StartParameter p =
      ParseNewWindow(SplitCommandLine(R"("/home/u/My Docs/a.ksd" "VEDI|SA:NEW_WINDOW,Second Page")"));
  EXPECT_TRUE(p.newWindowMode);
  EXPECT_EQ(p.startPage, "Second Page");
  EXPECT_EQ(p.args, Args{"/home/u/My Docs/a.ksd"});
}

TEST(PublishedArguments, CountThenArguments) {
  using Vars = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(PublishedArguments({}), (Vars{{"CmdLineParam$[0]", "0"}}));
  Args many;
  for (int i = 0; i < 20; ++i) many.push_back("v" + std::to_string(i));
  const Vars vars = PublishedArguments(many);
  ASSERT_EQ(vars.size(), 21u);
  EXPECT_EQ(vars[0], (std::pair<std::string, std::string>{"CmdLineParam$[0]", "20"}));
  EXPECT_EQ(vars[1], (std::pair<std::string, std::string>{"CmdLineParam$[1]", "v0"}));
  EXPECT_EQ(vars[20], (std::pair<std::string, std::string>{"CmdLineParam$[20]", "v19"}));
}

}  // namespace
}  // namespace ksx
