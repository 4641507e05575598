/*
 * Turns script text into a list of classified statements: each line is trimmed and classified as a
 * comment, control statement, assignment or command, and a command's quoted arguments are split
 * out. compile makes two passes. The first classifies each nonblank line and replaces a failed one
 * with "** Error " plus its text, so that it later reads as a comment line. The second classifies
 * the kept lines again in order, carrying block-comment state from one statement to the next and
 * counting If/End and For/Next balance. Messages go through the caller's sink with the source line
 * number, or 0 for balance messages.
 */
#include "script/compiler.h"

#include <optional>
#include <vector>

#include "base/ansi.h"
#include "base/numbers.h"
#include "script/command_table.h"
#include "script/expression_evaluator.h"

namespace ksx {
namespace {

constexpr std::string_view kExpectingTo = "Expecting 'To'\nFormat is (example): For i=1 To 5";
constexpr std::string_view kForFormat = "Incorrect command format\nFormat is (example): For i=1 To 5";
constexpr std::string_view kIfMissingLeft = "If command - missing left bracket.\nFormat is (example): If (i=1) Then";
constexpr std::string_view kIfMissingRight = "If command - missing right bracket.\nFormat is (example): If (i=1) Then";
constexpr std::string_view kIfFormat = "Incorrect command format\nFormat is (example): If (i=1) Then";
constexpr std::string_view kUnknownFunction = "Unknown function ";
constexpr std::string_view kMissingQuoteBefore = "Missing ' \" ' before first argument: Command(\"Object\"...";
constexpr std::string_view kMissingQuoteAfter = "Missing ' \" ' after the first argument: Command(\"Object\"...";
constexpr std::string_view kNeedsAnother = "This command needs another argument\n Command(\"ObjName\",\"Argument\")";
constexpr std::string_view kMoreIf = "Expected 'End' \nYou have more 'If' than 'End' commands.";
constexpr std::string_view kMoreEnd = "Expected 'If' \nYou have more 'End' than 'If' commands.";
constexpr std::string_view kMoreFor = "Expected 'Next' \nYou have more 'For' than 'Next' commands.";
constexpr std::string_view kMoreNext = "Expected 'For' \nYou have more 'Next' than 'For' commands.";

constexpr size_t npos = std::string_view::npos;

// Case-sensitive, so "For " and "Next " must be written with that case, while "end", "else" and
// "if" are matched ignoring case.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Built from where Trim's result sits inside s, so only the right side is cut; whitespace-only
// input gives an empty view.
std::string_view TrimRight(std::string_view s) {
  const std::string_view t = Trim(s);
  return t.empty() ? t : s.substr(0, size_t(t.data() - s.data()) + t.size());
}

// Same idea as TrimRight: only the leading whitespace is cut, and whitespace-only input gives an
// empty view.
std::string_view TrimLeft(std::string_view s) {
  const std::string_view t = Trim(s);
  return t.empty() ? t : s.substr(size_t(t.data() - s.data()));
}

bool IsIfLine(std::string_view line) {
  // "if" in any case must be followed by a space or '('; "iffy" and a bare "if" are not If lines.
  if (line.size() < 3 || !AnsiEqualsIgnoreCase(line.substr(0, 2), "if")) return false;
  return line[2] == ' ' || line[2] == '(';
}

// How a failed line is reported: its own message, or the error text above the line.
enum class Failure { None, OwnMessage, WithLine };

Failure Fail(ScriptStatement& s, std::string_view text, Failure how) {
  s.errorText = std::string(text);
  return how;
}

bool SplitFailed(ScriptStatement& s, std::string_view text) {
  s.errorText = std::string(text);
  return false;
}

Failure ClassifyFor(ScriptStatement& s, std::string_view line) {
  // substr(4) skips "For "; the " To " separator is case-sensitive and needs its spaces, so "For
  // i=1 To 5" gives text "i=1" and limit "5", while "For i=1To 5" gets the format message because
  // "To" is present.
  const std::string_view rest = TrimLeft(line.substr(4));
  const size_t to = rest.find(" To ");
  if (to == npos)
    return Fail(s, rest.find("To") == npos ? kExpectingTo : kForFormat, Failure::OwnMessage);
  s.text = std::string(TrimRight(rest.substr(0, to)));
  s.limit = std::string(Trim(rest.substr(to + 4)));
  for (const std::string* part : {&s.text, &s.limit})
    if (auto error = CheckExpression(*part, EvaluationMode::Statement)) return Fail(s, *error, Failure::OwnMessage);
  s.kind = kForStatement;
  return Failure::None;
}

Failure ClassifyIf(ScriptStatement& s, std::string_view line) {
  // The condition runs from the first '(' to the last ')', so "If (a=(b)) Then" checks "a=(b)".
  const size_t g = line.find('(');
  const size_t r = line.rfind(')');
  if (g == npos) return Fail(s, kIfMissingLeft, Failure::OwnMessage);
  if (r == npos) return Fail(s, kIfMissingRight, Failure::OwnMessage);
  // A ')' before the first '(' leaves nothing between them to check.
  const std::string_view condition = r > g ? line.substr(g + 1, r - g - 1) : std::string_view();
  if (auto error = CheckExpression(condition, EvaluationMode::Condition)) {
    const size_t then = line.find("Then");
    // When the condition fails and "Then" comes after the last ')', the generic format message
    // replaces the evaluator's own error text.
    return Fail(s, then != npos && then > r ? kIfFormat : std::string_view(*error), Failure::OwnMessage);
  }
  s.kind = kIfStatement;
  s.text = std::string(condition);
  return Failure::None;
}

Failure ClassifyCommand(ScriptStatement& s, std::string_view line) {
  const size_t bracket = line.find('(');
  // The name is the lower-cased text before the first '('; a line without '(' gives an empty name,
  // which is always unknown.
  const std::string name = AnsiLower(bracket == npos ? std::string_view() : line.substr(0, bracket));
  const CommandRow* row = name.empty() ? nullptr : CommandTable::FindByName(name);
  // WithLine, so the offending line is shown under the message.
  if (!row) return Fail(s, std::string(kUnknownFunction) + name, Failure::WithLine);
  s.kind = row->id;
  s.argCount = row->argCount;
  return Failure::None;
}

// The first step of classifyLine, on a trimmed line.
Failure Classify(ScriptStatement& s, std::string_view line) {
  if (line.empty()) return Failure::WithLine;  // no error text: nothing is shown

  if (s.inComment) {
    const size_t close = line.find("*/");
    if (close != npos && close + 2 == line.size()) {
      s.kind = kCommentEnd;
      s.inComment = false;
    } else {
      s.kind = kCommentBody;
    }
    s.text = std::string(line);
    return Failure::None;
  }
  if (StartsWith(line, "/*")) {
    s.kind = kCommentStart;
    s.text = std::string(line);
    s.inComment = true;
    return Failure::None;
  }
  // Lines starting with "**" are line comments, which is also how compile stores lines that
  // failed.
  if (StartsWith(line, "**")) {
    s.kind = kCommentLine;
    s.text = std::string(line);
    return Failure::None;
  }
  // The whole trimmed line must be "end" or "else"; "end if" falls through to the command lookup.
  if (AnsiEqualsIgnoreCase(line, "end")) {
    s.kind = kEndStatement;
    return Failure::None;
  }
  if (AnsiEqualsIgnoreCase(line, "else")) {
    s.kind = kElseStatement;
    return Failure::None;
  }
  if (StartsWith(line, "For ")) return ClassifyFor(s, line);
  if (StartsWith(line, "Next ")) {
    s.kind = kNextStatement;
    s.text = std::string(Trim(line.substr(5)));
    return Failure::None;
  }

  // An '=' before any '(' makes an assignment, even of a line that reads like an If.
  const size_t equals = line.find('=');
  const size_t bracket = line.find('(');
  // equals > 0 keeps a line that starts with '=' from being an assignment. "x=Max(1,2)" is an
  // assignment, while a command line whose quoted argument contains '=' has its '(' first and
  // stays a command.
  if (equals != npos && equals > 0 && (bracket == npos || bracket > equals)) {
    if (auto error = CheckExpression(line, EvaluationMode::Statement)) return Fail(s, *error, Failure::OwnMessage);
    s.kind = kAssignmentStatement;
    s.text = std::string(line);
    return Failure::None;
  }
  if (IsIfLine(line)) return ClassifyIf(s, line);
  return ClassifyCommand(s, line);
}

}  // namespace

bool splitArguments(ScriptStatement& s, std::string_view line) {
  // Commands that take no arguments leave the line unparsed; otherwise the first argument is the
  // text between the first two quotes.
  if (s.argCount <= 0) return true;
  s.objectArg.clear();
  const size_t open = line.find('"');
  if (open == npos) return SplitFailed(s, kMissingQuoteBefore);
  const size_t close = line.find('"', open + 1);
  if (close == npos) return SplitFailed(s, kMissingQuoteAfter);
  s.objectArg = std::string(line.substr(open + 1, close - open - 1));
  if (s.argCount < 2) return true;
  // The second argument runs to the last quote of the line, so it may hold quotes.
  const size_t second = line.find('"', close + 1);
  if (second == npos) return SplitFailed(s, kNeedsAnother);
  const size_t last = line.rfind('"');
  // With Show("a","say "hi"") the text is say "hi"; if only three quotes exist, last equals second
  // and the text is empty.
  s.text = last > second ? std::string(line.substr(second + 1, last - second - 1)) : std::string();
  return true;
}

bool classifyLine(ScriptStatement& s, std::string_view raw, bool showMessages, const CompilerMessageSink& messages) {
  // Every output field is reset because compile reuses one probe statement for all lines;
  // inComment is left alone because it is an input carried between lines.
  s.kind = 0;
  s.objectArg.clear();
  s.text.clear();
  s.limit.clear();
  s.argCount = 0;
  s.errorText.clear();

  const std::string_view line = Trim(raw);
  Failure failure = Classify(s, line);
  // A quoting failure is reported with the line, after Classify has already set kind and argCount.
  if (failure == Failure::None && !splitArguments(s, line)) failure = Failure::WithLine;
  if (failure == Failure::None) return true;
  // A message is sent only when asked for, when a sink exists and when there is error text. An
  // empty line therefore fails silently.
  if (showMessages && messages && !s.errorText.empty())
    messages({failure == Failure::OwnMessage ? s.errorText : s.errorText + "\n" + std::string(line), 0});
  return false;
}

bool compile(Script& script, std::string_view text, bool showMessages, const CompilerMessageSink& messages) {
  script.statements.clear();
  script.ifDepth = 0;  // a script compiled again starts its count afresh
  if (text.empty()) return true;

  // Messages carry the number of the source line they are about.
  int32_t lineNumber = 0;
  // Reads lineNumber when a message is sent, so updating that variable is enough to label each
  // message with its source line.
  const CompilerMessageSink numbered = [&](const CompilerMessage& m) {
    if (messages) messages({m.text, lineNumber});
  };

  std::vector<std::pair<std::string, int32_t>> kept;
  bool failed = false;
  int64_t failedFor = 0, failedIf = 0;
  ScriptStatement probe;
  // The appended CR LF gives the last line a '\n' terminator, so the loop below reaches it.
  const std::string source = std::string(text) + "\r\n";
  int64_t sourceLine = 0;
  for (size_t start = 0, end; (end = source.find('\n', start)) != npos; start = end + 1) {
    lineNumber = SaturateTo<int32_t>(++sourceLine);
    // Trimming also drops the CR of a CR LF line end.
    const std::string_view line = Trim(std::string_view(source).substr(start, end - start));
    if (line.empty()) continue;
    if (classifyLine(probe, line, showMessages, numbered)) {
      kept.emplace_back(std::string(line), lineNumber);
      continue;
    }
    failed = true;
    // Failed For and If lines are counted so that their unmatched Next or End is not reported a
    // second time as an imbalance.
    if (StartsWith(line, "For "))
      ++failedFor;
    else if (IsIfLine(line))
      ++failedIf;
    kept.emplace_back("** Error " + std::string(line), lineNumber);
  }

  int64_t ifDepth = 0, forBalance = 0;
  bool inComment = false;
  script.statements.reserve(kept.size());
  for (const auto& [line, number] : kept) {
    lineNumber = number;
    // Kept lines are classified again here; lines stored as "** Error ..." now read as comment
    // lines, so each failure is reported only once, in the first pass.
    ScriptStatement& s = script.statements.emplace_back();
    s.inComment = inComment;
    classifyLine(s, line, showMessages, numbered);
    // Only statements outside a block comment affect the If/End and For/Next counts.
    if (!inComment) {
      if (s.kind == kIfStatement) ++ifDepth;
      if (s.kind == kEndStatement) --ifDepth;
      if (s.kind == kForStatement) ++forBalance;
      if (s.kind == kNextStatement) --forBalance;
    }
    if (s.kind == kCommentStart) inComment = true;
    if (s.kind == kCommentEnd) inComment = false;
  }
  // The If depth is stored even when the script is unbalanced and compile returns false.
  script.ifDepth = SaturateTo<int32_t>(ifDepth);

  lineNumber = 0;
  auto show = [&](std::string_view message) {
    if (showMessages) numbered({std::string(message), 0});
  };
  // Example: an If line that failed gives failedIf 1, and its surviving End gives ifDepth -1; the
  // sum is 0, so no balance message is shown, yet the result is still false through failed.
  if (ifDepth != 0 && ifDepth + failedIf != 0) {
    show(ifDepth > 0 ? kMoreIf : kMoreEnd);
    return false;
  }
  if (forBalance != 0 && forBalance + failedFor != 0) {
    show(forBalance > 0 ? kMoreFor : kMoreNext);
    return false;
  }
  return !failed;
}

// Copies the classification and the spare fields only; errorText and inComment keep whatever the
// destination held.
void copyStatement(ScriptStatement& destination, const ScriptStatement& source) {
  destination.kind = source.kind;
  destination.objectArg = source.objectArg;
  destination.text = source.text;
  destination.limit = source.limit;
  destination.spareText = source.spareText;
  destination.spareInt = source.spareInt;
  destination.argCount = source.argCount;
  destination.spareReal = source.spareReal;
}

}  // namespace ksx
