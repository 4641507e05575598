/*
 * Reads an expression text into a tree of Node records that live in Compiled::nodes and refer to
 * each other by index, with operator runs kept as contiguous slices of Compiled::links. Recursive
 * descent runs from bitLevel (& and |) through comparison, additive, multiplicative and power down
 * to primary; text variables and text functions switch to the string-expression grammar. Reading
 * never stops at an error: only the first error is recorded, and a Mark on a node fixes where the
 * runner raises it. Afterwards Flattener turns trees built only from constants, numeric variables,
 * elements, assignments and operator chains into a flat Step program, replacing Compiled::program
 * only on success.
 */
#include "script/expression_tree.h"

#include <array>
#include <optional>

#include "base/ansi.h"
#include "script/number_text.h"
#include "script/support.h"

namespace ksx::expression {
namespace {

// Every byte counts as a letter except NUL and the digits, brackets, operators and punctuation
// listed, so '_', '"' and bytes above 127 are letters. Space and tab are letters too, but the
// cursor skips them, so "my var" reads as the identifier "myvar".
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
// A second comparison character right after the first forms a two-character operator in
// comparison().
bool IsComparison(char c) { return c == '<' || c == '>' || c == '='; }

// Reads an expression text into a tree. Mirrors the grammar character by character;
// nothing here looks at variables or the owner, so a tree serves every later run.
class Compiler {
 public:
  Compiler(ExpressionEvaluator::Compiled& out, std::string_view text, EvaluationMode mode)
      : c_(out), condition_(mode == EvaluationMode::Condition) {
    text = Trim(text);
    // A text ends at a NUL byte, as it would for the library functions it meets.
    c_.expr = text.substr(0, text.find('\0'));
    // Leaves the cursor on the first non-blank, as every grammar function expects.
    skipBlanks();
  }

  // A stray ')' makes bitLevel return early; anything else left over is a leftover error. The
  // Flattener's result is not used: the program stays as it was when the tree is not plain
  // arithmetic.
  void run() {
    int root = bitLevel();
    bool first = false;
    if (cur() == ')')
      first = error(kBraces, " : You have more ')' braces than '('");
    else if (!atEnd())
      first = error(kLeftover, "", c_.expr);
    // The first error found here is raised only after the whole tree has been evaluated.
    if (first) root = markAfter(root);
    c_.root = root;
    Flattener(c_).run(c_.program);
  }

 private:
  // ---- cursor ----
  bool atEnd() const { return pos_ >= c_.expr.size(); }
  // '\0' at the end matches no grammar test, so every loop and check stops there.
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
    // Later errors are ignored and return false, so callers add no mark for them.
    if (c_.errorIndex != 0) return false;
    c_.errorIndex = index;
    c_.errorText = std::string(ErrorTableText(index)) + " " + std::string(detail);
    c_.errorPlace = place ? std::string(*place) : c_.expr.substr(0, pos_ + 1) + " ?????";
    return true;
  }

  // Nodes are kept by index, because references into the vector go stale as it grows.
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
  // With no links the operand itself is returned, so "5" yields just one Const node.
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
    // Depth counts nested bitLevel calls (brackets, indexes, assignments, function arguments). At
    // the limit nothing more is read: a braces error is recorded and a zero constant stands in.
    if (depth_ >= ExpressionEvaluator::kMaxNesting) return constant(0, error(kBraces, " Expected ')'"));
    ++depth_;
    const int first = comparison();
    std::vector<Link> links;
    // '&' and '|' share one level, left to right, and bind looser than comparisons: "a<1 & b>2"
    // groups as (a<1)&(b>2).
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
      // Pairs not listed, such as "<<" or ">>", keep code 'x'.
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
    // '+' and '-' chain left to right: "8-3-2" is one Chain of 8 with the links -3 and -2.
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
    // Only an unmarked constant at or below the limit skips the cap; every other product level,
    // even a lone variable, gets one.
    if (n.kind == NodeKind::Const && n.mark == Mark::None && !(n.number > kOverflowLimit)) return result;
    // For "(2*3)" the inner level already marked the Chain; the outer level wraps it in a Pass so
    // each check stays its own step.
    if (n.overflowCheck) {  // a bracketed product: the outer check is a step of its own
      Node pass(NodeKind::Pass);
      pass.a = result;
      result = add(std::move(pass));
    }
    c_.nodes[size_t(result)].overflowCheck = true;
    // The check is placed at the cursor after the product.
    c_.nodes[size_t(result)].position = pos_;
    return result;
  }

