// The runner: walks an expression's tree, or runs its flat program, against the
// variables and the owner.
#include <array>
#include <cmath>
#include <string>

#include "base/numbers.h"
#include "script/expression_evaluator.h"
#include "script/expression_tree.h"
#include "script/number_text.h"
#include "script/support.h"

namespace ksx {

using namespace expression;

namespace {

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

}  // namespace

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
  // Aligned: where the linker happened to place this loop moved its speed by 8%.
  [[gnu::aligned(64)]] double runProgram() {
    std::array<double, kFlatStack> stack;
    size_t top = 0;
    for (const Step& step : c_.program) {
      switch (step.kind) {
        case Step::Const: stack[top++] = step.number; break;
        case Step::Get: stack[top++] = numberOf(record(*step.node)); break;
        case Step::GetElement:
          stack[top - 1] = numberOf(element(*step.node, SaturateTo<int64_t>(stack[top - 1])));
          break;
        case Step::Set: setNumber(*step.node, stack[top - 1]); break;
        case Step::SetElement: {
          const double v = stack[--top];
          const int64_t index = SaturateTo<int64_t>(stack[top - 1]);
          if (Variable* r = element(*step.node, index))
            r->number = v;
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
        case Step::OperatorConst: stack[top - 1] = combine(stack[top - 1], step.op, step.number); break;
        case Step::OperatorGet:
          stack[top - 1] = combine(stack[top - 1], step.op, numberOf(record(*step.node)));
          break;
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

  // The record named by a node without index, found once and then held: records
  // never move while the store keeps its identity.
  Variable* record(const Node& n) {
    VariableStore& vars = ev_.variables_;
    if (n.recordStore == vars.identity()) return n.record;
    const size_t s = vars.slotOf(n.name);
    n.record = s == VariableStore::npos ? nullptr : &vars.record(s);
    // A miss is looked up again next time: the variable may be created meanwhile.
    n.recordStore = n.record ? vars.identity() : 0;
    return n.record;
  }

  // The record of the element `index` of the array a node names, found by position.
  Variable* element(const Node& n, int64_t index) {
    VariableStore& vars = ev_.variables_;
    if (n.elementsStore != vars.identity()) {
      n.elements = vars.array(n.name);
      // A missing array is looked up again next time, as a missing variable is.
      n.elementsStore = n.elements ? vars.identity() : 0;
    }
    if (!n.elements) return nullptr;
    const size_t s = vars.elementSlot(*n.elements, index);
    return s == VariableStore::npos ? nullptr : &vars.record(s);
  }

  static double numberOf(const Variable* r) { return r ? r->number : 0; }

  void setNumber(const Node& n, double v) {
    if (Variable* r = record(n))
      r->number = v;
    else
      ev_.variables_.setNumber(n.name, v);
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
    const Variable* r = n.a >= 0 ? element(n, indexOf(n)) : record(n);
    return r ? r->text.str() : std::string();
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
        v = n.a >= 0 ? indexedNumber(n) : numberOf(record(n));
        break;
      }
      case NodeKind::NumSet: {
        if (n.a >= 0) {
          v = setIndexedNumber(n);
        } else {
          v = operandValue(n.b);
          setNumber(n, v);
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

  [[gnu::noinline]] double indexedNumber(const Node& n) { return numberOf(element(n, indexOf(n))); }

  // The index first, then the value, as the text reads.
  [[gnu::noinline]] double setIndexedNumber(const Node& n) {
    const int64_t index = indexOf(n);
    const double v = operandValue(n.b);
    if (Variable* r = element(n, index))
      r->number = v;
    else
      newElement(n, index, v);
    return v;
  }

  [[gnu::noinline]] double assignText(const Node& n) {
    const bool indexed = n.a >= 0;
    const int64_t index = indexed ? indexOf(n) : 0;
    std::string value = str(n.b);
    if (Variable* r = indexed ? element(n, index) : record(n))
      r->text = value;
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
      v = numberOf(record(n));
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

  // ---- functions ----
  double numericFunction(const Node& n) {
    const FunctionRow& row = *n.function;
    if (row.fn == Fn::UsingWinNt) return 1;
    EvaluatorHost* owner = ev_.owner_;
    if (!owner) return 0;
    if (n.unsupported) owner->unsupported(UnsupportedFunctionName(row.name));
    return CallNumericFunction(row, {ev_.variables_, *owner, n.args});
  }

  std::string textFunction(const Node& n) {
    EvaluatorHost* owner = ev_.owner_;
    if (n.voided || !owner) return {};
    if (n.unsupported) owner->unsupported(UnsupportedFunctionName(n.function->name));
    std::optional<std::string> result = CallTextFunction(*n.function, {ev_.variables_, *owner, n.args});
    if (!result || result->size() > kMaxTextLength) {
      raiseAt(kGeneral, kTooLong, n.position);
      return {};
    }
    return std::move(*result);
  }

  ExpressionEvaluator& ev_;
  const Compiled& c_;
};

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

}  // namespace ksx
