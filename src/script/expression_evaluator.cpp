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
#include "script/support.h"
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


// ---- the tree ----

enum class NodeKind : uint8_t {
  // numbers
  Const, Pass, Chain, Power, NumGet, NumSet, TextAssign, TextCompare, TextBad, Rnd, Int, Abs, Val,
  NumFunc,
  // texts
  StrExpr, Literal, TextGet, SysVar, TextFunc, Macro, ListMacro, Empty,
};

// Where the first error found while reading the text is raised: evaluation order is
// reading order, so the walk raises it at the same point among the errors that only
// values can cause (overflow, overlong texts).
enum class Mark : uint8_t { None, Before, After };

struct Node {
  explicit Node(NodeKind k) : kind(k) {}

  NodeKind kind;
  Mark mark = Mark::None;
  bool overflowCheck = false;  // a product level: values above the limit are capped
  bool voided = false;         // StrExpr: the whole text is empty; TextFunc: no call
  bool unsupported = false;    // NumFunc, TextFunc: a function this player does not do yet
  char op = 0;                 // TextCompare
  int a = -1;                  // children
  int b = -1;
  uint32_t first = 0;          // Chain and StrExpr: their links
  uint32_t count = 0;
  size_t position = 0;         // cursor where a value-caused error is placed
  double number = 0;
  mutable size_t slot = VariableStore::npos;  // where `name` was found, in the store
  mutable uint64_t slotStore = 0;             // of this identity
  std::string name;            // variable name (before its index), literal, macro
  const FunctionRow* function = nullptr;
  std::vector<std::string> args;
  mutable VariableStore::Elements* elements = nullptr;  // the array `name` names
  mutable uint64_t elementsStore = 0;
};

struct Link {
  char op;          // Chain: & | < > l(<=) g(>=) = n(<>) x(no operator) + - * /
  int node;
  size_t position;  // StrExpr: cursor after the operand
};

}  // namespace

// One step of a flat program: the arithmetic of a tree that holds only numbers,
// variables, elements, assignments and operators, in the order the walk would take.
struct Step {
  enum Kind : uint8_t { Const, Get, GetElement, Set, SetElement, Operator, Check };
  Kind kind;
  char op = 0;         // Operator: as Link::op
  bool check = false;  // the value it leaves is capped at the overflow limit
  size_t position = 0;
  double number = 0;
  const Node* node = nullptr;
};

// Values a flat program keeps at once; deeper trees are walked.
constexpr size_t kFlatStack = 32;

struct ExpressionEvaluator::Compiled {
  std::string expr;
  std::vector<Node> nodes;
  std::vector<Link> links;
  int root = -1;
  int errorIndex = 0;  // the first error found while reading
  std::string errorText;
  std::string errorPlace;
  std::vector<Step> program;  // empty when the tree must be walked
};


// Reads an expression text into a tree. Mirrors the grammar character by character;
// nothing here looks at variables or the owner, so a tree serves every later run.
class ExpressionEvaluator::Compiler {
 public:
  Compiler(Compiled& out, std::string_view text, EvaluationMode mode)
      : c_(out), condition_(mode == EvaluationMode::Condition) {
    text = Trim(text);
    // A text ends at a NUL byte, as it would for the library functions it meets.
    c_.expr = text.substr(0, text.find('\0'));
    skipBlanks();
  }

  void run() {
    int root = bitLevel();
    bool first = false;
    if (cur() == ')')
      first = error(kBraces, " : You have more ')' braces than '('");
    else if (!atEnd())
      first = error(kLeftover, "", c_.expr);
    if (first) root = markAfter(root);
    c_.root = root;
    Flattener(c_).run(c_.program);
  }

 private:
  // ---- cursor ----
  bool atEnd() const { return pos_ >= c_.expr.size(); }
  char cur() const { return atEnd() ? '\0' : c_.expr[pos_]; }
  void skipBlanks() {
    while (pos_ < c_.expr.size() && (c_.expr[pos_] == ' ' || c_.expr[pos_] == '\t')) ++pos_;
  }
  // Blanks never count: the cursor moves to the next character that is no blank.
  void advance() {
    if (!atEnd()) ++pos_;
    skipBlanks();
  }

