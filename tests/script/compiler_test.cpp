// Script source text to statements: classifying lines, splitting arguments, the two
// passes with block comments and balance checks, and every message the compiler shows.
#include "script/compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ansi.h"
#include "script/command_table.h"
#include "script/expression_evaluator.h"

namespace ksx {
namespace {

// These are the exact texts the message box shows, compared character for character, so the spaces
// before some line breaks and the leading space on the second line of kNeedsAnother matter.
constexpr const char* kExpectingTo = "Expecting 'To'\nFormat is (example): For i=1 To 5";
constexpr const char* kForFormat = "Incorrect command format\nFormat is (example): For i=1 To 5";
constexpr const char* kIfMissingLeft = "If command - missing left bracket.\nFormat is (example): If (i=1) Then";
constexpr const char* kIfMissingRight = "If command - missing right bracket.\nFormat is (example): If (i=1) Then";
constexpr const char* kIfFormat = "Incorrect command format\nFormat is (example): If (i=1) Then";
constexpr const char* kMissingQuoteBefore = "Missing ' \" ' before first argument: Command(\"Object\"...";
constexpr const char* kMissingQuoteAfter = "Missing ' \" ' after the first argument: Command(\"Object\"...";
constexpr const char* kNeedsAnother = "This command needs another argument\n Command(\"ObjName\",\"Argument\")";
constexpr const char* kMoreIf = "Expected 'End' \nYou have more 'If' than 'End' commands.";
constexpr const char* kMoreEnd = "Expected 'If' \nYou have more 'End' than 'If' commands.";
constexpr const char* kMoreFor = "Expected 'Next' \nYou have more 'For' than 'Next' commands.";
constexpr const char* kMoreNext = "Expected 'For' \nYou have more 'Next' than 'For' commands.";

// What the evaluator reports for an expression the compiler must hand it.
std::string Checked(std::string_view text, EvaluationMode mode) {
  // The expected message comes from the evaluator itself rather than from a copy of its text. If
  // the check unexpectedly passes, this expectation fails and an empty string comes back, which
  // then cannot match the compiler's message.
  auto error = CheckExpression(text, mode);
  EXPECT_TRUE(error) << "expected \"" << text << "\" to fail its check";
  return error.value_or("");
}
// Statement mode is what assignment lines and both parts of a For are checked with; condition mode
// is used for the text between an If's brackets.
std::string StatementError(std::string_view text) { return Checked(text, EvaluationMode::Statement); }
std::string ConditionError(std::string_view text) { return Checked(text, EvaluationMode::Condition); }

struct Collected {
  std::vector<CompilerMessage> messages;
  // The sink captures this, so it may only be called while this Collected stays at the same
  // address. Each use here hands it to one classifyLine or compile call and drops it when that
  // call returns.
  CompilerMessageSink sink() {
    return [this](const CompilerMessage& m) { messages.push_back(m); };
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
  }
};

TEST(ClassifyLine, RecognisesEveryStatementForm) {
  struct Case {
    std::string line;
    bool inComment;
    int32_t kind;
    std::string objectArg, text, limit;
    int32_t argCount;
    bool inCommentAfter;
  };
  // Kinds 99 to 107 and 200 are statement forms, while smaller ids come from the command table
  // (Hide is 0, Message 30). A Message's first argument ends at the first quote after the opening
  // one, while the second argument runs to the last quote of the line, which keeps the inner
  // quotes of He said "hi". An If keeps the text inside its outermost brackets. A For splits into
  // the assignment before To and the limit after it, and a Next keeps only its variable.
  const Case cases[] = {
      {"Hide(\"Button1\")", false, 0, "Button1", "", "", 1, false},
      {"  hIDE(\"Button1\")\t", false, 0, "Button1", "", "", 1, false},
      {"NextPage()", false, 9, "", "", "", 0, false},
      {"Return()", false, 31, "", "", "", 0, false},
      {"Message(\"Title\",\"He said \"hi\"\")", false, 30, "Title", "He said \"hi\"", "", 2, false},
      // Nothing between the arguments is examined; text after the last quote is ignored.
      {"Message(\"a\" \"b c\") trailing", false, 30, "a", "b c", "", 2, false},
      {"Message(\"T\",\"x=1\")", false, 30, "T", "x=1", "", 2, false},
      // Only the first argument is split off when the command takes one.
      {"Show(\"a\",\"b\")", false, 1, "a", "", "", 1, false},
      {"count = count + 1", false, 99, "", "count = count + 1", "", 0, false},
      {"label$ = 'Star' + char(i)", false, 99, "", "label$ = 'Star' + char(i)", "", 0, false},
      {"If (count > 3) Then", false, 100, "", "count > 3", "", 0, false},
      {"if(a$ > 'b')then", false, 100, "", "a$ > 'b'", "", 0, false},
      {"IF ((a+1)*2 = 4) Then", false, 100, "", "(a+1)*2 = 4", "", 0, false},
      {"END", false, 101, "", "", "", 0, false},
      {"eLsE", false, 104, "", "", "", 0, false},
      {"For i=1 To 3", false, 102, "", "i=1", "3", 0, false},
      {"For   k = 1   To  infinity", false, 102, "", "k = 1", "infinity", 0, false},
      {"Next  i ", false, 103, "", "i", "", 0, false},
      {"** count the clicks", false, 200, "", "** count the clicks", "", 0, false},
      {"/* note */", false, 105, "", "/* note */", "", 0, true},
      {"If (", true, 106, "", "If (", "", 0, true},
      {"a */ b */ c", true, 106, "", "a */ b */ c", "", 0, true},
      {"a */ b */", true, 106, "", "a */ b */", "", 0, true},
      {"done */", true, 107, "", "done */", "", 0, false},
      {"*/", true, 107, "", "*/", "", 0, false},
  };
  for (const Case& c : cases) {
    ScriptStatement s;
    s.inComment = c.inComment;
    // The stale values show that classifyLine overwrites text, limit and objectArg, even when the
    // new value is an empty string.
    s.text = "left over";
    s.limit = "left over";
    s.objectArg = "left over";
    Collected shown;
    // Passing true asks for failures to be shown, so a line that compiles must still send nothing
    // to the sink.
    EXPECT_TRUE(classifyLine(s, c.line, true, shown.sink())) << c.line << ": " << s.errorText;
    EXPECT_EQ(s.kind, c.kind) << c.line;
    EXPECT_EQ(s.objectArg, c.objectArg) << c.line;
    EXPECT_EQ(s.text, c.text) << c.line;
    EXPECT_EQ(s.limit, c.limit) << c.line;
    EXPECT_EQ(s.argCount, c.argCount) << c.line;
    EXPECT_EQ(s.inComment, c.inCommentAfter) << c.line;
    EXPECT_EQ(s.errorText, "") << c.line;
    EXPECT_TRUE(shown.messages.empty()) << c.line;
  }
}

TEST(ClassifyLine, FailuresShowTheirMessageOnlyWhenAsked) {
  struct Case {
    std::string line;
    std::string message;  // exactly what the box shows
  };
  // An unknown-function message names the lowercased text before the first bracket, keeping any
  // space before it and empty when there is no bracket, followed by the trimmed line. A For needs
  // To written exactly so, and "1To" gets the general format hint instead. Without brackets, "If
  // a=1 Then" and a lowercase for line fail as assignments, while "If a Then" gets the
  // missing-bracket hint. The quote and argument messages append the trimmed line after a line
  // break.
  const Case cases[] = {
      {"Frobnicate(\"x\")", "Unknown function frobnicate\nFrobnicate(\"x\")"},
      {"End If", "Unknown function \nEnd If"},
      {"Next", "Unknown function \nNext"},
      {"Hide (\"x\")", "Unknown function hide \nHide (\"x\")"},
      {"Else If (a=1) Then", "Unknown function else if \nElse If (a=1) Then"},
      {"For i=1 to 5", kExpectingTo},
      {"For i=1To 5", kForFormat},
      {"For i=1 TO 5", kExpectingTo},
      {"For i=(1 To 5", StatementError("i=(1")},
      {"For i=1 To (5", StatementError("(5")},
      {"for i=1 To 5", StatementError("for i=1 To 5")},
      {"If a=1 Then", StatementError("If a=1 Then")},
      {"x = 1 +", StatementError("x = 1 +")},
      {"If a Then", kIfMissingLeft},
      {"If (a=1 Then", kIfMissingRight},
      // A condition that fails: the format hint when "Then" follows the bracket.
      {"If (1 +) Then", kIfFormat},
      {"If (1 +)", ConditionError("1 +")},
      {"If (1 +) then", ConditionError("1 +")},
      {"If (x Then +)", ConditionError("x Then +")},
      {"If )x( Then", kIfFormat},
      {"Hide(Button1)", std::string(kMissingQuoteBefore) + "\nHide(Button1)"},
      {"Hide(\"Button1)", std::string(kMissingQuoteAfter) + "\nHide(\"Button1)"},
      {"Message(\"Title\")", std::string(kNeedsAnother) + "\nMessage(\"Title\")"},
      {"Message(\"Title\", Text)", std::string(kNeedsAnother) + "\nMessage(\"Title\", Text)"},
  };
  // Each line runs twice. The quiet run must never call the sink yet still fills errorText. The
  // shown run, padded with spaces, must deliver exactly one message and the same errorText, so
  // padding changes neither the outcome nor the text.
  for (const Case& c : cases) {
    ScriptStatement quiet;
    EXPECT_FALSE(classifyLine(quiet, c.line, false, [&](const CompilerMessage& m) {
      ADD_FAILURE() << "shown without being asked: " << m.text;
    })) << c.line;
    EXPECT_FALSE(quiet.errorText.empty()) << c.line;

    ScriptStatement s;
    Collected shown;
    EXPECT_FALSE(classifyLine(s, "  " + c.line + " ", true, shown.sink())) << c.line;
    EXPECT_EQ(shown.texts(), std::vector<std::string>{c.message}) << c.line;
    EXPECT_EQ(s.errorText, quiet.errorText) << c.line;
  }
  ScriptStatement empty;
  Collected shown;
  // classifyLine returns false for whitespace, as for a bad line; the compile cases below show
  // such lines are simply skipped and leave the result true.
  EXPECT_FALSE(classifyLine(empty, " \t ", true, shown.sink()));
  EXPECT_TRUE(shown.messages.empty()) << "an empty line fails silently";
}

TEST(ClassifyLine, ConditionsAreCheckedAsComparisonsAndAssignmentsAsStatements) {
  // In statement mode a string variable cannot be followed by '>'; in a condition it can.
  ScriptStatement s;
  EXPECT_TRUE(classifyLine(s, "If (name$ > 'm') Then", false));
  EXPECT_FALSE(classifyLine(s, "x = name$ > 'm'", false));
}

TEST(ClassifyLine, EveryCommandOfTheTableCompilesByNameInAnyCase) {
  // Each row is tried under its own name, in all lowercase and in all uppercase, always with two
  // quoted arguments. Commands taking fewer arguments ignore the extras, so objectArg and text are
  // filled only up to argCount.
  for (const CommandRow& row : CommandTable::rows()) {
    for (const std::string& name : {std::string(row.name), AnsiLower(row.name), AnsiUpper(row.name)}) {
      ScriptStatement s;
      ASSERT_TRUE(classifyLine(s, name + "(\"first\",\"second\")", false)) << name << ": " << s.errorText;
      EXPECT_EQ(s.kind, row.id) << name;
      EXPECT_EQ(s.argCount, row.argCount) << name;
      EXPECT_EQ(s.objectArg, row.argCount > 0 ? "first" : "") << name;
      EXPECT_EQ(s.text, row.argCount > 1 ? "second" : "") << name;
    }
  }
}

TEST(SplitArguments, ArgumentsAreKeptAsWritten) {
  struct Case {
    std::string line;
    int32_t argCount;
    bool ok;
    std::string objectArg, text;
  };
  // Nothing is unescaped or expanded here, so <SrcDir> and doubled quotes stay as written. When
  // the second argument's opening quote is also the line's last quote, text stays empty. A
  // one-argument command without quotes fails, while a command taking no arguments succeeds
  // whatever its brackets hold.
  const Case cases[] = {
      {"Page(\"<SrcDir>\\a b\")", 1, true, "<SrcDir>\\a b", ""},
      {"Run(\"\",\"\")", 2, true, "", ""},
      {"Run(\"x\",\"y\"\"z\")", 2, true, "x", "y\"\"z"},
      // An opening quote of the second argument that is also the last quote.
      {"Message(\"a\",\"b)", 2, true, "a", ""},
      {"Pause(5)", 1, false, "", ""},
      {"NextPage(5)", 0, true, "", ""},
  };
  for (const Case& c : cases) {
    ScriptStatement s;
    // splitArguments reads argCount from the statement instead of looking the command up, so it
    // has to be set by hand first.
    s.argCount = c.argCount;
    EXPECT_EQ(splitArguments(s, c.line), c.ok) << c.line;
    EXPECT_EQ(s.objectArg, c.objectArg) << c.line;
    EXPECT_EQ(s.text, c.text) << c.line;
  }
}

// Holds one source text's compiled script, compile's result and every message shown, so a case can
// check all three together.
struct Compiled {
  Script script;
  bool ok = false;
  Collected shown;
  std::vector<int32_t> kinds() const {
    std::vector<int32_t> out;
    for (const auto& s : script.statements) out.push_back(s.kind);
    return out;
  }
};

// Messages are always shown here; each case makes its quiet compile separately.
Compiled Compile(std::string_view text) {
  Compiled c;
  c.ok = compile(c.script, text, true, c.shown.sink());
  return c;
}

TEST(Compile, TwoPassesWithBalanceChecks) {
  struct Case {
    std::string name, text;
    bool ok;
    std::vector<int32_t> kinds;
    std::vector<std::string> messages;
  };
  // Break() is command 239. A failed If or For line becomes a comment line of kind 200, so in
  // these cases each non-blank line yields exactly one statement. Balance is checked after all
  // lines, If before For, so only the If imbalance is reported when both are off. As the cases pin
  // down, one failed If with one End reports nothing more, yet two failed Ifs with one End still
  // report more End than If.
  const Case cases[] = {
      {"empty", "", true, {}, {}},
      {"blank lines only", " \r\n\t\n\n", true, {}, {}},
      {"If and lower-case end", "If (a=1) Then\nend", true, {100, 101}, {}},
      {"nested loops and conditions",
       "For i=1 To 3\nIf (i=2) Then\nBreak()\nElse\nx = x + i\nEnd\nNext i",
       true,
       {102, 100, 239, 104, 99, 101, 103},
       {}},
      {"more If than End", "If (a=1) Then\nHide(\"x\")", false, {100, 0}, {kMoreIf}},
      {"more End than If", "Hide(\"x\")\nEnd", false, {0, 101}, {kMoreEnd}},
      {"more For than Next", "For i=1 To 3\nShow(\"x\")", false, {102, 1}, {kMoreFor}},
      {"more Next than For", "For i=1 To 3\nNext i\nNext i", false, {102, 103, 103}, {kMoreNext}},
      {"If and For unbalanced: If reported first", "If (1) Then\nFor i=1 To 2", false, {100, 102}, {kMoreIf}},
      // A failed If or For together with its End or Next is not unbalanced.
      {"failed If with its End", "If a Then\nEnd", false, {200, 101}, {kIfMissingLeft}},
      {"failed assignment-like If with its End", "If a=1 Then\nend", false, {200, 101},
       {StatementError("If a=1 Then")}},
      {"failed For with its Next", "For i=1 to 5\nNext i", false, {200, 103}, {kExpectingTo}},
      // Only "For " counts as a failed For; a lower-case for is an assignment that failed.
      {"lower-case for with Next", "for i=1 To 5\nNext i", false, {200, 103},
       {StatementError("for i=1 To 5"), kMoreNext}},
      {"failed If without End", "If (1 +)\nHide(\"x\")", false, {200, 0}, {ConditionError("1 +")}},
      {"two failed Ifs, one End", "If a Then\nIf b Then\nEnd", false, {200, 200, 101},
       {kIfMissingLeft, kIfMissingLeft, kMoreEnd}},
      {"block comment hides Ifs and bad lines",
       "/* note */\nIf (\nFrobnicate()\nEnd */ x\nNext i\nstill */\nShow(\"x\")",
       true,
       {105, 106, 106, 106, 106, 107, 1},
       {}},
      {"comment closed on its own line", "/*\n*/\nEnd", false, {105, 107, 101}, {kMoreEnd}},
      {"unknown command kept as an error comment", "Frobnicate(\"x\")\nHide(\"a\")", false, {200, 0},
       {"Unknown function frobnicate\nFrobnicate(\"x\")"}},
  };
  // Each source is also compiled quietly, which must call no sink and produce an equal script, so
  // showing messages never changes what is compiled.
  for (const Case& c : cases) {
    Compiled got = Compile(c.text);
    EXPECT_EQ(got.ok, c.ok) << c.name;
    EXPECT_EQ(got.kinds(), c.kinds) << c.name;
    EXPECT_EQ(got.shown.texts(), c.messages) << c.name;

    Script quiet;
    EXPECT_EQ(compile(quiet, c.text, false, [&](const CompilerMessage& m) { ADD_FAILURE() << c.name << ": " << m.text; }),
              c.ok)
        << c.name;
    EXPECT_EQ(quiet, got.script) << c.name;
  }
}

TEST(Compile, FailedLinesBecomeErrorCommentsThatStillCompile) {
  // Leading and trailing spaces are dropped before the "** Error " prefix is added, as the first
  // statement shows.
  Compiled c = Compile("  Frobnicate(\"x\")  \nIf a Then\nFor i=1To 5\nHide(\"a\")");
  EXPECT_FALSE(c.ok);
  ASSERT_EQ(c.script.statements.size(), 4u);
  EXPECT_EQ(c.script.statements[0].text, "** Error Frobnicate(\"x\")");
  EXPECT_EQ(c.script.statements[1].text, "** Error If a Then");
  EXPECT_EQ(c.script.statements[2].text, "** Error For i=1To 5");
  // kCommentLine is the 200 seen in the kinds above, the same kind a line starting with ** gets.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.script.statements[i].kind, kCommentLine);
  EXPECT_EQ(c.script.statements[3].objectArg, "a");
  // If and For both failed, so neither balance is reported.
  EXPECT_EQ(c.shown.texts(),
            (std::vector<std::string>{"Unknown function frobnicate\nFrobnicate(\"x\")", kIfMissingLeft, kForFormat}));
}

TEST(Compile, MessagesNameTheirSourceLine) {
  Compiled c = Compile("\r\nHide(\"a\")\r\n\r\n  Frob()\r\nIf (1) Then\r\n");
  ASSERT_EQ(c.shown.messages.size(), 2u);
  EXPECT_EQ(c.shown.messages[0].text, "Unknown function frob\nFrob()");
  EXPECT_EQ(c.shown.messages[0].line, 4);
  EXPECT_EQ(c.shown.messages[1].text, kMoreIf);
  EXPECT_EQ(c.shown.messages[1].line, 0);
}

TEST(Compile, LineEndsAndCaseDoNotChangeStatements) {
  Compiled unix = Compile("Hide(\"Button1\")\nIf (a=1) Then\nx = 2\nend\n");
  // The same program with DOS line ends, different letter case and surrounding whitespace must
  // compile to an equal Script.
  Compiled dos = Compile("hide(\"Button1\")\r\n  If (a=1) Then  \r\n\tx = 2\r\nEND");
  EXPECT_TRUE(unix.ok);
  EXPECT_TRUE(dos.ok);
  EXPECT_EQ(unix.script, dos.script);
  EXPECT_EQ(unix.kinds(), (std::vector<int32_t>{0, 100, 99, 101}));
  // A carriage return inside a line is not a line end.
  Compiled inner = Compile("Hide(\"a\")\rShow(\"b\")");
  // The whole text is one Hide line. Hide takes one argument, so everything after its first quoted
  // argument is ignored.
  EXPECT_EQ(inner.kinds(), std::vector<int32_t>{0});
  EXPECT_EQ(inner.script.statements[0].objectArg, "a");
}

TEST(Compile, ReplacesWhatTheScriptHeld) {
  Script script;
  // A failed compile still leaves the counted depth behind, here the two If lines that were never
  // closed.
  EXPECT_FALSE(compile(script, "If (1) Then\nIf (2) Then", false));
  EXPECT_EQ(script.ifDepth, 2);
  script.ownerName = "Button1";
  // Recompiling replaces the statements and the depth but leaves ownerName as it was.
  EXPECT_TRUE(compile(script, "Hide(\"a\")", false));
  EXPECT_EQ(script.ifDepth, 0);
  ASSERT_EQ(script.statements.size(), 1u);
  EXPECT_EQ(script.ownerName, "Button1");
  EXPECT_TRUE(compile(script, "", false));
  EXPECT_TRUE(script.empty());
}

TEST(CopyStatement, CopiesTheStoredFieldsOnly) {
  ScriptStatement source;
  source.kind = 30;
  source.inComment = true;
  source.objectArg = "Title";
  source.text = "Body";
  source.limit = "9";
  source.spareText = "spare";
  source.spareInt = 7;
  source.argCount = 2;
  source.spareReal = 2.5;
  source.ignored = 3;
  source.errorText = "error";
  ScriptStatement copy;
  // Comparing against a fresh copy shows which fields copyStatement leaves untouched: inComment,
  // ignored and errorText stay false, zero and empty, while every other field matches the source.
  copyStatement(copy, source);
  ScriptStatement expected = source;
  expected.inComment = false;
  expected.ignored = 0;
  expected.errorText.clear();
  EXPECT_EQ(copy, expected);
}

}  // namespace
}  // namespace ksx