  int power() {
    const int base = primary();
    // Operands are primaries, so "2^3^2" takes only the first '^'; the second is left over and
    // becomes an error in run().
    if (cur() != '^') return base;
    advance();
    Node n(NodeKind::Power);
    n.a = base;
    n.b = primary();
    return add(std::move(n));
  }

  int primary() {
    const char c = cur();
    // A leading '-' is not consumed by number(): it reads an empty text, and additive then takes
    // the '-' as subtraction.
    if (IsDigit(c) || c == '-') return number();
    if (c == '(') return bracketed();
    if (IsLetter(c)) return name();
    // The cursor does not move here; whatever is left is reported later only if no error came
    // first.
    return constant(-1, error(kSyntax, ""));
  }

  // Expects the cursor on '('; Rnd, Int and Abs also read their argument this way. "(1)(2)" or
  // "(1)a" gives an operand-missing error.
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

  // Checks for a letter or '(' directly after a finished operand. It is true only when that error
  // is the first.
  bool operandFollows() { return (IsLetter(cur()) || cur() == '(') && error(kOperandMissing, ""); }

  // Digits, '.' and the exponent letters e, E, d and D may come in any order; '-' is taken only
  // right after an exponent letter, so "1.5e-3" is whole while "2-1" stops at '-'. Blanks vanish:
  // "1 000" reads as "1000".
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