  // True for the first error: the caller marks where it is raised.
  bool error(int index, std::string_view detail, std::optional<std::string_view> place = std::nullopt) {
    if (c_.errorIndex != 0) return false;
    c_.errorIndex = index;
    c_.errorText = std::string(ErrorTableText(index)) + " " + std::string(detail);
    c_.errorPlace = place ? std::string(*place) : c_.expr.substr(0, pos_ + 1) + " ?????";
    return true;
  }

  int add(Node node) {
    c_.nodes.push_back(std::move(node));
    return int(c_.nodes.size() - 1);
  }
  int constant(double value, bool marked = false) {
    Node n(NodeKind::Const);
    n.number = value;
    if (marked) n.mark = Mark::After;
    return add(std::move(n));
  }
  int markAfter(int child) {
    Node n(NodeKind::Pass);
    n.a = child;
    n.mark = Mark::After;
    return add(std::move(n));
  }
  int chain(int first, const std::vector<Link>& links) {
    if (links.empty()) return first;
    Node n(NodeKind::Chain);
    n.a = first;
    n.first = uint32_t(c_.links.size());
    n.count = uint32_t(links.size());
    c_.links.insert(c_.links.end(), links.begin(), links.end());
    return add(std::move(n));
  }

  std::string identifier() {
    std::string name;
    while (IsLetter(cur()) || IsDigit(cur())) {
      name += cur();
      advance();
    }
    return name;
  }

  // ---- numeric grammar, loosest level first ----
  int bitLevel() {
    if (depth_ >= kMaxNesting) return constant(0, error(kBraces, " Expected ')'"));
    ++depth_;
    const int first = comparison();
    std::vector<Link> links;
    while (cur() == '&' || cur() == '|') {
      const char op = cur();
      advance();
      links.push_back({op, comparison(), 0});
    }
    --depth_;
    return chain(first, links);
  }

  int comparison() {
    const int first = additive();
    std::vector<Link> links;
    while (IsComparison(cur())) {
      std::string op(1, cur());
      advance();
      if (IsComparison(cur())) {
        op += cur();
        advance();
      }
      char code = 'x';
      if (op == "<") code = '<';
      else if (op == ">") code = '>';
      else if (op == "<=" || op == "=<") code = 'l';
      else if (op == ">=" || op == "=>") code = 'g';
      else if (op == "=" || op == "==") code = '=';
      else if (op == "<>" || op == "><") code = 'n';
      links.push_back({code, additive(), 0});
    }
    return chain(first, links);
  }

  int additive() {
    const int first = multiplicative();
    std::vector<Link> links;
    while (cur() == '+' || cur() == '-') {
      const char op = cur();
      advance();
      links.push_back({op, multiplicative(), 0});
    }
    return chain(first, links);
  }

  int multiplicative() {
    const int first = power();
    std::vector<Link> links;
    while (cur() == '*' || cur() == '/') {
      const char op = cur();
      advance();
      links.push_back({op, power(), 0});
    }
    int result = chain(first, links);
    const Node& n = c_.nodes[size_t(result)];
    if (n.kind == NodeKind::Const && n.mark == Mark::None && !(n.number > kOverflowLimit)) return result;
    if (n.overflowCheck) {  // a bracketed product: the outer check is a step of its own
      Node pass(NodeKind::Pass);
      pass.a = result;
      result = add(std::move(pass));
    }
    c_.nodes[size_t(result)].overflowCheck = true;
    c_.nodes[size_t(result)].position = pos_;
    return result;
  }

  int power() {
    const int base = primary();
    if (cur() != '^') return base;
    advance();
    Node n(NodeKind::Power);
    n.a = base;
    n.b = primary();
    return add(std::move(n));
  }

  int primary() {
    const char c = cur();
    if (IsDigit(c) || c == '-') return number();
    if (c == '(') return bracketed();
    if (IsLetter(c)) return name();
    return constant(-1, error(kSyntax, ""));
  }

  int bracketed() {
    advance();
    int inner = bitLevel();
    bool first;
    if (cur() != ')') {
      first = error(kBraces, " Expected ')'");
    } else {
      advance();
      first = operandFollows();
    }
    return first ? markAfter(inner) : inner;
  }

  bool operandFollows() { return (IsLetter(cur()) || cur() == '(') && error(kOperandMissing, ""); }

  int number() {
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
    const bool first = operandFollows();
    return constant(TextToDouble(text, true), first);
  }

