#include "script/expression_evaluator.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/ansi.h"
#include "base/numbers.h"
#include "script/file_functions.h"
#include "script/number_text.h"
#include "script/text_functions.h"

namespace ksx {
namespace {

// Error indexes and the texts the messages begin with.
enum Error : int {
  kSyntax = 1,
  kBraces = 4,
  kOperandMissing = 5,
  kGeneral = 10,
  kParameters = 11,
  kLeftover = 12,
  kOverflow = 23,
};

std::string_view ErrorTableText(int index) {
  switch (index) {
    case kSyntax: return "Syntax Error";
    case kBraces: return "Unmatched braces '()'";
    case kOperandMissing: return "Syntax Error - Operand missing";
    case kLeftover: return "Syntax error";
    case kOverflow: return "Overflow ";
    default: return "";
  }
}

constexpr std::string_view kMixing =
    "Error:You are trying to mix string and non-string variables.\n"
    "To convert a numeric variable to the string use CHAR(variable)\n"
    "To assign a constant string use: string$='abcdef' not string$=\"abcdef\"";
constexpr std::string_view kTooLong = "Text too long.";
constexpr double kOverflowLimit = 1e301;

constexpr std::array<bool, 256> MakeLetterTable() {
  std::array<bool, 256> table{};
  for (auto& entry : table) entry = true;
  table[0] = false;
  for (const char c : std::string_view("0123456789(){}[]<>+-*/=&^%$#@?!:.,;'|~`\\"))
    table[static_cast<unsigned char>(c)] = false;
  return table;
}
constexpr std::array<bool, 256> kLetters = MakeLetterTable();

bool IsLetter(char c) { return kLetters[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsComparison(char c) { return c == '<' || c == '>' || c == '='; }

// x raised to the whole part of y by squaring; 1 below 1, as the language defines.
double WholePower(double x, double y) {
  if (!(y >= 1)) return 1.0;
  const double n = std::floor(y);
  // Such exponents are even whole numbers; the library gives their limits exactly.
  if (n >= 0x1p62) return std::pow(x, n);
  uint64_t bits = uint64_t(n);
  double result = 1.0;
  double base = x;
  for (;;) {
    if (bits & 1) result *= base;
    bits >>= 1;
    if (!bits) return result;
    base *= base;
  }
}

enum class Fn {
  // numeric
  Rnd, Int, Abs, Val, Ord, Len, Pos, GetArrayNum, Window, UsingWinNt, Nol, StrToFile, StrToLine,
  ProcFreq, Object, GetVideoParam,
  // text
  Char, Chr, GetArrayItem, WinVer, ExtractDrive, ExtractDir, ExtractName, ExtractExt, Low, Upp,
  StrCopy, StrDel, StrIns, StrChange, StrGet, StrSet, StrOfChar, GetMemory, ProcType, StrFromFile,
  CurrentObject,
};

struct FunctionRow {
  std::string_view name;  // lower case
  Fn fn;
  int arguments;          // raw arguments taken from the text
  int metric = 0;         // WindowMetric or ObjectMetric
};

constexpr FunctionRow kNumericFunctions[] = {
    {"rnd", Fn::Rnd, 0},
    {"int", Fn::Int, 0},
    {"abs", Fn::Abs, 0},
    {"val", Fn::Val, 0},
    {"ord", Fn::Ord, 1},
    {"len", Fn::Len, 1},
    {"pos", Fn::Pos, 2},
    {"getarraynum", Fn::GetArrayNum, 2},
    {"mousex", Fn::Window, 0, int(WindowMetric::MouseX)},
    {"mousey", Fn::Window, 0, int(WindowMetric::MouseY)},
    {"mouselbutton", Fn::Window, 0, int(WindowMetric::MouseLeftButton)},
    {"mouserbutton", Fn::Window, 0, int(WindowMetric::MouseRightButton)},
    {"mousembutton", Fn::Window, 0, int(WindowMetric::MouseMiddleButton)},
    {"pubwidth", Fn::Window, 0, int(WindowMetric::OuterWidth)},
    {"pubheight", Fn::Window, 0, int(WindowMetric::OuterHeight)},
    {"clientwidth", Fn::Window, 0, int(WindowMetric::ClientWidth)},
    {"clientheight", Fn::Window, 0, int(WindowMetric::ClientHeight)},
    {"pubx", Fn::Window, 0, int(WindowMetric::OuterX)},
    {"puby", Fn::Window, 0, int(WindowMetric::OuterY)},
    {"screenwidth", Fn::Window, 0, int(WindowMetric::ScreenWidth)},
    {"screenheight", Fn::Window, 0, int(WindowMetric::ScreenHeight)},
    {"workareawidth", Fn::Window, 0, int(WindowMetric::WorkAreaWidth)},
    {"workareaheight", Fn::Window, 0, int(WindowMetric::WorkAreaHeight)},
    {"ismaximized", Fn::Window, 0, int(WindowMetric::IsMaximized)},
    {"isminimized", Fn::Window, 0, int(WindowMetric::IsMinimized)},
    {"screencolors", Fn::Window, 0, int(WindowMetric::ScreenColors)},
    {"usingwinnt", Fn::UsingWinNt, 0},
    {"nol", Fn::Nol, 1},
    {"strtofile", Fn::StrToFile, 4},
    {"strtoline", Fn::StrToLine, 4},
    {"procfreq", Fn::ProcFreq, 0},
    {"objectx", Fn::Object, 1, int(ObjectMetric::X)},
    {"objecty", Fn::Object, 1, int(ObjectMetric::Y)},
    {"objectwidth", Fn::Object, 1, int(ObjectMetric::Width)},
    {"objectheight", Fn::Object, 1, int(ObjectMetric::Height)},
    {"isvisible", Fn::Object, 1, int(ObjectMetric::Visible)},
    {"imagescrollx", Fn::Object, 1, int(ObjectMetric::ImageScrollX)},
    {"imagescrolly", Fn::Object, 1, int(ObjectMetric::ImageScrollY)},
    {"imagewidth", Fn::Object, 1, int(ObjectMetric::ImageWidth)},
    {"imageheight", Fn::Object, 1, int(ObjectMetric::ImageHeight)},
    {"scrollbarsize", Fn::Object, 1, int(ObjectMetric::ScrollBarSize)},
    {"getimageopacity", Fn::Object, 1, int(ObjectMetric::ImageOpacity)},
    {"getvideoparam", Fn::GetVideoParam, 2},
};

constexpr FunctionRow kTextFunctions[] = {
    {"char", Fn::Char, 1},
    {"chr", Fn::Chr, 1},
    {"getarrayitem", Fn::GetArrayItem, 3},
    {"winver", Fn::WinVer, 0},
    {"extractdrive", Fn::ExtractDrive, 1},
    {"extractdir", Fn::ExtractDir, 1},
    {"extractname", Fn::ExtractName, 1},
    {"extractext", Fn::ExtractExt, 1},
    {"low", Fn::Low, 1},
    {"upp", Fn::Upp, 1},
    {"strcopy", Fn::StrCopy, 3},
    {"strdel", Fn::StrDel, 3},
    {"strins", Fn::StrIns, 3},
    {"strchange", Fn::StrChange, 3},
    {"strget", Fn::StrGet, 2},
    {"strset", Fn::StrSet, 3},
    {"strofchar", Fn::StrOfChar, 2},
    {"getmemory", Fn::GetMemory, 0},
    {"proctype", Fn::ProcType, 0},
    {"strfromfile", Fn::StrFromFile, 3},
    {"currentobject", Fn::CurrentObject, 0},
};

template <size_t N>
const FunctionRow* FindFunction(const FunctionRow (&table)[N], std::string_view name) {
  if (name.size() > 16) return nullptr;
  const std::string lower = AnsiLower(name);
  for (const FunctionRow& row : table)
    if (row.name == lower) return &row;
  return nullptr;
}

// Written as a text variable: a '$' after the first character.
bool NamesTextVariable(std::string_view s) { return s.find('$', 1) != std::string_view::npos; }

}  // namespace

// One evaluation: the cursor over the expression and the grammar. Errors go to the
// evaluator; the first one of an evaluation is kept.
class ExpressionEvaluator::Parser {
 public:
  Parser(ExpressionEvaluator& evaluator, std::string_view text, EvaluationMode mode)
      : ev_(evaluator), condition_(mode == EvaluationMode::Condition) {
    text = Trim(text);
    // A text ends at a NUL byte, as it would for the library functions it meets.
    expr_ = text.substr(0, text.find('\0'));
    skipBlanks();
  }

  double run() {
    const double value = bitLevel();
    if (cur() == ')')
      error(kBraces, " : You have more ')' braces than '('");
    else if (!atEnd())
      error(kLeftover, "", expr_);
    return value;
  }

 private:
  // ---- cursor ----
  bool atEnd() const { return pos_ >= expr_.size(); }
  char cur() const { return atEnd() ? '\0' : expr_[pos_]; }
  void skipBlanks() {
    while (pos_ < expr_.size() && (expr_[pos_] == ' ' || expr_[pos_] == '\t')) ++pos_;
  }
  // Blanks never count: the cursor moves to the next character that is no blank.
  void advance() {
    if (!atEnd()) ++pos_;
    skipBlanks();
  }

  void error(int index, std::string_view detail, std::optional<std::string_view> place = std::nullopt) {
    if (ev_.errorIndex_ != 0) return;
    ev_.errorIndex_ = index;
    ev_.errorText_ = std::string(ErrorTableText(index)) + " " + std::string(detail);
    if (place)
      ev_.errorPlace_ = std::string(*place);
    else
      ev_.errorPlace_ = expr_.substr(0, pos_ + 1) + " ?????";
  }

  // Letters, digits and '_' from the cursor on.
  std::string identifier() {
    std::string name;
    while (IsLetter(cur()) || IsDigit(cur())) {
      name += cur();
      advance();
    }
    return name;
  }

  // ---- numeric grammar, loosest level first ----
  double bitLevel() {
    if (depth_ >= kMaxNesting) {
      error(kBraces, " Expected ')'");
      return 0;
    }
    ++depth_;
    double value = comparison();
    while (cur() == '&' || cur() == '|') {
      const char op = cur();
      advance();
      const int64_t a = SaturateTo<int64_t>(value);
      const int64_t b = SaturateTo<int64_t>(comparison());
      value = double(op == '&' ? (a & b) : (a | b));
    }
    --depth_;
    return value;
  }

  double comparison() {
    double value = additive();
    while (IsComparison(cur())) {
      std::string op(1, cur());
      advance();
      if (IsComparison(cur())) {
        op += cur();
        advance();
      }
      const double right = additive();
      if (op == "<")
        value = value < right;
      else if (op == ">")
        value = value > right;
      else if (op == "<=" || op == "=<")
        value = value <= right;
      else if (op == ">=" || op == "=>")
        value = value >= right;
      else if (op == "=" || op == "==")
        value = std::fabs(value - right) <= 1e-10;
      else if (op == "<>" || op == "><")
        value = value != right;
    }
    return value;
  }

  double additive() {
    double value = multiplicative();
    while (cur() == '+' || cur() == '-') {
      const char op = cur();
      advance();
      const double right = multiplicative();
      value = op == '+' ? value + right : value - right;
    }
    return value;
  }

  double multiplicative() {
    double value = power();
    while (cur() == '*' || cur() == '/') {
      const char op = cur();
      advance();
      const double right = power();
      if (op == '*')
        value *= right;
      else
        value = right == 0 ? 0 : value / right;
    }
    if (value > kOverflowLimit) {
      value = kOverflowLimit;
      error(kOverflow, "");
    }
    return value;
  }

  double power() {
    double value = primary();
    if (cur() == '^') {
      advance();
      value = WholePower(value, primary());
    }
    return value;
  }

  double primary() {
    const char c = cur();
    if (IsDigit(c) || c == '-') return number();
    if (c == '(') return bracketed();
    if (IsLetter(c)) return name();
    error(kSyntax, "");
    return -1;
  }

  double bracketed() {
    advance();
    const double value = bitLevel();
    if (cur() != ')') {
      error(kBraces, " Expected ')'");
    } else {
      advance();
      checkNoOperandFollows();
    }
    return value;
  }

  void checkNoOperandFollows() {
    if (IsLetter(cur()) || cur() == '(') error(kOperandMissing, "");
  }

  double number() {
    std::string text;
    for (;;) {
      const char c = cur();
      const bool exponentLetter = c == 'e' || c == 'E' || c == 'd' || c == 'D';
      if (IsDigit(c) || c == '.' || exponentLetter) {
        text += c;
      } else if (c == '-' && !text.empty() && std::string_view("eEdD").find(text.back()) != std::string_view::npos) {
        text += c;
      } else {
        break;
      }
      advance();
    }
    checkNoOperandFollows();
    return TextToDouble(text, true);
  }

  // "[expr]" at the cursor, as the decimal text of its truncated value.
  std::string index() {
    advance();
    const double value = bitLevel();
    if (cur() != ']') {
      error(kBraces, " Expected ']'");
    } else {
      advance();
      checkNoOperandFollows();
    }
    return std::to_string(SaturateTo<int64_t>(value));
  }

  double name() {
    const std::string id = identifier();
    if (cur() == '$') {
      advance();
      return textVariable(cur() == '[' ? id + "$[" + index() + "]" : id + "$");
    }
    if (id == "TRUE") return 1;
    if (id == "FALSE") return 0;
    if (cur() == '(') {
      if (const FunctionRow* row = FindFunction(kNumericFunctions, id)) return numericFunction(*row);
    }
    std::string full = id;
    if (cur() == '[') {
      full += "[" + index() + "]";
      if (cur() == '$') {  // "name[i]$" is the text element "name$[i]"
        advance();
        return textVariable(full.insert(id.size(), "$"));
      }
    }
    if (cur() == '=' && !condition_) {
      advance();
      const double value = bitLevel();
      ev_.variables_.setNumber(full, value);
      return value;
    }
    const Variable* v = ev_.variables_.find(full);
    return v ? v->number : 0;
  }

  std::string textOf(const std::string& name) const {
    const Variable* v = ev_.variables_.find(name);
    return v ? v->text : std::string();
  }

  // A text variable in a numeric expression: its assignment or comparison.
  double textVariable(const std::string& full) {
    if (cur() == '=') {
      advance();
      const std::string value = stringExpression();
      if (condition_) return textOf(full) == value ? 1 : 0;
      ev_.variables_.setText(full, value);
      ev_.lastAssignedString_ = value;
      return 1;
    }
    if (condition_ && (cur() == '<' || cur() == '>')) {
      std::string op(1, cur());
      advance();
      if (cur() == '<' || cur() == '>') {
        op += cur();
        advance();
      }
      const std::string right = stringExpression();
      const int order = textOf(full).compare(right);
      if (op == ">") return order > 0;
      if (op == "<") return order < 0;
      if (op == "<>" || op == "><") return order != 0;
      return 0;
    }
    if (atEnd())
      error(kGeneral, "Using String variable in the wrong place \nor as a part of non-string expression..");
    else
      error(kGeneral, "String on wrong place \nor using string in non-string expression.");
    return 0;
  }

  // ---- string expressions ----
  // Operands joined by '+', one after the other; nothing here recurses per '+'.
  std::string stringExpression() {
    std::string result;
    bool wholeEmpty = false;
    for (;;) {
      const std::string part = stringOperand(wholeEmpty);
      if (!wholeEmpty && result.size() + part.size() > kMaxTextLength) {
        error(kGeneral, kTooLong);
        wholeEmpty = true;
      }
      if (!wholeEmpty) result += part;
      if (cur() != '+') break;
      advance();
    }
    return wholeEmpty ? std::string() : result;
  }

  std::string stringOperand(bool& wholeEmpty) {
    if (cur() == '\'') return literal(wholeEmpty);
    const std::string id = identifier();
    if (cur() == '$' || (cur() == '[' && !id.empty())) {
      std::string full = id + "$";
      if (cur() == '$') {
        advance();
        if (cur() == '[') full += "[" + index() + "]";
      } else {
        full += "[" + index() + "]";  // "name[i]$"
        if (cur() != '$') {
          error(kGeneral, kMixing);
          return {};
        }
        advance();
      }
      return textOf(full);
    }
    if (id.starts_with("CBK_") && cur() != '(') return systemVariable(id);
    if (cur() == '(') {
      if (const FunctionRow* row = FindFunction(kTextFunctions, id)) return textFunction(*row, wholeEmpty);
    }
    if (cur() == '<') return macro();
    error(kGeneral, kMixing);
    return {};
  }

  std::string systemVariable(std::string id) {
    if (id.starts_with("CBK_MP3")) id = "CBK_Audio" + id.substr(7);
    const Variable* v = ev_.variables_.findIgnoringCase(id);
    if (!v) return {};
    if (!v->text.empty()) return v->text;
    if (v->number == kNoNumber) return {};
    return FormatNumber(v->number);
  }

  // Read byte by byte, blanks included. A quote after one backslash is a quote of the
  // text; after two backslashes it closes the literal and one backslash stays.
  std::string literal(bool& wholeEmpty) {
    std::string text;
    size_t i = pos_ + 1;
    for (;;) {
      if (i >= expr_.size()) {
        pos_ = expr_.size();
        error(kGeneral, "Missing ' on the end of constant string.");
        wholeEmpty = true;
        return {};
      }
      const char c = expr_[i++];
      if (c != '\'') {
        text += c;
        continue;
      }
      if (!text.empty() && text.back() == '\\') {
        if (text.size() >= 2 && text[text.size() - 2] == '\\') {
          text.pop_back();
          break;
        }
        text.back() = '\'';
        continue;
      }
      break;
    }
    pos_ = i - 1;
    advance();
    return ev_.owner_ ? ev_.owner_->expandPath(text) : text;
  }

  // "<...>": a path macro, or "<List>" and an index into the song list.
  std::string macro() {
    std::string text;
    while (!atEnd()) {
      const char c = cur();
      text += c;
      advance();
      if (c == '>') break;
    }
    if (text.back() != '>') {
      error(kGeneral, "Expecting >");
      return {};
    }
    if (text == "<List>") {
      std::string written;
      while (IsLetter(cur()) || IsDigit(cur()) || cur() == '.') {
        written += cur();
        advance();
      }
      const int64_t index = SaturateTo<int64_t>(ev_.variables_.resolveNumberArgument(written));
      if (!ev_.owner_) return {};
      return ev_.owner_->songListItem(index).value_or(std::string());
    }
    return ev_.owner_ ? ev_.owner_->expandPath(text) : text;
  }

  // ---- function arguments ----
  // The raw text up to the matching ')', split at commas (quotes do not protect them)
  // into `count` trimmed arguments, single quotes removed. None after an error that
  // voids the call.
  std::optional<std::vector<std::string>> rawArguments(int count) {
    size_t close = pos_ + 1;
    for (int depth = 1; close < expr_.size(); ++close) {
      if (expr_[close] == '(') ++depth;
      if (expr_[close] == ')' && --depth == 0) break;
    }
    if (close >= expr_.size()) {
      pos_ = expr_.size();
      error(kGeneral, "Expecting )");
      return std::nullopt;
    }
    const std::string_view raw = std::string_view(expr_).substr(pos_ + 1, close - pos_ - 1);
    pos_ = close;
    advance();

    std::vector<std::string> arguments;
    if (count == 0) return arguments;
    size_t start = 0;
    for (int k = 0; k < count; ++k) {
      if (start > raw.size()) {
        error(kParameters, "Wrong number of parameters.");
        return std::nullopt;
      }
      // The last argument takes the rest, so a separator written ',' stays whole.
      size_t comma = k + 1 == count ? std::string_view::npos : raw.find(',', start);
      if (comma == std::string_view::npos) comma = raw.size();
      std::string_view piece = Trim(raw.substr(start, comma - start));
      if (!piece.empty() && piece.front() == '\'') {
        if (piece.size() >= 2 && piece.back() == '\'') {
          piece = piece.substr(1, piece.size() - 2);
        } else {
          error(kGeneral, "Expecting '");
          piece.remove_prefix(1);
        }
      }
      arguments.emplace_back(piece);
      start = comma + 1;
    }
    return arguments;
  }

  std::string textArgument(const std::string& raw) const { return ev_.variables_.resolveTextArgument(raw); }
  double numberArgument(const std::string& raw) const { return ev_.variables_.resolveNumberArgument(raw); }
  int64_t integerArgument(const std::string& raw) const {
    if (const Variable* v = ev_.variables_.lookup(raw)) return SaturateTo<int64_t>(v->number);
    return TextToInteger(raw);
  }
  bool flagArgument(const std::string& raw) const {
    if (const Variable* v = ev_.variables_.lookup(raw)) return SaturateTo<int64_t>(v->number) == 1;
    return raw == "true" || raw == "TRUE" || raw == "1";
  }
  std::string separatorArgument(const std::string& raw) const {
    if (std::optional<std::string> hex = HexSeparator(raw)) return *hex;
    return textArgument(raw);
  }

  // A file argument as a path of this machine, or none.
  std::optional<std::string> filePath(const std::string& documentPath) const {
    return ev_.owner_->resolveFile(ev_.owner_->expandPath(documentPath));
  }

  // ---- numeric functions ----
  double numericFunction(const FunctionRow& row) {
    switch (row.fn) {
      case Fn::Rnd: {
        const double n = bracketed();
        return std::trunc(ev_.random_.next() * (1.0 / ScriptRandom::kMax) * n + 0.5);
      }
      case Fn::Int: return std::trunc(bracketed());
      case Fn::Abs: return std::trunc(std::fabs(bracketed()));
      case Fn::Val: {
        advance();
        const std::string text = stringExpression();
        if (cur() != ')')
          error(kGeneral, "Expecting: ')'");
        else
          advance();
        return TextToDouble(text);
      }
      default: break;
    }

    const std::optional<std::vector<std::string>> args = rawArguments(row.arguments);
    if (!args) return 0;
    const std::vector<std::string>& a = *args;
    if (row.fn == Fn::UsingWinNt) return 1;
    EvaluatorHost* owner = ev_.owner_;
    if (!owner) return 0;

    switch (row.fn) {
      case Fn::Ord: {
        const std::string s = textArgument(a[0]);
        return s.empty() ? 0 : double(static_cast<unsigned char>(s[0]));
      }
      case Fn::Len: return double(textArgument(a[0]).size());
      case Fn::Pos: {
        const std::string sub = textArgument(a[0]);
        if (sub.empty()) return 0;
        const size_t at = textArgument(a[1]).find(sub);
        return at == std::string::npos ? 0 : double(at + 1);
      }
      case Fn::GetArrayNum: {
        const std::string& s = a[0];
        if (s.empty() || (s.back() != '$' && s.find("$[", 1) == std::string::npos)) return 0;
        const std::string text = ev_.variables_.getText(s).value_or(std::string());
        return double(CountSeparators(text, separatorArgument(a[1])));
      }
      case Fn::Window: return owner->windowMetric(WindowMetric(row.metric));
      case Fn::Nol: {
        const std::string name = textArgument(a[0]);
        if (name.empty()) return 0;
        const std::optional<std::string> path = filePath(name);
        const std::optional<int64_t> lines = path ? CountFileLines(*path) : std::nullopt;
        return lines ? double(*lines) : 0;
      }
      case Fn::StrToFile: {
        const std::string name = textArgument(a[0]);
        if (name.empty()) return 0;
        const std::string shown = owner->expandPath(name);
        const std::optional<std::string> path = owner->resolveFile(shown);
        const FileWriteResult r = path ? WriteTextToFile(*path, textArgument(a[1]), flagArgument(a[2]),
                                                         flagArgument(a[3]))
                                       : FileWriteResult::CannotCreate;
        if (r == FileWriteResult::CannotCreate) owner->showMessage("Couldn't create the file!" + shown);
        return r == FileWriteResult::Ok ? 1 : 0;
      }
      case Fn::StrToLine: {
        const std::string name = textArgument(a[0]);
        if (name.empty()) return 0;
        const std::string shown = owner->expandPath(name);
        const std::optional<std::string> path = owner->resolveFile(shown);
        if (!path) return 0;
        const LineWriteResult r =
            WriteTextAtLine(*path, textArgument(a[1]), numberArgument(a[2]), flagArgument(a[3]));
        if (r == LineWriteResult::CannotCreateTemporary)
          owner->showMessage("Couldn't create temporary file!" + shown + ".tmp");
        return r == LineWriteResult::Ok ? 1 : 0;
      }
      case Fn::ProcFreq: return owner->processorMhz();
      case Fn::Object: return owner->objectMetric(ObjectMetric(row.metric), textArgument(a[0]));
      case Fn::GetVideoParam:
        return owner->videoParam(textArgument(a[0]), AnsiLower(Trim(textArgument(a[1]))));
      default: return 0;
    }
  }

  // ---- text functions ----
  std::string textFunction(const FunctionRow& row, bool& wholeEmpty) {
    const std::optional<std::vector<std::string>> args = rawArguments(row.arguments);
    if (!args) {
      wholeEmpty = true;
      return {};
    }
    EvaluatorHost* owner = ev_.owner_;
    if (!owner) return {};
    const std::vector<std::string>& a = *args;
    std::optional<std::string> result = textResult(row, a, *owner);
    if (!result || result->size() > kMaxTextLength) {
      error(kGeneral, kTooLong);
      return {};
    }
    return std::move(*result);
  }

  // None when the result would be too long.
  std::optional<std::string> textResult(const FunctionRow& row, const std::vector<std::string>& a,
                                        EvaluatorHost& owner) {
    switch (row.fn) {
      case Fn::Char: return FormatNumber(numberArgument(a[0]));
      case Fn::Chr: {
        const char c = char(integerArgument(a[0]) & 0xff);
        return c == '\0' ? std::string() : std::string(1, c);
      }
      case Fn::GetArrayItem: {
        if (!NamesTextVariable(a[0])) return std::string();
        const std::string text = ev_.variables_.getText(a[0]).value_or(std::string());
        return ArrayItem(text, integerArgument(a[1]), separatorArgument(a[2]));
      }
      case Fn::WinVer: {
        const std::optional<SystemVersion> v = owner.systemVersion();
        if (!v) return std::string();
        const uint32_t build = v->major == 4 ? (v->build & 0xffffu) : v->build;
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%1u.%02u.%04u", v->major, v->minor, build);
        return std::string(buffer);
      }
      case Fn::ExtractDrive:
      case Fn::ExtractDir:
      case Fn::ExtractName:
      case Fn::ExtractExt: {
        const std::string path = textArgument(a[0]);
        if (path.empty()) return std::string();
        const PathParts parts = SplitPath(owner.expandPath(path));
        if (row.fn == Fn::ExtractDrive) return parts.drive;
        if (row.fn == Fn::ExtractDir) return parts.dir;
        if (row.fn == Fn::ExtractName) return parts.name;
        return parts.ext;
      }
      case Fn::Low: return AnsiLower(textArgument(a[0]));
      case Fn::Upp: return AnsiUpper(textArgument(a[0]));
      case Fn::StrCopy: return StrCopy(textArgument(a[0]), integerArgument(a[1]), integerArgument(a[2]));
      case Fn::StrDel: return StrDel(textArgument(a[0]), integerArgument(a[1]), integerArgument(a[2]));
      case Fn::StrIns: return StrIns(textArgument(a[0]), textArgument(a[1]), integerArgument(a[2]));
      case Fn::StrChange:
        return StrChange(textArgument(a[0]), textArgument(a[1]), textArgument(a[2]), kMaxTextLength);
      case Fn::StrGet: return StrGet(textArgument(a[0]), integerArgument(a[1]));
      case Fn::StrSet: return StrSet(textArgument(a[0]), integerArgument(a[1]), textArgument(a[2]));
      case Fn::StrOfChar: return StrOfChar(textArgument(a[0]), integerArgument(a[1]), kMaxTextLength);
      case Fn::GetMemory: {
        const std::optional<MemoryStatus> m = owner.physicalMemory();
        if (!m) return std::string();
        return std::to_string(SaturateTo<int32_t>(int64_t(m->totalBytes >> 20))) + "/" +
               std::to_string(SaturateTo<int32_t>(int64_t(m->availableBytes >> 20)));
      }
      case Fn::ProcType: return owner.processorDescription();
      case Fn::StrFromFile: {
        const std::optional<std::string> path = filePath(textArgument(a[0]));
        if (!path) return std::string();
        std::string text;
        const LineReadResult r =
            ReadLinesFromFile(*path, integerArgument(a[1]), integerArgument(a[2]), kMaxTextLength, text);
        if (r == LineReadResult::TooLong) return std::nullopt;
        return text;
      }
      case Fn::CurrentObject: return owner.currentObject();
      default: return std::string();
    }
  }

  ExpressionEvaluator& ev_;
  std::string expr_;
  size_t pos_ = 0;  // the current character; expr_.size() at the end
  bool condition_;
  int depth_ = 0;
};

ExpressionEvaluator::ExpressionEvaluator() : ExpressionEvaluator(uint32_t(std::time(nullptr))) {}

ExpressionEvaluator::ExpressionEvaluator(uint32_t randomSeed) { seedRandom(randomSeed); }

void ExpressionEvaluator::seedRandom(uint32_t seed) {
  random_.seed(seed);
  // The first draws after seeding follow the seed too closely.
  for (int i = 0; i < 3; ++i) random_.next();
}

double ExpressionEvaluator::evaluate(std::string_view text, EvaluationMode mode) {
  errorIndex_ = 0;
  errorText_.clear();
  errorPlace_.clear();
  Parser parser(*this, text, mode);
  return parser.run();
}

std::optional<std::string> ExpressionEvaluator::check(std::string_view text, EvaluationMode mode) {
  evaluate(text, mode);
  if (!hasError()) return std::nullopt;
  return errorMessage();
}

std::string ExpressionEvaluator::formatNumber(double value) { return FormatNumber(value); }

std::optional<std::string> CheckExpression(std::string_view text, EvaluationMode mode) {
  ExpressionEvaluator checker(0);
  return checker.check(text, mode);
}

}  // namespace ksx
