/*
 * Builds the evaluator, seeds its random source, and compiles expression texts into trees through
 * two caches, one per mode, so `evaluate`, `prepare` and `check` all share one compile path. Only
 * the first error of an evaluation is kept. A `Prepared` shares its tree with the cache, so
 * clearing the cache does not free a tree that is still in use.
 */
#include "script/expression_evaluator.h"

#include <ctime>

#include "script/expression_tree.h"
#include "script/number_text.h"

namespace ksx {

ExpressionEvaluator::ExpressionEvaluator() : ExpressionEvaluator(uint32_t(std::time(nullptr))) {}

ExpressionEvaluator::ExpressionEvaluator(uint32_t randomSeed) { seedRandom(randomSeed); }

void ExpressionEvaluator::seedRandom(uint32_t seed) {
  random_.seed(seed);
  // The first draws after seeding follow the seed too closely.
  for (int i = 0; i < 3; ++i) random_.next();
}

void ExpressionEvaluator::recordError(int index, std::string text, std::string place) {
  // Only the first error of an evaluation counts: later calls return at once until
  // `evaluate(Prepared)` clears the index before the next run.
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
  // Slot 1 holds Condition trees and slot 0 holds Statement trees, because the same text reads
  // differently in each mode: "x = 1" compares in one and assigns in the other.
  Cache& cache = cache_[mode == EvaluationMode::Condition ? 1 : 0];
  if (text.size() <= kCachedLength) {
    if (const auto it = cache.find(text); it != cache.end()) return it->second;
  }
  auto tree = std::make_shared<Compiled>();
  expression::ReadExpression(*tree, text, mode);
  if (text.size() <= kCachedLength) {
    // When the cache is full it is emptied whole instead of losing one entry; trees still held by
    // a `Prepared` or a running evaluation stay alive through their shared pointers.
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

std::optional<std::string> ExpressionEvaluator::check(std::string_view text, EvaluationMode mode) {
  // The value is thrown away; only the recorded error is used.
  evaluate(text, mode);
  if (!hasError()) return std::nullopt;
  return errorMessage();
}

std::string ExpressionEvaluator::formatNumber(double value) { return FormatNumber(value); }

std::optional<std::string> CheckExpression(std::string_view text, EvaluationMode mode) {
  // Seed 0 fixes the random source so the check runs the same each time, and with no owner set,
  // functions that need the window or files give 0 or empty text.
  ExpressionEvaluator checker(0);
  return checker.check(text, mode);
}

}  // namespace ksx