  // "[expr]" at the cursor: the index expression.
  int index() {
    advance();
    int inner = bitLevel();
    bool first;
    if (cur() != ']') {
      first = error(kBraces, " Expected ']'");
    } else {
      advance();
      first = operandFollows();
    }
    return first ? markAfter(inner) : inner;
  }

  int name() {
    const std::string id = identifier();
    if (cur() == '$') {
      advance();
      const int at = cur() == '[' ? index() : -1;
      return textVariable(id + "$", at);
    }
    if (id == "TRUE") return constant(1);
    if (id == "FALSE") return constant(0);
    if (cur() == '(') {
      if (const FunctionRow* row = FindFunction(kNumericFunctions, id)) return numericFunction(*row);
    }
    int at = -1;
    if (cur() == '[') {
      at = index();
      if (cur() == '$') {  // "name[i]$" is the text element "name$[i]"
        advance();
        return textVariable(id + "$", at);
      }
    }
    Node n(NodeKind::NumGet);
    n.name = id;
    n.a = at;
    if (cur() == '=' && !condition_) {
      advance();
      n.kind = NodeKind::NumSet;
      n.b = bitLevel();
    }
    return add(std::move(n));
  }

  // A text variable in a numeric expression: its assignment or comparison.
  int textVariable(std::string base, int at) {
    Node n(NodeKind::TextBad);
    n.name = std::move(base);
    n.a = at;
    if (cur() == '=') {
      advance();
      n.kind = condition_ ? NodeKind::TextCompare : NodeKind::TextAssign;
      n.op = '=';
      n.b = stringExpression();
      return add(std::move(n));
    }
    if (condition_ && (cur() == '<' || cur() == '>')) {
      std::string op(1, cur());
      advance();
      if (cur() == '<' || cur() == '>') {
        op += cur();
        advance();
      }
      n.kind = NodeKind::TextCompare;
      n.op = op == ">" ? '>' : op == "<" ? '<' : (op == "<>" || op == "><") ? 'n' : 'x';
      n.b = stringExpression();
      return add(std::move(n));
    }
    const bool first =
        atEnd() ? error(kGeneral, "Using String variable in the wrong place \nor as a part of non-string expression..")
                : error(kGeneral, "String on wrong place \nor using string in non-string expression.");
    if (first) n.mark = Mark::After;
    return add(std::move(n));
  }

  // ---- string expressions ----
  // Operands joined by '+', one after the other; nothing here recurses per '+'.
  int stringExpression() {
    bool voided = false;
    std::vector<Link> operands;
    for (;;) {
      const int operand = stringOperand(voided);
      operands.push_back({0, operand, pos_});
      if (cur() != '+') break;
      advance();
    }
    Node n(NodeKind::StrExpr);
    n.voided = voided;
    n.first = uint32_t(c_.links.size());
    n.count = uint32_t(operands.size());
    c_.links.insert(c_.links.end(), operands.begin(), operands.end());
    return add(std::move(n));
  }

  int textNode(NodeKind kind, std::string name, bool marked = false) {
    Node n(kind);
    n.name = std::move(name);
    if (marked) n.mark = Mark::After;
    return add(std::move(n));
  }

  int stringOperand(bool& voided) {
    if (cur() == '\'') return literal(voided);
    const std::string id = identifier();
    if (cur() == '$' || (cur() == '[' && !id.empty())) {
      int at = -1;
      if (cur() == '$') {
        advance();
        if (cur() == '[') at = index();
      } else {
        at = index();  // "name[i]$"
        if (cur() != '$') {
          Node n(NodeKind::Empty);
          n.a = at;
          if (error(kGeneral, kMixing)) n.mark = Mark::After;
          return add(std::move(n));
        }
        advance();
      }
      Node n(NodeKind::TextGet);
      n.name = id + "$";
      n.a = at;
      return add(std::move(n));
    }
    if (id.starts_with("CBK_") && cur() != '(')
      return textNode(NodeKind::SysVar, id.starts_with("CBK_MP3") ? "CBK_Audio" + id.substr(7) : id);
    if (cur() == '(') {
      if (const FunctionRow* row = FindFunction(kTextFunctions, id)) return textFunction(*row, voided);
    }
    if (cur() == '<') return macro();
    return textNode(NodeKind::Empty, {}, error(kGeneral, kMixing));
  }

