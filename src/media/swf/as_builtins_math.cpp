// Math.
#include <cmath>

#include "media/swf/as_vm.h"

namespace ksx::swf {
namespace {

// Adapts a one-argument double function to a native. The first argument is converted with toNumber
// and the function's result is returned as a number.
template <double (*F)(double)>
Value Unary(Vm& vm, Object*, std::span<const Value> args) {
  return Value(F(vm.toNumber(Arg(args, 0))));
}

// Halves round upward: 2.5 gives 3 and -2.5 gives -2.
double Round(double v) { return std::floor(v + 0.5); }

Value Atan2(Vm& vm, Object*, std::span<const Value> args) {
  return Value(std::atan2(vm.toNumber(Arg(args, 0)), vm.toNumber(Arg(args, 1))));
}
Value Pow(Vm& vm, Object*, std::span<const Value> args) {
  return Value(std::pow(vm.toNumber(Arg(args, 0)), vm.toNumber(Arg(args, 1))));
}
// Only the first two arguments count, and no arguments give -Infinity. One argument is compared
// against -Infinity. NaN in either place gives NaN, which std::max alone would not always return.
Value Max(Vm& vm, Object*, std::span<const Value> args) {
  if (args.empty()) return Value(-INFINITY);
  const double a = vm.toNumber(Arg(args, 0)), b = args.size() > 1 ? vm.toNumber(args[1]) : -INFINITY;
  return Value(std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b));
}
// Mirror of Max, with Infinity as the result for no arguments and as the missing second operand.
Value Min(Vm& vm, Object*, std::span<const Value> args) {
  if (args.empty()) return Value(INFINITY);
  const double a = vm.toNumber(Arg(args, 0)), b = args.size() > 1 ? vm.toNumber(args[1]) : INFINITY;
  return Value(std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b));
}
// Draws from the VM's own generator, giving a value in [0, 1).
Value Random(Vm& vm, Object*, std::span<const Value>) {
  return Value(std::uniform_real_distribution<double>(0, 1)(vm.random()));
}

}  // namespace

void InstallMathBuiltins(Vm& vm) {
  Object* math = vm.makeObject();
  vm.defineValue(vm.global(), "Math", Value(math));
  vm.defineNatives(math, {{"abs", Unary<std::fabs>}, {"acos", Unary<std::acos>}, {"asin", Unary<std::asin>},
                          {"atan", Unary<std::atan>}, {"ceil", Unary<std::ceil>}, {"cos", Unary<std::cos>},
                          {"exp", Unary<std::exp>}, {"floor", Unary<std::floor>}, {"log", Unary<std::log>},
                          {"round", Unary<Round>}, {"sin", Unary<std::sin>}, {"sqrt", Unary<std::sqrt>},
                          {"tan", Unary<std::tan>}, {"atan2", Atan2}, {"pow", Pow}, {"max", Max}, {"min", Min},
                          {"random", Random}});
  vm.defineValues(math, {{"PI", M_PI}, {"E", M_E}, {"LN2", M_LN2}, {"LN10", M_LN10}, {"LOG2E", M_LOG2E},
                         {"LOG10E", M_LOG10E}, {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2}});
}

}  // namespace ksx::swf
