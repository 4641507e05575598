#pragma once
// An expression text read into a tree of nodes, the form the runner walks; trees of
// plain arithmetic also get a flat program of steps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/expression_evaluator.h"
#include "script/expression_functions.h"
#include "script/variable_store.h"

namespace ksx {
namespace expression {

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

std::string_view ErrorTableText(int index);

inline constexpr std::string_view kMixing =
    "Error:You are trying to mix string and non-string variables.\n"
    "To convert a numeric variable to the string use CHAR(variable)\n"
    "To assign a constant string use: string$='abcdef' not string$=\"abcdef\"";
inline constexpr std::string_view kTooLong = "Text too long.";
inline constexpr double kOverflowLimit = 1e301;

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
  mutable Variable* record = nullptr;  // the record `name` names, in the store
  mutable uint64_t recordStore = 0;    // of this identity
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

// One step of a flat program: the arithmetic of a tree that holds only numbers,
// variables, elements, assignments and operators, in the order the walk would take.
struct Step {
  // OperatorConst and OperatorGet take their right operand from the step itself
  // (`number`, `node`) instead of the stack: one step fewer per operand.
  enum Kind : uint8_t { Const, Get, GetElement, Set, SetElement, Operator, OperatorConst, OperatorGet, Check };
  Kind kind;
  char op = 0;         // the operators: as Link::op
  bool check = false;  // the value it leaves is capped at the overflow limit
  size_t position = 0;
  double number = 0;
  const Node* node = nullptr;
};

// Values a flat program keeps at once; deeper trees are walked.
inline constexpr size_t kFlatStack = 32;

}  // namespace expression

struct ExpressionEvaluator::Compiled {
  std::string expr;
  std::vector<expression::Node> nodes;
  std::vector<expression::Link> links;
  int root = -1;
  int errorIndex = 0;  // the first error found while reading
  std::string errorText;
  std::string errorPlace;
  std::vector<expression::Step> program;  // empty when the tree must be walked
};

namespace expression {

// Reads `text` into `out`: its tree, the first error found while reading and, when the
// tree is plain arithmetic, its flat program.
void ReadExpression(ExpressionEvaluator::Compiled& out, std::string_view text, EvaluationMode mode);

}  // namespace expression
}  // namespace ksx
