#pragma once
// The script expression language: numeric expressions with assignments, comparisons
// and bit operators, string expressions joined by '+', and the built-in functions.
// One evaluator holds the global variables; errors are recorded, never thrown, and
// evaluation always runs to the end of the text and returns a value.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/evaluator_host.h"
#include "script/script_random.h"
#include "script/variable_store.h"

namespace ksx {

enum class EvaluationMode {
  Statement,  // "x = 1" assigns
  Condition,  // "x = 1" compares
};

class ExpressionEvaluator {
 public:
  // Texts beyond this many bytes are refused with an error: no script can make the
  // player allocate without bound.
  static constexpr size_t kMaxTextLength = size_t(1) << 24;
  // Nested brackets, indexes and assignments deeper than this are error 4.
  static constexpr int kMaxNesting = 200;

  // The random source starts from the clock; `seedRandom` makes runs repeat.
  ExpressionEvaluator();
  explicit ExpressionEvaluator(uint32_t randomSeed);

  double evaluate(std::string_view text, EvaluationMode mode);
  double evaluateStatement(std::string_view text) { return evaluate(text, EvaluationMode::Statement); }
  double evaluateCondition(std::string_view text) { return evaluate(text, EvaluationMode::Condition); }

  struct Compiled;
  // A text read once and evaluated many times, as statements in loops are. It keeps
  // its mode; evaluating it gives what evaluating the text gives.
  class Prepared {
   public:
    Prepared() = default;
    bool valid() const { return tree_ != nullptr; }

   private:
    friend class ExpressionEvaluator;
    std::shared_ptr<Compiled> tree_;
  };
  Prepared prepare(std::string_view text, EvaluationMode mode);
  double evaluate(const Prepared& expression);

  // The first error of the last evaluation.
  bool hasError() const { return errorIndex_ != 0; }
  int errorIndex() const { return errorIndex_; }
  const std::string& errorText() const { return errorText_; }
  const std::string& errorPlace() const { return errorPlace_; }
  // The text of the box that shows an error: error text, "\n", error place.
  std::string errorMessage() const { return errorText_ + "\n" + errorPlace_; }

  // Evaluates and returns the box text of the first error, or none.
  std::optional<std::string> check(std::string_view text, EvaluationMode mode);

  // "%d" for values equal to their 32-bit truncation, else "%.12g".
  static std::string formatNumber(double value);

  // Functions that touch the window, objects, files or the machine need an owner;
  // without one they do nothing and give 0 or empty text.
  void setOwner(EvaluatorHost* owner) { owner_ = owner; }
  EvaluatorHost* owner() const { return owner_; }

  VariableStore& variables() { return variables_; }
  const VariableStore& variables() const { return variables_; }
  // The text of the latest string assignment.
  const std::string& lastAssignedString() const { return lastAssignedString_; }

  void seedRandom(uint32_t seed);
  // One draw (0 … 32767) from the scripts' source, for the player's own random choices
  // (transitions, effects), so a seeded run repeats them too.
  int32_t drawRandom() { return random_.next(); }

 private:
  // An expression text turns into a tree once and is then only walked: scripts
  // evaluate the same few texts over and over. Trees are kept per text and mode.
  class Runner;
  friend class Runner;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Cache = std::unordered_map<std::string, std::shared_ptr<Compiled>, TextHash, std::equal_to<>>;

  std::shared_ptr<Compiled> compiled(std::string_view text, EvaluationMode mode);
  void recordError(int index, std::string text, std::string place);

  Cache cache_[2];
  VariableStore variables_;
  EvaluatorHost* owner_ = nullptr;
  ScriptRandom random_;
  std::string lastAssignedString_;
  int errorIndex_ = 0;
  std::string errorText_;
  std::string errorPlace_;
};

// The names of the built-in functions, lower-cased: the numeric ones, then the text ones.
std::span<const std::string_view> ExpressionFunctionNames();

// How the compiler checks an expression: a fresh evaluator with no owner and no
// variables, so checking changes nothing. The box text of the first error, or none.
std::optional<std::string> CheckExpression(std::string_view text, EvaluationMode mode);

}  // namespace ksx
