// String methods, on bytes (texts are bytes inside the player).
#include <algorithm>
#include <cmath>

#include "base/ansi.h"
#include "base/numbers.h"
#include "media/swf/as_vm.h"

namespace ksx::swf {
namespace {

// Text of the receiver: a String wrapper gives its text directly and other objects are converted
// with toString. No receiver gives the empty text.
std::string Self(Vm& vm, Object* self) {
  if (!self) return {};
  if (self->cls == ObjectClass::String) return self->primitive.string.text();
  return vm.toString(Value(self));
}

// Integer form of an argument: undefined takes the caller's default and NaN becomes 0. Other
// values are saturated to int64, so huge indexes clamp instead of overflowing.
int64_t Int(Vm& vm, const Value& v, int64_t otherwise) {
  if (v.isUndefined()) return otherwise;
  const double d = vm.toNumber(v);
  return std::isnan(d) ? 0 : SaturateTo<int64_t>(d);
}

Value CharAt(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  const int64_t i = Int(vm, Arg(args, 0), 0);
  return Value::Text(i >= 0 && i < int64_t(s.size()) ? s.substr(size_t(i), 1) : "");
}

Value CharCodeAt(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  const int64_t i = Int(vm, Arg(args, 0), 0);
  // The byte is read unsigned, giving 0..255; an index out of range gives NaN.
  return Value(i >= 0 && i < int64_t(s.size()) ? double(uint8_t(s[size_t(i)])) : NAN);
}

Value IndexOfText(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  // The start is clamped into 0..length, so a negative start searches from 0.
  const int64_t from = std::clamp<int64_t>(Int(vm, Arg(args, 1), 0), 0, int64_t(s.size()));
  const size_t at = s.find(vm.toString(Arg(args, 0)), size_t(from));
  return Value(at == std::string::npos ? -1.0 : double(at));
}

Value LastIndexOf(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  // Finds a match beginning at or before from, which defaults to the end.
  const int64_t from = std::clamp<int64_t>(Int(vm, Arg(args, 1), int64_t(s.size())), 0, int64_t(s.size()));
  const size_t at = s.rfind(vm.toString(Arg(args, 0)), size_t(from));
  return Value(at == std::string::npos ? -1.0 : double(at));
}

Value Substr(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  const int64_t n = int64_t(s.size());
  int64_t start = Int(vm, Arg(args, 0), 0);
  // A negative start counts from the end, stopping at 0, and the length is then cut to what
  // remains. Example: "hello".substr(-3, 2) starts at 2 and gives "ll".
  if (start < 0) start = std::max<int64_t>(0, n + start);
  start = std::min(start, n);
  const int64_t length = std::clamp<int64_t>(Int(vm, Arg(args, 1), n), 0, n - start);
  return Value::Text(s.substr(size_t(start), size_t(length)));
}

Value Substring(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  const int64_t n = int64_t(s.size());
  int64_t a = std::clamp<int64_t>(Int(vm, Arg(args, 0), 0), 0, n);
  int64_t b = std::clamp<int64_t>(Int(vm, Arg(args, 1), n), 0, n);
  // Arguments are clamped, then swapped when reversed: "hello".substring(4, 1) gives "ell".
  if (a > b) std::swap(a, b);
  return Value::Text(s.substr(size_t(a), size_t(b - a)));
}

Value Slice(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  const int64_t n = int64_t(s.size());
  // Negative indexes count from the end, unlike substring: "hello".slice(-2) gives a = 3, b = 5,
  // "lo". An end at or before the start gives "".
  auto clampIndex = [n](int64_t i) { return std::clamp<int64_t>(i < 0 ? n + i : i, 0, n); };
  const int64_t a = clampIndex(Int(vm, Arg(args, 0), 0));
  const int64_t b = clampIndex(Int(vm, Arg(args, 1), n));
  return Value::Text(b > a ? s.substr(size_t(a), size_t(b - a)) : "");
}

Value Split(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = Self(vm, self);
  std::vector<Value> parts;
  // With no separator the whole text is the single element; an empty separator splits into single
  // bytes.
  if (Arg(args, 0).isUndefined()) {
    parts.push_back(Value::Text(s));
  } else {
    const std::string sep = vm.toString(args[0]);
    if (sep.empty()) {
      for (char c : s) parts.push_back(Value::Text(std::string(1, c)));
    } else {
      // Empty pieces are kept: "a,,b" split at "," gives "a", "", "b". A text without the
      // separator gives itself.
      for (size_t i = 0;;) {
        const size_t at = s.find(sep, i);
        parts.push_back(Value::Text(s.substr(i, at == std::string::npos ? std::string::npos : at - i)));
        if (at == std::string::npos) break;
        i = at + sep.size();
      }
    }
  }
  return Value(vm.makeArray(std::move(parts)));
}

Value ToUpper(Vm& vm, Object* self, std::span<const Value>) { return Value::Text(AnsiUpper(Self(vm, self))); }
Value ToLower(Vm& vm, Object* self, std::span<const Value>) { return Value::Text(AnsiLower(Self(vm, self))); }

Value Concat(Vm& vm, Object* self, std::span<const Value> args) {
  std::string s = Self(vm, self);
  for (const Value& v : args) s += vm.toString(v);
  return Value::Text(s);
}

Value FromCharCode(Vm& vm, Object*, std::span<const Value> args) {
  std::string s;
  // Only the low byte of each code is kept: 321 becomes 321 & 255 = 65.
  for (const Value& v : args) s += char(vm.toInt32(v) & 0xFF);
  return Value::Text(s);
}

Value StringValue(Vm& vm, Object* self, std::span<const Value>) { return Value::Text(Self(vm, self)); }

}  // namespace

// Uses stringProto_ and the String global set by InstallObjectBuiltins, so that must run first.
void InstallStringBuiltins(Vm& vm) {
  Object* p = vm.stringProto_;
  vm.defineNatives(p, {{"charAt", CharAt}, {"charCodeAt", CharCodeAt}, {"indexOf", IndexOfText},
                       {"lastIndexOf", LastIndexOf}, {"substr", Substr}, {"substring", Substring}, {"slice", Slice},
                       {"split", Split}, {"toUpperCase", ToUpper}, {"toLowerCase", ToLower}, {"concat", Concat},
                       {"toString", StringValue}, {"valueOf", StringValue}});
  vm.defineNative(vm.getMember(vm.global(), "String").object, "fromCharCode", FromCharCode);
}

}  // namespace ksx::swf