  // Read byte by byte, blanks included. A quote after one backslash is a quote of the
  // text; after two backslashes it closes the literal and one backslash stays.
  int literal(bool& voided) {
    std::string text;
    size_t i = pos_ + 1;
    for (;;) {
      if (i >= c_.expr.size()) {
        pos_ = c_.expr.size();
        voided = true;
        return textNode(NodeKind::Empty, {}, error(kGeneral, "Missing ' on the end of constant string."));
      }
      const char c = c_.expr[i++];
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
    return textNode(NodeKind::Literal, std::move(text));
  }

  // "<...>": a path macro, or "<List>" and an index into the song list.
  int macro() {
    std::string text;
    while (!atEnd()) {
      const char c = cur();
      text += c;
      advance();
      if (c == '>') break;
    }
    if (text.back() != '>') return textNode(NodeKind::Empty, {}, error(kGeneral, "Expecting >"));
    if (text != "<List>") return textNode(NodeKind::Macro, std::move(text));
    std::string written;
    while (IsLetter(cur()) || IsDigit(cur()) || cur() == '.') {
      written += cur();
      advance();
    }
    return textNode(NodeKind::ListMacro, std::move(written));
  }

  // ---- function arguments ----
  // The raw text up to the matching ')', split at commas (quotes do not protect them)
  // into `count` trimmed arguments, single quotes removed. None after an error that
  // voids the call; `first` tells whether that error was the first.
  std::optional<std::vector<std::string>> rawArguments(int count, bool& first) {
    first = false;
    size_t close = pos_ + 1;
    for (int depth = 1; close < c_.expr.size(); ++close) {
      if (c_.expr[close] == '(') ++depth;
      if (c_.expr[close] == ')' && --depth == 0) break;
    }
    if (close >= c_.expr.size()) {
      pos_ = c_.expr.size();
      first = error(kGeneral, "Expecting )");
      return std::nullopt;
    }
    const std::string_view raw = std::string_view(c_.expr).substr(pos_ + 1, close - pos_ - 1);
    pos_ = close;
    advance();

    std::vector<std::string> arguments;
    size_t start = 0;
    for (int k = 0; k < count; ++k) {
      if (start > raw.size()) {
        first = error(kParameters, "Wrong number of parameters.") || first;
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
          first = error(kGeneral, "Expecting '") || first;
          piece.remove_prefix(1);
        }
      }
      arguments.emplace_back(piece);
      start = comma + 1;
    }
    return arguments;
  }

  int numericFunction(const FunctionRow& row) {
    Node n(NodeKind::NumFunc);
    n.function = &row;
    switch (row.fn) {
      case Fn::Rnd: n.kind = NodeKind::Rnd; n.a = bracketed(); return add(std::move(n));
      case Fn::Int: n.kind = NodeKind::Int; n.a = bracketed(); return add(std::move(n));
      case Fn::Abs: n.kind = NodeKind::Abs; n.a = bracketed(); return add(std::move(n));
      case Fn::Val:
        advance();
        n.kind = NodeKind::Val;
        n.a = stringExpression();
        if (cur() != ')') {
          if (error(kGeneral, "Expecting: ')'")) n.mark = Mark::After;
        } else {
          advance();
        }
        return add(std::move(n));
      default: break;
    }
    bool first;
    std::optional<std::vector<std::string>> args = rawArguments(row.arguments, first);
    if (!args) return constant(0, first);
    n.args = std::move(*args);
    n.unsupported = !FunctionSupported(row.name);
    if (first) n.mark = Mark::Before;
    return add(std::move(n));
  }

  int textFunction(const FunctionRow& row, bool& voided) {
    Node n(NodeKind::TextFunc);
    n.function = &row;
    n.unsupported = !FunctionSupported(row.name);
    bool first;
    std::optional<std::vector<std::string>> args = rawArguments(row.arguments, first);
    if (args) {
      n.args = std::move(*args);
    } else {
      n.voided = true;
      voided = true;
    }
    if (first) n.mark = Mark::Before;
    n.position = pos_;
    return add(std::move(n));
  }

  // Turns a tree without marks into steps; false when it holds anything else.
  class Flattener {
   public:
    explicit Flattener(const Compiled& c) : c_(c) {}

    bool run(std::vector<Step>& program) {
      if (c_.errorIndex != 0 || c_.root < 0 || !emit(c_.root)) return false;
      program = std::move(steps_);
      return true;
    }