  // Checked in this order: a '$' text variable, TRUE and FALSE, a known numeric function followed
  // by '(', then a numeric variable with an optional index.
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
      if (const FunctionRow* row = FindNumericFunction(id)) return numericFunction(*row);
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
    // The value is a whole bitLevel, so "1+a=2" reads as 1+(a=2) and "a=b=2" nests. In Condition
    // mode the '=' is left to comparison().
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
    // Only Condition mode compares texts with '<', '>' and their pairs; a pair other than "<>" or
    // "><" gets 'x'.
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
    // A text variable anywhere else in a numeric expression leaves a TextBad node carrying the
    // error.
    const bool first =
        atEnd() ? error(kGeneral, "Using String variable in the wrong place \nor as a part of non-string expression..")
                : error(kGeneral, "String on wrong place \nor using string in non-string expression.");
    if (first) n.mark = Mark::After;
    return add(std::move(n));
  }

  // ---- string expressions ----
  // Operands joined by '+', one after the other; nothing here recurses per '+'.
  int stringExpression() {
    // Shared by all operands: an unterminated literal or a failed text-function call sets it for
    // the whole text.
    bool voided = false;
    std::vector<Link> operands;
    for (;;) {
      const int operand = stringOperand(voided);
      // Each operand's link stores the cursor after it, where errors caused by its value are
      // placed.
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
    // An empty identifier before '[' is not taken as an element.
    if (cur() == '$' || (cur() == '[' && !id.empty())) {
      int at = -1;
      if (cur() == '$') {
        advance();
        if (cur() == '[') at = index();
      } else {
        at = index();  // "name[i]$"
        // "name[i]" without '$' is a number inside a text expression: the mixing error.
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
      if (const FunctionRow* row = FindTextFunction(id)) return textFunction(*row, voided);
    }
    if (cur() == '<') return macro();
    return textNode(NodeKind::Empty, {}, error(kGeneral, kMixing));
  }

  // Read byte by byte, blanks included. A quote after one backslash is a quote of the
  // text; after two backslashes it closes the literal and one backslash stays.
  int literal(bool& voided) {
    // Reads c_.expr directly instead of advancing, so blanks inside the literal stay. 'it\'s'
    // gives "it's"; 'a\\' gives "a\" and closes.
    std::string text;
    size_t i = pos_ + 1;
    for (;;) {
      if (i >= c_.expr.size()) {
        // An unterminated literal consumes the rest of the text.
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
    // Back to the closing quote, so advance() moves past it and skips the blanks after it.
    pos_ = i - 1;
    advance();
    return textNode(NodeKind::Literal, std::move(text));
  }

  // "<...>": a path macro, or "<List>" and an index into the song list.
  int macro() {
    // Collected through the first '>' with advance(), so blanks inside vanish: "<My Dir>" reads as
    // "<MyDir>". Only called with the cursor on '<', so the text is never empty.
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
    // The characters after "<List>" (letters, digits, dots) are the index that is kept.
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
    // Expects the cursor on '('. Parentheses are counted in the raw bytes, quotes included.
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
      // Too few commas: for count 3 and "a,b", "b" is read up to the end, start becomes 4 > 3, and
      // the call fails.
      if (start > raw.size()) {
        first = error(kParameters, "Wrong number of parameters.") || first;
        return std::nullopt;
      }
      // The last argument takes the rest, so a separator written ',' stays whole.
      size_t comma = k + 1 == count ? std::string_view::npos : raw.find(',', start);
      if (comma == std::string_view::npos) comma = raw.size();
      std::string_view piece = Trim(raw.substr(start, comma - start));
      // For count 2, "x, 'a,b'" gives "x" and "a,b"; a quoted comma in an earlier argument would
      // still split it.
      if (!piece.empty() && piece.front() == '\'') {
        if (piece.size() >= 2 && piece.back() == '\'') {
          piece = piece.substr(1, piece.size() - 2);
        } else {
          // A piece that opens with a quote but does not close with one loses only the opening
          // quote.
          first = error(kGeneral, "Expecting '") || first;
          piece.remove_prefix(1);
        }
      }
      arguments.emplace_back(piece);
      start = comma + 1;
    }
    return arguments;
  }

  // Rnd, Int and Abs take one bracketed numeric expression and Val takes a string expression;
  // every other function takes raw text arguments.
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
    // If the arguments cannot be read, a zero constant replaces the call, marked when the error
    // was the first.
    if (!args) return constant(0, first);
    n.args = std::move(*args);
    n.unsupported = !FunctionSupported(row.name);
    // An argument error is raised before the call.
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
    // The cursor after ')', where errors caused by the call's value are placed.
    n.position = pos_;
    return add(std::move(n));
  }

  // Turns a tree without marks into steps; false when it holds anything else.
  class Flattener {
   public:
    explicit Flattener(const ExpressionEvaluator::Compiled& c) : c_(c) {}

    bool run(std::vector<Step>& program) {
      // Any recorded error, a missing root or an unflattenable node leaves the program untouched.
      if (c_.errorIndex != 0 || c_.root < 0 || !emit(c_.root)) return false;
      program = std::move(steps_);
      return true;
    }

   private:
    // Counts the values a program holds at once; past kFlatStack the tree is walked instead.
    bool push() { return ++height_ <= kFlatStack; }

    // A constant or plain variable on the right of an operator, with nothing to check,
    // joins the operator's step.
    bool fuse(const Link& link) {
      const Node& operand = c_.nodes[size_t(link.node)];
      if (operand.mark != Mark::None || operand.overflowCheck) return false;
      if (operand.kind == NodeKind::Const) {
        steps_.push_back({Step::OperatorConst, link.op, false, 0, operand.number, nullptr});
        return true;
      }
      // Only a variable without an index is fused; a fused operand never touches the stack height.
      if (operand.kind == NodeKind::NumGet && operand.a < 0) {
        steps_.push_back({Step::OperatorGet, link.op, false, 0, 0, &operand});
        return true;
      }
      return false;
    }

    // Emits children before parents. "a*2+b" gives Get a, OperatorConst *2 (checked), Get b
    // (checked, because b is a product level and cannot fuse), then Operator +. Power, functions
    // and text nodes are refused.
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
            // SetElement takes index and value and leaves one value.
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
            if (fuse(link)) continue;
            if (!emit(link.node)) return false;
            steps_.push_back({Step::Operator, link.op, false, 0, 0, nullptr});
            // Each operator takes its right operand off the stack.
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
        // The node's last step leaves its value, so the cap goes there.
        steps_.back().check = true;
        steps_.back().position = n.position;
      }
      return true;
    }

    const ExpressionEvaluator::Compiled& c_;
    std::vector<Step> steps_;
    size_t height_ = 0;
  };

  ExpressionEvaluator::Compiled& c_;
  size_t pos_ = 0;  // the current character; expr.size() at the end
  // Condition mode: '=' compares instead of assigning.
  bool condition_;
  // Nested bitLevel calls, bounded by kMaxNesting.
  int depth_ = 0;
};

}  // namespace

// Any other index, kGeneral and kParameters included, has no prefix, so its message is a blank
// followed by the detail.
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

// Expects a fresh Compiled: nodes and links are appended, and an error index already set would
// keep any new error from being recorded.
void ReadExpression(ExpressionEvaluator::Compiled& out, std::string_view text, EvaluationMode mode) {
  Compiler(out, text, mode).run();
}

}  // namespace ksx::expression
