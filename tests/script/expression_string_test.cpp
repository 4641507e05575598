/*
 * Checks how the evaluator handles text: single-quoted literals and their backslash escapes,
 * joining with +, indexed and system variables read as text, angle-bracket macros, comparisons in
 * conditions and length limits. Most tests write only the right-hand side, which ExpectTexts turns
 * into an "r$ = ..." statement run on one evaluator attached to a TestHost; it then checks both r$
 * and the reported error index. Condition tests call evaluateCondition directly and confirm it
 * assigns nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/expression_evaluator.h"
#include "script/evaluator_test_host.h"

namespace ksx {
namespace {

// One expected outcome: the text r$ must hold afterwards, and the error index, where the default 0
// expects no error.
struct TextCase {
  const char* expression;  // the right-hand side of "r$ = ..."
  const char* text;
  int error = 0;
};

// Evaluates each case as a string assignment and checks what r$ holds.
void ExpectTexts(ExpressionEvaluator& ev, std::initializer_list<TextCase> cases) {
  // Every case expects evaluateStatement to return 1, even a failing one, so a bad operand shows
  // only in errorIndex and in the text left in r$.
  for (const TextCase& c : cases) {
    const std::string statement = std::string("r$ = ") + c.expression;
    EXPECT_EQ(ev.evaluateStatement(statement), 1) << statement;
    EXPECT_EQ(ev.variables().getText("r$"), c.text) << statement;
    EXPECT_EQ(ev.errorIndex(), c.error) << statement << " -> " << ev.errorMessage();
  }
}

class StringExpressions : public ::testing::Test {
 protected:
  StringExpressions() : ev(1) { ev.setOwner(&host); }
  TestHost host;
  ExpressionEvaluator ev;
};

TEST_F(StringExpressions, LiteralsAndTheirBackslashRules) {
  ExpectTexts(ev, {
      {R"('plain')", "plain"},
      {R"('  blanks  kept ')", "  blanks  kept "},
      {R"('It\'s')", "It's"},
      {R"('x\\')", R"(x\)"},
      {R"('C:\\')", R"(C:\)"},
      {R"('a\b')", R"(a\b)"},
      {R"('')", ""},
      {R"('C:\')", "", 10},  // the quote after one backslash does not close the text
      {R"('open)", "", 10},
      {R"('x' + 'open)", "", 10},  // a missing quote empties the whole expression
  });
  ev.evaluateStatement(R"(r$ = 'C:\')");
  EXPECT_EQ(ev.errorText(), " Missing ' on the end of constant string.");
}

TEST_F(StringExpressions, ConcatenationAndVariables) {
  // s$[2] is stored under its element name, so s$[i+1] with i = 1 finds it by evaluating the
  // index, and s[2]$ shows the $ may also follow the brackets.
  ev.variables().setText("name$", "Ann");
  ev.variables().setText("s$[2]", "two");
  ev.variables().setNumber("i", 1);
  ExpectTexts(ev, {
      {"'a' + b$ + 'c'", "ac"},
      {"'Hi ' + name$ + '!'", "Hi Ann!"},
      {"s$[i+1]", "two"},
      {"s[2]$", "two"},
      {"s$[3]", ""},
      {"Name$", ""},  // names are case-sensitive
      {"'a' + 'b' + 'c' + 'd'", "abcd"},
  });
  EXPECT_EQ(ev.lastAssignedString(), "abcd");
  EXPECT_EQ(ev.evaluateStatement("t$[i] = 'x'"), 1);
  EXPECT_EQ(ev.evaluateStatement("t[i+1]$ = 'y'"), 1);
  EXPECT_EQ(ev.variables().getText("t$[1]"), "x");
  EXPECT_EQ(ev.variables().getText("t$[2]"), "y");
  EXPECT_EQ(ev.lastAssignedString(), "y");
}

TEST_F(StringExpressions, MixingErrorsLeaveTheOperandEmpty) {
  // An operand that is neither a quoted text nor a text variable raises the error and adds
  // nothing: 'a' + 5 + 'b' still joins to "ab", and an empty expression gives "".
  ExpectTexts(ev, {
      {R"("abc")", "", 10},
      {"abc", "", 10},
      {"'a' + 5 + 'b'", "ab", 10},
      {"(x)", "", 10},
      {"", "", 10},
  });
  ev.evaluateStatement(R"(r$ = "abc")");
  EXPECT_EQ(ev.errorText(),
            " Error:You are trying to mix string and non-string variables.\n"
            "To convert a numeric variable to the string use CHAR(variable)\n"
            "To assign a constant string use: string$='abcdef' not string$=\"abcdef\"");
}

TEST_F(StringExpressions, SystemVariablesReadAsText) {
  auto& vars = ev.variables();
  // Number-only records are formatted when read as text (14 gives "14", 2.5 gives "2.5"); CBK_Both
  // is one record with both halves, because setText keeps the number already there.
  vars.setNumber("CBK_Hour", 14);
  vars.setText("CBK_PageName", "Intro");
  vars.setNumber("CBK_Ratio", 2.5);
  vars.setText("CBK_Empty", "");
  vars.setText("CBK_AudioTitle", "Song");
  vars.setNumber("CBK_Both", 3);
  vars.setText("CBK_Both", "three");
  ExpectTexts(ev, {
      {"CBK_Hour", "14"},
      {"CBK_PAGENAME", "Intro"},     // found ignoring case once the prefix matched
      {"cbk_pagename", "", 10},      // the prefix itself is case-sensitive
      {"CBK_Ratio", "2.5"},
      {"CBK_Empty", ""},             // a text record without a number
      {"CBK_Missing", ""},
      {"CBK_MP3Title", "Song"},      // the old audio names read the new ones
      {"CBK_Both", "three"},         // the text wins when there is one
      {"'Page ' + CBK_PageName", "Page Intro"},
  });
}

TEST_F(StringExpressions, Macros) {
  // The host's song list backs <List>: the index, a literal or a variable such as k, counts from
  // 1, so 0 and 2 give "" with one song.
  host.songList = {"one.mp3"};
  ev.variables().setNumber("k", 1);
  ExpectTexts(ev, {
      {R"('<SrcDir>\a.txt')", R"(C:\demo\a.txt)"},
      {"<SrcDir>", R"(C:\demo)"},
      {"<Unknown>", "<Unknown>"},
      {"<List>1", "one.mp3"},
      {"<List>k", "one.mp3"},
      {"<List>2", ""},
      {"<List>0", ""},
      {"<SrcDir", "", 10},
  });
  ev.evaluateStatement("r$ = <SrcDir");
  EXPECT_EQ(ev.errorText(), " Expecting >");
}

TEST_F(StringExpressions, ConditionsCompareAndAssignNothing) {
  // Comparisons are case-sensitive and byte-ordered; <> and >< both test inequality, while >>
  // yields 0 without an error.
  ev.variables().setText("a$", "mid");
  ev.variables().setText("hi$", "\xe9");
  ev.variables().setNumber("n", 3);
  const std::pair<const char*, double> cases[] = {
      {"a$ = 'mid'", 1},   {"a$ = 'MID'", 0},  {"a$ > 'a'", 1},     {"a$ > 'z'", 0},
      {"a$ < 'z'", 1},     {"a$ < 'a'", 0},    {"a$ <> 'mid'", 0},  {"a$ >< 'x'", 1},
      {"a$ >> 'a'", 0},    {"u$ = ''", 1},     {"hi$ > 'z'", 1},    // bytes compare unsigned
      {"a$ = 'mid' & n = 3", 1},               {"a$ = 'm' + 'id'", 1},
      {"(a$ = 'mid')", 1},
  };
  for (const auto& [condition, value] : cases) {
    EXPECT_EQ(ev.evaluateCondition(condition), value) << condition;
    EXPECT_FALSE(ev.hasError()) << condition << " -> " << ev.errorMessage();
  }
  EXPECT_EQ(ev.variables().getText("a$"), "mid");
  EXPECT_EQ(ev.variables().find("u$"), nullptr);
}

TEST_F(StringExpressions, LongChainsAndTextsStayBounded) {
  std::string chain = "r$ = 'x'";
  for (int i = 1; i < 200000; ++i) chain += "+'x'";
  EXPECT_EQ(ev.evaluateStatement(chain), 1);
  EXPECT_EQ(ev.variables().getText("r$")->size(), 200000u);

  ExpectTexts(ev, {{"strofchar('ab', 100000000)", "", 10}});
  EXPECT_EQ(ev.errorText(), " Text too long.");

  // big$ holds 8 × 1500000 = 12000000 bytes and is accepted, but joining it with itself (24000000)
  // fails with the same error index as the repeat above.
  ev.evaluateStatement("big$ = strofchar('abcdefgh', 1500000)");
  EXPECT_FALSE(ev.hasError());
  ExpectTexts(ev, {{"big$ + big$", "", 10}});
}

}  // namespace
}  // namespace ksx