   private:
    bool push() { return ++height_ <= kFlatStack; }

    bool emit(int id) {
      const Node& n = c_.nodes[size_t(id)];
      if (n.mark != Mark::None) return false;
      switch (n.kind) {
        case NodeKind::Const:
          if (!push()) return false;
          steps_.push_back({Step::Const, 0, false, 0, n.number, nullptr});
          break;
        case NodeKind::NumGet:
          if (n.a >= 0) {
            if (!emit(n.a)) return false;
            steps_.push_back({Step::GetElement, 0, false, 0, 0, &n});
          } else {
            if (!push()) return false;
            steps_.push_back({Step::Get, 0, false, 0, 0, &n});
          }
          break;
        case NodeKind::NumSet:
          if (n.a >= 0) {
            if (!emit(n.a) || !emit(n.b)) return false;
            steps_.push_back({Step::SetElement, 0, false, 0, 0, &n});
            --height_;
          } else {
            if (!emit(n.b)) return false;
            steps_.push_back({Step::Set, 0, false, 0, 0, &n});
          }
          break;
        case NodeKind::Chain:
          if (!emit(n.a)) return false;
          for (uint32_t i = 0; i < n.count; ++i) {
            const Link& link = c_.links[n.first + i];
            if (!emit(link.node)) return false;
            steps_.push_back({Step::Operator, link.op, false, 0, 0, nullptr});
            --height_;
          }
          break;
        case NodeKind::Pass:
          if (!emit(n.a)) return false;
          if (n.overflowCheck) steps_.push_back({Step::Check, 0, false, 0, 0, nullptr});
          break;
        default:
          return false;
      }
      if (n.overflowCheck) {
        steps_.back().check = true;
        steps_.back().position = n.position;
      }
      return true;
    }

    const Compiled& c_;
    std::vector<Step> steps_;
    size_t height_ = 0;
  };

  Compiled& c_;
  size_t pos_ = 0;  // the current character; expr.size() at the end
  bool condition_;
  int depth_ = 0;
};

// Walks a tree against the variables and the owner.
class ExpressionEvaluator::Runner {
 public:
  Runner(ExpressionEvaluator& evaluator, const Compiled& compiled) : ev_(evaluator), c_(compiled) {}

  double run() { return c_.program.empty() ? num(c_.root) : runProgram(); }

 private:
  void raiseMarked() { ev_.recordError(c_.errorIndex, c_.errorText, c_.errorPlace); }
  void raiseAt(int index, std::string_view detail, size_t position) {
    if (ev_.errorIndex_ != 0) return;
    ev_.recordError(index, std::string(ErrorTableText(index)) + " " + std::string(detail),
                    c_.expr.substr(0, position + 1) + " ?????");
  }

  const Node& node(int id) const { return c_.nodes[size_t(id)]; }

  // The flat form: what the walk computes, step for step, errors in the same order.
  double runProgram() {
    std::array<double, kFlatStack> stack;
    size_t top = 0;
    for (const Step& step : c_.program) {
      switch (step.kind) {
        case Step::Const: stack[top++] = step.number; break;
        case Step::Get: {
          const size_t s = slot(*step.node);
          stack[top++] = s == VariableStore::npos ? 0 : ev_.variables_.at(s).number;
          break;
        }
        case Step::GetElement: {
          const size_t s = elementSlot(*step.node, SaturateTo<int64_t>(stack[top - 1]));
          stack[top - 1] = s == VariableStore::npos ? 0 : ev_.variables_.at(s).number;
          break;
        }
        case Step::Set: {
          const Node& n = *step.node;
          const size_t s = slot(n);
          if (s == VariableStore::npos)
            ev_.variables_.setNumber(n.name, stack[top - 1]);
          else
            ev_.variables_.setNumberAt(s, stack[top - 1]);
          break;
        }
        case Step::SetElement: {
          const double v = stack[--top];
          const int64_t index = SaturateTo<int64_t>(stack[top - 1]);
          if (const size_t s = elementSlot(*step.node, index); s != VariableStore::npos)
            ev_.variables_.setNumberAt(s, v);
          else
            newElement(*step.node, index, v);
          stack[top - 1] = v;
          break;
        }
        case Step::Operator: {
          const double r = stack[--top];
          stack[top - 1] = combine(stack[top - 1], step.op, r);
          break;
        }
        case Step::Check: break;
      }
      if (step.check && stack[top - 1] > kOverflowLimit) {
        stack[top - 1] = kOverflowLimit;
        raiseAt(kOverflow, "", step.position);
      }
    }
    return stack[0];
  }

