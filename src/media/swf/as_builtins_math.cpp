// Math.
#include <cmath>

#include "media/swf/as_vm.h"

namespace ksx::swf {
namespace {

template <double (*F)(double)>
Value Unary(Vm& vm, Object*, std::span<const Value> args) {
  return Value(F(vm.toNumber(Arg(args, 0))));
}

double Round(double v) { return std::floor(v + 0.5); }

Value Atan2(Vm& vm, Object*, std::span<const Value> args) {
  return Value(std::atan2(vm.toNumber(Arg(args, 0)), vm.toNumber(Arg(args, 1))));
}
Value Pow(Vm& vm, Object*, std::span<const Value> args) {
  return Value(std::pow(vm.toNumber(Arg(args, 0)), vm.toNumber(Arg(args, 1))));
}
Value Max(Vm& vm, Object*, std::span<const Value> args) {
  if (args.empty()) return Value(-INFINITY);
  const double a = vm.toNumber(Arg(args, 0)), b = args.size() > 1 ? vm.toNumber(args[1]) : -INFINITY;
  return Value(std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b));
}
Value Min(Vm& vm, Object*, std::span<const Value> args) {
  if (args.empty()) return Value(INFINITY);
  const double a = vm.toNumber(Arg(args, 0)), b = args.size() > 1 ? vm.toNumber(args[1]) : INFINITY;
  return Value(std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b));
}
Value Random(Vm& vm, Object*, std::span<const Value>) {
  return Value(std::uniform_real_distribution<double>(0, 1)(vm.random()));
}

}  // namespace

void InstallMathBuiltins(Vm& vm) {
  Object* math = vm.makeObject();
  vm.defineValue(vm.global(), "Math", Value(math));
  vm.defineNative(math, "abs", Unary<std::fabs>);
  vm.defineNative(math, "acos", Unary<std::acos>);
  vm.defineNative(math, "asin", Unary<std::asin>);
  vm.defineNative(math, "atan", Unary<std::atan>);
  vm.defineNative(math, "ceil", Unary<std::ceil>);
  vm.defineNative(math, "cos", Unary<std::cos>);
  vm.defineNative(math, "exp", Unary<std::exp>);
  vm.defineNative(math, "floor", Unary<std::floor>);
  vm.defineNative(math, "log", Unary<std::log>);
  vm.defineNative(math, "round", Unary<Round>);
  vm.defineNative(math, "sin", Unary<std::sin>);
  vm.defineNative(math, "sqrt", Unary<std::sqrt>);
  vm.defineNative(math, "tan", Unary<std::tan>);
  vm.defineNative(math, "atan2", Atan2);
  vm.defineNative(math, "pow", Pow);
  vm.defineNative(math, "max", Max);
  vm.defineNative(math, "min", Min);
  vm.defineNative(math, "random", Random);
  vm.defineValue(math, "PI", Value(M_PI));
  vm.defineValue(math, "E", Value(M_E));
  vm.defineValue(math, "LN2", Value(M_LN2));
  vm.defineValue(math, "LN10", Value(M_LN10));
  vm.defineValue(math, "LOG2E", Value(M_LOG2E));
  vm.defineValue(math, "LOG10E", Value(M_LOG10E));
  vm.defineValue(math, "SQRT1_2", Value(M_SQRT1_2));
  vm.defineValue(math, "SQRT2", Value(M_SQRT2));
}

}  // namespace ksx::swf
