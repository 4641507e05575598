// Scripts run in a one-frame movie; their results read back as the host reads variables.
#include "swf_test_support.h"

namespace ksx::swf {
namespace {

using test::Code;

// One table row: the movie version the script is written for, the script as assembler text for
// Code, and the variable whose text the host reads back afterwards.
struct ScriptCase {
  const char* name;
  int version;
  const char* code;
  const char* variable;
  const char* expected;
};

// Push leaves its last operand on top, so subtract takes 3 from 7 and multiplying by 4 gives 16.
// Calls pop the name, then the object for methods, then the count, then the arguments first to
// last: pow(2, 10) is 1024 and substr(1, 2) of "Hello" is "el". initArray pops its count and then
// its elements in the same order, so 3 1 2 3 builds [2, 1, 3]. Setting element 5 makes the length
// 6, so a[1] + length is 7, and the "y" stored under "1.5" joins on as text.
const ScriptCase kScripts[] = {
    {"arithmetic", 7, "push 'r' 7 3\nsubtract\npush 4\nmultiply\nsetVariable", "r", "16"},
    {"fractions are written with 15 digits", 7, "push 'r' 0.1 0.2\nadd2\nsetVariable", "r", "0.3"},
    {"add2 joins when either side is text", 7, "push 'r' 'a' 1\nadd2\nsetVariable", "r", "a1"},
    {"version 4 equality gives 1 or 0", 4, "push 'r' 2 2\nequals\nsetVariable", "r", "1"},
    {"version 4 text in sums counts its leading number", 4, "push 'r' '12abc' 1\nadd\nsetVariable", "r", "13"},
    {"undefined reads empty before 7", 6, "push 'r' 'nothing'\ngetVariable\npush 'x'\nadd2\nsetVariable", "r", "x"},
    {"undefined reads as a word from 7", 7, "push 'r' 'nothing'\ngetVariable\npush 'x'\nadd2\nsetVariable", "r",
     "undefinedx"},
    {"names ignore case before 7", 6, "push 'Score' 5\nsetVariable\npush 'r' 'SCORE'\ngetVariable\nsetVariable", "r", "5"},
    {"names keep case from 7", 7, "push 'Score' 5\nsetVariable\npush 'r' 'SCORE'\ngetVariable\nsetVariable", "r", ""},
    {"counted loop with jumps",
     7,
     "push 'i' 0\nsetVariable\npush 's' 0\nsetVariable\n"
     "loop:\npush 'i'\ngetVariable\npush 10\nless2\nnot\nif done\n"
     "push 's' 's'\ngetVariable\npush 'i'\ngetVariable\nadd2\nsetVariable\n"
     "push 'i' 'i'\ngetVariable\nincrement\nsetVariable\njump loop\ndone:",
     "s", "45"},
    {"function with arguments",
     7, "function twice n\npush 'n'\ngetVariable\npush 2\nmultiply\nreturn\nend\npush 'r' 21 1 'twice'\ncallFunction\nsetVariable",
     "r", "42"},
    {"function2 with registers",
     7, "function2 add3 3 0 a:1 b:2\npush r:1 r:2\nadd2\npush 3\nadd2\nreturn\nend\npush 'r' 4 5 2 'add3'\ncallFunction\nsetVariable",
     "r", "12"},
    {"recursion",
     7,
     "function fact n\npush 'n'\ngetVariable\npush 1\ngreater\nif more\npush 1\nreturn\nmore:\n"
     "push 'n'\ngetVariable\npush 'n'\ngetVariable\ndecrement\npush 1 'fact'\ncallFunction\nmultiply\nreturn\nend\n"
     "push 'r' 6 1 'fact'\ncallFunction\nsetVariable",
     "r", "720"},
    {"objects and their prototype chain",
     7,
     "function Animal\nend\npush 'Animal'\ngetVariable\npush 'prototype'\ngetMember\npush 'legs' 4\nsetMember\n"
     "push 'a' 0 'Animal'\nnewObject\nsetVariable\npush 'r' 'a'\ngetVariable\npush 'legs'\ngetMember\nsetVariable",
     "r", "4"},
    {"array methods",
     7,
     "push 3 1 2 3\ninitArray\npush 'a'\nstackSwap\nsetVariable\npush 9 1 'a'\ngetVariable\npush 'push'\ncallMethod\npop\n"
     "push 'r' '-' 1 'a'\ngetVariable\npush 'join'\ncallMethod\nsetVariable",
     "r", "2-1-3-9"},
    {"arrays by index: whole numbers are elements, fractions are names",
     7,
     "push 3 1 2 3\ninitArray\npush 'a'\nstackSwap\nsetVariable\n"
     "push 'a'\ngetVariable\npush 5 'x'\nsetMember\npush 'a'\ngetVariable\npush 1.5 'y'\nsetMember\n"
     "push 'r' 'a'\ngetVariable\npush 1\ngetMember\npush 'a'\ngetVariable\npush 'length'\ngetMember\nadd2\n"
     "push 'a'\ngetVariable\npush '1.5'\ngetMember\nadd2\nsetVariable",
     "r", "7y"},
    {"string methods",
     7, "push 'r' 2 1 2 'Hello'\npush 'substr'\ncallMethod\nsetVariable", "r", "el"},
    {"Math", 7, "push 'r' 10 2 2 'Math'\ngetVariable\npush 'pow'\ncallMethod\nsetVariable", "r", "1024"},
    {"typeof", 7, "push 'r' 'x'\ntypeOf\nsetVariable", "r", "string"},
    {"with finds members first",
     7, "push 'k' 5 1\ninitObject\nwith\npush 'r' 'k'\ngetVariable\nsetVariable\nend", "r", "5"},
    {"try catches what is thrown",
     7, "try e\npush 'boom'\nthrow\ncatch\npush 'r' 'e'\ngetVariable\nsetVariable\nend", "r", "boom"},
    {"date fields", 7,
     "push 1000000000000 1 'Date'\nnewObject\npush 'd'\nstackSwap\nsetVariable\n"
     "push 'r' 0 'd'\ngetVariable\npush 'getUTCFullYear'\ncallMethod\nsetVariable",
     "r", "2001"},
    {"a date past the range of times has no fields", 7,
     "push 1e300 1 'Date'\nnewObject\npush 'd'\nstackSwap\nsetVariable\n"
     "push 'r' 0 'd'\ngetVariable\npush 'getUTCFullYear'\ncallMethod\nsetVariable",
     "r", "NaN"},
    {"bit operations", 7, "push 'r' 12 10\nbitXor\npush 1\nbitLShift\nsetVariable", "r", "12"},
};

class Scripts : public ::testing::TestWithParam<ScriptCase> {};

// Builds a one-frame 100 × 100 movie at 12 frames a second on white at the row's version. Play has
// already run that frame's script when it returns, so no time has to pass before the read.
TEST_P(Scripts, LeaveTheirResultInAVariable) {
  const ScriptCase& c = GetParam();
  SwfWriter w(c.version, 100, 100, 12, {255, 255, 255, 255});
  w.timeline().actions(Code(c.code)).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  // The host's read gives an empty string when the variable holds undefined, as in the
  // names-keep-case row, even at version 7 where a script's own add2 spells the word out.
  EXPECT_EQ(player->getVariable(c.variable), c.expected);
  // The streamed message is only built when the expectation fails, so front() is reached only when
  // the list is not empty.
  EXPECT_TRUE(r.unsupported.empty()) << r.unsupported.front();
}

// Test names may hold only letters, digits and underscores, so every other character of the row
// name becomes '_'; the cast keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Table, Scripts, ::testing::ValuesIn(kScripts),
                         [](const auto& info) {
                           std::string n;
                           for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// An address starting with FSCommand: reaches the host's command list as the text after the prefix
// plus the second operand; any other address is recorded as a URL with its target.
TEST(Scripts, FscommandReachesTheHostAndOtherAddressesGoToGetUrl) {
  SwfWriter w(7, 100, 100, 12, {255, 255, 255, 255});
  w.timeline().actions(Code("getUrl 'FSCommand:ksx' 'Show \"Logo\"'\ngetUrl 'http://example.invalid/' '_blank'")).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  ASSERT_EQ(r.fsCommands.size(), 1u);
  EXPECT_EQ(r.fsCommands[0].first, "ksx");
  EXPECT_EQ(r.fsCommands[0].second, "Show \"Logo\"");
  ASSERT_EQ(r.urls.size(), 1u);
  EXPECT_EQ(r.urls[0].second, "_blank");
}

TEST(Scripts, TheHostSetsVariablesByPathAndScriptsSeeThem) {
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  TimelineWriter inner;
  inner.showFrame();
  const uint16_t clip = w.defineSprite(inner);
  w.timeline().place(clip, 1, {}, "box").showFrame();
  // This script runs only in the second frame, after the host's writes below, so it reads the text
  // "41" rather than an unset value.
  w.timeline().actions(Code("push 'r' '/box:v'\ngetVariable\npush 1\nadd2\nsetVariable")).showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  // A dotted path from _root and the slash-colon path name the same variable on the clip placed as
  // box.
  player->setVariable("_root.box.v", "41");
  EXPECT_EQ(player->getVariable("/box:v"), "41");
  player->setVariable("/box/w", "7");  // a slash path alone: its last part on the clip before it
  EXPECT_EQ(player->getVariable("box.w"), "7");
  // The clock is in milliseconds from the start: one frame time at 12 frames a second brings the
  // second frame's script to run.
  player->advanceTo(1000.0 / 12);
  EXPECT_EQ(player->getVariable("r"), "411");  // the host's value is text: + joins
}

TEST(Scripts, AScriptThatNeverEndsIsStoppedAndTheMovieGoesOn) {
  // Each script loops without end and trips a different limit: a bare jump runs too long, eight
  // pushes per pass fill the stack, and joining "v" with a rising counter makes the names v0, v1
  // and so on until there are too many.
  const std::pair<const char*, const char*> kEndless[] = {
      {"top:\njump top", "script stopped: it ran too long"},
      {"top:\npush 1 2 3 4 5 6 7 8\njump top", "script stopped: too many values on its stack"},
      {"push 'i' 0\nsetVariable\n"
       "top:\npush 'v' 'i'\ngetVariable\nadd2\npush 1\nsetVariable\n"
       "push 'i' 'i'\ngetVariable\nincrement\nsetVariable\njump top",
       "script stopped: too many names"},
  };
  for (const auto& [code, message] : kEndless) {
    SCOPED_TRACE(code);
    SwfWriter w(7, 100, 100, 12, {255, 255, 255, 255});
    w.timeline().actions(Code(code)).showFrame();
    // A second frame that only sets after; reaching it shows that the stopped script did not hold
    // up the timeline.
    w.timeline().actions(Code("push 'after' 1\nsetVariable")).showFrame();
    test::Recorded r;
    auto player = test::Play(w.finish(), r);
    ASSERT_TRUE(player);
    // 100 ms is past the 83 ms of one frame at 12 frames a second, so the movie should stand on
    // its second frame, number 1.
    player->advanceTo(100);
    EXPECT_EQ(player->frameNum(), 1);
    EXPECT_TRUE(r.reported(message));
  }
}

// f calls itself with no arguments and no way out, so only the depth limit ends it. The whole
// script stops there, and the assignment to r after the call never runs.
TEST(Scripts, DeepRecursionIsStopped) {
  SwfWriter w(7, 100, 100, 12, {255, 255, 255, 255});
  w.timeline()
      .actions(Code("function f\npush 0 'f'\ncallFunction\nreturn\nend\npush 0 'f'\ncallFunction\npop\npush 'r' 'ok'\nsetVariable"))
      .showFrame();
  test::Recorded r;
  auto player = test::Play(w.finish(), r);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->getVariable("r"), "");  // the script was stopped where it recursed
  EXPECT_TRUE(r.reported("script stopped: recursion too deep"));
}

}  // namespace
}  // namespace ksx::swf