  [[gnu::always_inline]] static double combine(double v, char op, double r) {
    switch (op) {
      case '&': return double(SaturateTo<int64_t>(v) & SaturateTo<int64_t>(r));
      case '|': return double(SaturateTo<int64_t>(v) | SaturateTo<int64_t>(r));
      case '<': return v < r;
      case '>': return v > r;
      case 'l': return v <= r;
      case 'g': return v >= r;
      case '=': return std::fabs(v - r) <= 1e-10;
      case 'n': return v != r;
      case '+': return v + r;
      case '-': return v - r;
      case '*': return v * r;
      case '/': return r == 0 ? 0 : v / r;
      default: return v;  // an unknown comparison keeps the left value
    }
  }

  // The record named by a node without index, found once and then by position.
  size_t slot(const Node& n) {
    VariableStore& vars = ev_.variables_;
    if (n.slotStore == vars.identity()) return n.slot;
    n.slot = vars.slotOf(n.name);
    // A miss is looked up again next time: the variable may be created meanwhile.
    n.slotStore = n.slot == VariableStore::npos ? 0 : vars.identity();
    return n.slot;
  }

  // The record of the element `index` of the array a node names, found by position.
  size_t elementSlot(const Node& n, int64_t index) {
    VariableStore& vars = ev_.variables_;
    if (n.elementsStore != vars.identity()) {
      n.elements = vars.array(n.name);
      // A missing array is looked up again next time, as a missing variable is.
      n.elementsStore = n.elements ? vars.identity() : 0;
    }
    return n.elements ? vars.elementSlot(*n.elements, index) : VariableStore::npos;
  }
  int64_t indexOf(const Node& n) { return SaturateTo<int64_t>(operandValue(n.a)); }

  // After elementSlot missed: the array it found, if any, takes the element directly.
  void newElement(const Node& n, int64_t index, double value) {
    if (n.elements)
      ev_.variables_.setElementNumber(*n.elements, index, value);
    else
      ev_.variables_.setElementNumber(n.name, index, value);
  }

  std::string textOf(const Node& n) {
    const size_t s = n.a >= 0 ? elementSlot(n, indexOf(n)) : slot(n);
    return s == VariableStore::npos ? std::string() : ev_.variables_.at(s).text.str();
  }

  double num(int id) {
    const Node& n = node(id);
    if (n.mark == Mark::Before) raiseMarked();
    double v = 0;
    switch (n.kind) {
      case NodeKind::Const: v = n.number; break;
      case NodeKind::Pass: v = operandValue(n.a); break;
      case NodeKind::Chain: v = chain(n); break;
      case NodeKind::Power: {
        const double base = num(n.a);
        v = WholePower(base, num(n.b));
        break;
      }
      case NodeKind::NumGet: {
        if (n.a >= 0) {
          v = indexedNumber(n);
        } else {
          const size_t s = slot(n);
          v = s == VariableStore::npos ? 0 : ev_.variables_.at(s).number;
        }
        break;
      }
      case NodeKind::NumSet: {
        if (n.a >= 0) {
          v = setIndexedNumber(n);
        } else {
          v = operandValue(n.b);
          const size_t s = slot(n);
          if (s == VariableStore::npos)
            ev_.variables_.setNumber(n.name, v);
          else
            ev_.variables_.setNumberAt(s, v);
        }
        break;
      }
      case NodeKind::TextAssign: v = assignText(n); break;
      case NodeKind::TextCompare: v = compareText(n); break;
      case NodeKind::TextBad:
        if (n.a >= 0) num(n.a);
        break;
      case NodeKind::Rnd: {
        const double range = num(n.a);
        v = std::trunc(ev_.random_.next() * (1.0 / ScriptRandom::kMax) * range + 0.5);
        break;
      }
      case NodeKind::Int: v = std::trunc(num(n.a)); break;
      case NodeKind::Abs: v = std::trunc(std::fabs(num(n.a))); break;
      case NodeKind::Val: v = valueOfText(n.a); break;
      case NodeKind::NumFunc: v = numericFunction(n); break;
      default: break;
    }
    if (n.mark == Mark::After) raiseMarked();
    if (n.overflowCheck && v > kOverflowLimit) {
      v = kOverflowLimit;
      raiseAt(kOverflow, "", n.position);
    }
    return v;
  }

  // Out of line: texts and built names would weigh on every step of `num`.
  [[gnu::noinline]] double valueOfText(int id) { return TextToDouble(str(id)); }

  [[gnu::noinline]] double indexedNumber(const Node& n) {
    const size_t s = elementSlot(n, indexOf(n));
    return s == VariableStore::npos ? 0 : ev_.variables_.at(s).number;
  }

  // The index first, then the value, as the text reads.
  [[gnu::noinline]] double setIndexedNumber(const Node& n) {
    const int64_t index = indexOf(n);
    const double v = operandValue(n.b);
    if (const size_t s = elementSlot(n, index); s != VariableStore::npos)
      ev_.variables_.setNumberAt(s, v);
    else
      newElement(n, index, v);
    return v;
  }

  [[gnu::noinline]] double assignText(const Node& n) {
    const bool indexed = n.a >= 0;
    const int64_t index = indexed ? indexOf(n) : 0;
    std::string value = str(n.b);
    const size_t s = indexed ? elementSlot(n, index) : slot(n);
    if (s != VariableStore::npos)
      ev_.variables_.setTextAt(s, value);
    else if (indexed)
      ev_.variables_.setElementText(n.name, index, value);
    else
      ev_.variables_.setText(n.name, value);
    ev_.lastAssignedString_ = std::move(value);
    return 1;
  }

  [[gnu::noinline]] double compareText(const Node& n) {
    const std::string mine = textOf(n);
    const std::string right = str(n.b);
    const int order = mine.compare(right);
    switch (n.op) {
      case '=': return order == 0;
      case '>': return order > 0;
      case '<': return order < 0;
      case 'n': return order != 0;
      default: return 0;
    }
  }

  // Constants and plain variables, the usual operands, and operator chains, without a
  // step through `num`: the same value and the same overflow check.
  double operandValue(int id) {
    const Node& n = node(id);
    if (n.mark != Mark::None) return num(id);
    double v;
    if (n.kind == NodeKind::Const) {
      v = n.number;
    } else if (n.kind == NodeKind::NumGet && n.a < 0) {
      const size_t s = slot(n);
      v = s == VariableStore::npos ? 0 : ev_.variables_.at(s).number;
    } else if (n.kind == NodeKind::Chain) {
      v = chain(n);
    } else {
      return num(id);
    }
    if (n.overflowCheck && v > kOverflowLimit) {
      v = kOverflowLimit;
      raiseAt(kOverflow, "", n.position);
    }
    return v;
  }

  double chain(const Node& n) {
    double v = operandValue(n.a);
    for (uint32_t i = 0; i < n.count; ++i) {
      const Link& link = c_.links[n.first + i];
      v = combine(v, link.op, operandValue(link.node));
    }
    return v;
  }

  // A StrExpr node.
  std::string str(int id) {
    const Node& n = node(id);
    std::string result;
    bool voided = n.voided;
    for (uint32_t i = 0; i < n.count; ++i) {
      const Link& link = c_.links[n.first + i];
      std::string part = operand(link.node);
      if (voided) continue;
      if (result.size() + part.size() > kMaxTextLength) {
        raiseAt(kGeneral, kTooLong, link.position);
        voided = true;
        continue;
      }
      result += part;
    }
    return voided ? std::string() : result;
  }

  std::string operand(int id) {
    const Node& n = node(id);
    if (n.mark == Mark::Before) raiseMarked();
    std::string text;
    EvaluatorHost* owner = ev_.owner_;
    switch (n.kind) {
      case NodeKind::Literal:
      case NodeKind::Macro: text = owner ? owner->expandPath(n.name) : n.name; break;
      case NodeKind::TextGet: text = textOf(n); break;
      case NodeKind::SysVar: {
        const Variable* v = ev_.variables_.findIgnoringCase(n.name);
        if (!v) break;
        if (!v->text.empty())
          text = v->text.str();
        else if (v->number != kNoNumber)
          text = FormatNumber(v->number);
        break;
      }
      case NodeKind::ListMacro: {
        const int64_t index = SaturateTo<int64_t>(ev_.variables_.resolveNumberArgument(n.name));
        if (owner) text = owner->songListItem(index).value_or(std::string());
        break;
      }
      case NodeKind::TextFunc: text = textFunction(n); break;
      case NodeKind::Empty:
        if (n.a >= 0) num(n.a);
        break;
      default: break;
    }
    if (n.mark == Mark::After) raiseMarked();
    return text;
  }

  // ---- function arguments ----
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
  double numericFunction(const Node& n) {
    const FunctionRow& row = *n.function;
    const std::vector<std::string>& a = n.args;
    if (row.fn == Fn::UsingWinNt) return 1;
    EvaluatorHost* owner = ev_.owner_;
    if (!owner) return 0;
    if (n.unsupported) owner->unsupported(UnsupportedFunctionName(row.name));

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
  std::string textFunction(const Node& n) {
    EvaluatorHost* owner = ev_.owner_;
    if (n.voided || !owner) return {};
    if (n.unsupported) owner->unsupported(UnsupportedFunctionName(n.function->name));
    std::optional<std::string> result = textResult(*n.function, n.args, *owner);
    if (!result || result->size() > kMaxTextLength) {
      raiseAt(kGeneral, kTooLong, n.position);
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
  const Compiled& c_;
};

ExpressionEvaluator::ExpressionEvaluator() : ExpressionEvaluator(uint32_t(std::time(nullptr))) {}

ExpressionEvaluator::ExpressionEvaluator(uint32_t randomSeed) { seedRandom(randomSeed); }

void ExpressionEvaluator::seedRandom(uint32_t seed) {
  random_.seed(seed);
  // The first draws after seeding follow the seed too closely.
  for (int i = 0; i < 3; ++i) random_.next();
}

void ExpressionEvaluator::recordError(int index, std::string text, std::string place) {
  if (errorIndex_ != 0) return;
  errorIndex_ = index;
  errorText_ = std::move(text);
  errorPlace_ = std::move(place);
}

std::shared_ptr<ExpressionEvaluator::Compiled> ExpressionEvaluator::compiled(std::string_view text,
                                                                             EvaluationMode mode) {
  // Long texts are rare and mostly generated: they are read every time.
  constexpr size_t kCachedLength = 1024;
  constexpr size_t kCachedTexts = 4096;
  Cache& cache = cache_[mode == EvaluationMode::Condition ? 1 : 0];
  if (text.size() <= kCachedLength) {
    if (const auto it = cache.find(text); it != cache.end()) return it->second;
  }
  auto tree = std::make_shared<Compiled>();
  Compiler(*tree, text, mode).run();
  if (text.size() <= kCachedLength) {
    if (cache.size() >= kCachedTexts) cache.clear();
    cache.emplace(std::string(text), tree);
  }
  return tree;
}

double ExpressionEvaluator::evaluate(std::string_view text, EvaluationMode mode) {
  Prepared prepared;
  prepared.tree_ = compiled(text, mode);
  return evaluate(prepared);
}

ExpressionEvaluator::Prepared ExpressionEvaluator::prepare(std::string_view text, EvaluationMode mode) {
  Prepared prepared;
  prepared.tree_ = compiled(text, mode);
  return prepared;
}

double ExpressionEvaluator::evaluate(const Prepared& expression) {
  if (errorIndex_ != 0) {  // the texts are only ever set together with the index
    errorIndex_ = 0;
    errorText_.clear();
    errorPlace_.clear();
  }
  if (!expression.tree_) return 0;
  // The caller's Prepared keeps the tree alive even when an owner callback that
  // evaluates again drops it from the cache.
  return Runner(*this, *expression.tree_).run();
}

std::optional<std::string> ExpressionEvaluator::check(std::string_view text, EvaluationMode mode) {
  evaluate(text, mode);
  if (!hasError()) return std::nullopt;
  return errorMessage();
}

std::string ExpressionEvaluator::formatNumber(double value) { return FormatNumber(value); }

std::span<const std::string_view> ExpressionFunctionNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const FunctionRow& row : kNumericFunctions) all.push_back(row.name);
    for (const FunctionRow& row : kTextFunctions) all.push_back(row.name);
    return all;
  }();
  return names;
}

std::optional<std::string> CheckExpression(std::string_view text, EvaluationMode mode) {
  ExpressionEvaluator checker(0);
  return checker.check(text, mode);
}

}  // namespace ksx
