// Array.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/ansi.h"
#include "base/numbers.h"
#include "media/swf/as_vm.h"

namespace ksx::swf {
namespace {

constexpr int kCaseInsensitive = 1, kDescending = 2, kUniqueSort = 4, kReturnIndexedArray = 8, kNumeric = 16;

// Returns the backing vector only for objects of the array class. Every method below treats a null
// result, from a null or non-array this, as a no-op that returns undefined or an empty string.
std::vector<Value>* Elements(Object* self) {
  return self && self->cls == ObjectClass::Array ? &self->elements : nullptr;
}

// Turns an argument into an integer index. Undefined gives the caller's default and NaN gives 0.
// Any other number is saturated into int64 range, so 1e300 cannot overflow the later arithmetic.
int64_t Int(Vm& vm, const Value& v, int64_t otherwise) {
  if (v.isUndefined()) return otherwise;
  const double d = vm.toNumber(v);
  return std::isnan(d) ? 0 : SaturateTo<int64_t>(d);
}

// Maps a possibly negative index into [0, n]. With n = 5, -2 becomes 3, 9 becomes 5 and -9 becomes
// 0.
int64_t Position(int64_t i, int64_t n) { return std::clamp<int64_t>(i < 0 ? n + i : i, 0, n); }

// Reuses self only when its prototype is the array prototype, as it is under new; otherwise a
// fresh array is made. A single numeric argument sets the length with undefined slots, truncating
// fractions (2.7 gives 2). Values below 0, above 1<<22, or NaN skip the resize. Any other argument
// list becomes the elements, so Array("3") holds one string.
Value ArrayConstructor(Vm& vm, Object* self, std::span<const Value> args) {
  Object* a = self && self->proto == vm.arrayProto_ ? self : vm.makeArray();
  a->cls = ObjectClass::Array;
  if (args.size() == 1 && args[0].isNumber()) {
    const double n = args[0].number;
    if (n >= 0 && n <= 1 << 22) a->elements.resize(size_t(n));
  } else {
    a->elements.assign(args.begin(), args.end());
  }
  return Value(a);
}

Value Push(Vm&, Object* self, std::span<const Value> args) {
  auto* e = Elements(self);
  if (!e) return {};
  // Appends the arguments in order and reports the new length as a number.
  e->insert(e->end(), args.begin(), args.end());
  return Value(double(e->size()));
}

Value Pop(Vm&, Object* self, std::span<const Value>) {
  auto* e = Elements(self);
  if (!e || e->empty()) return {};
  Value v = e->back();
  e->pop_back();
  return v;
}

Value Shift(Vm&, Object* self, std::span<const Value>) {
  auto* e = Elements(self);
  if (!e || e->empty()) return {};
  Value v = e->front();
  // Erasing the front shifts every remaining element down, so the cost grows with the array's
  // length.
  e->erase(e->begin());
  return v;
}

Value Unshift(Vm&, Object* self, std::span<const Value> args) {
  auto* e = Elements(self);
  if (!e) return {};
  // Inserts the whole argument list at the front, keeping its order: unshift(1, 2) on [3] gives
  // [1, 2, 3].
  e->insert(e->begin(), args.begin(), args.end());
  return Value(double(e->size()));
}

std::string JoinWith(Vm& vm, const std::vector<Value>& e, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < e.size(); ++i) {
    if (i) out += sep;
    // Undefined elements add nothing but keep their separators, so [1, undefined, 2] joins to
    // "1,,2".
    if (!e[i].isUndefined()) out += vm.toString(e[i]);
  }
  return out;
}

Value Join(Vm& vm, Object* self, std::span<const Value> args) {
  auto* e = Elements(self);
  if (!e) return Value::Text("");
  // The comma default applies only when the first argument is missing or undefined; any other
  // value, null included, is converted to text.
  return Value::Text(JoinWith(vm, *e, Arg(args, 0).isUndefined() ? "," : vm.toString(args[0])));
}

Value ToString(Vm& vm, Object* self, std::span<const Value>) {
  auto* e = Elements(self);
  return Value::Text(e ? JoinWith(vm, *e, ",") : "");
}

Value Reverse(Vm&, Object* self, std::span<const Value>) {
  if (auto* e = Elements(self)) std::reverse(e->begin(), e->end());
  return Value(self);
}

Value Concat(Vm& vm, Object* self, std::span<const Value> args) {
  auto* e = Elements(self);
  // Copies self's elements so the receiver is left unchanged; a non-array this starts from an
  // empty list.
  std::vector<Value> out = e ? *e : std::vector<Value>{};
  for (const Value& v : args) {
    // Array arguments are flattened one level; every other argument is appended as a single
    // element.
    if (v.isObject() && v.object->cls == ObjectClass::Array) out.insert(out.end(), v.object->elements.begin(), v.object->elements.end());
    else out.push_back(v);
  }
  return Value(vm.makeArray(std::move(out)));
}

Value Slice(Vm& vm, Object* self, std::span<const Value> args) {
  auto* e = Elements(self);
  if (!e) return {};
  const int64_t n = int64_t(e->size());
  // End defaults to the length. With n = 5, slice(-3, -1) gives a = 2 and b = 4, so elements 2 and
  // 3 are returned; when b <= a the result is empty.
  const int64_t a = Position(Int(vm, Arg(args, 0), 0), n), b = Position(Int(vm, Arg(args, 1), n), n);
  return Value(vm.makeArray(b > a ? std::vector<Value>(e->begin() + a, e->begin() + b) : std::vector<Value>{}));
}

Value Splice(Vm& vm, Object* self, std::span<const Value> args) {
  auto* e = Elements(self);
  if (!e || args.empty()) return {};
  const int64_t n = int64_t(e->size());
  const int64_t start = Position(Int(vm, args[0], 0), n);
  // The count defaults to the rest of the array and is clamped to what remains. With n = 5,
  // splice(3, 10) removes 2 elements.
  const int64_t count = std::clamp<int64_t>(Int(vm, Arg(args, 1), n - start), 0, n - start);
  // The removed elements are copied before the erase so the returned array can still hold them;
  // items from the third argument on then go in at start.
  std::vector<Value> removed(e->begin() + start, e->begin() + start + count);
  e->erase(e->begin() + start, e->begin() + start + count);
  if (args.size() > 2) e->insert(e->begin() + start, args.begin() + 2, args.end());
  return Value(vm.makeArray(std::move(removed)));
}

// Compares two elements the way sort's options say; with a compare function, its result.
struct Comparer {
  Vm& vm;
  // When this is an object it is called with the picked pair, and only the sign of its numeric
  // result is used.
  Value function;
  int options = 0;
  // Set only by sortOn: object elements are compared by this member, while other values are
  // compared as themselves.
  std::optional<std::string> field;

  Value pick(const Value& v) { return field && v.isObject() ? vm.getMember(v.object, *field) : v; }
  // Chooses one rule in priority order: the compare function, then NUMERIC, then byte-wise string
  // order, lowercased first under CASEINSENSITIVE. DESCENDING negates whichever result comes out.
  int compare(const Value& x, const Value& y) {
    const Value a = pick(x), b = pick(y);
    int r;
    if (function.isObject()) {
      const Value args[] = {a, b};
      const double d = vm.toNumber(vm.call(function, nullptr, args));
      r = d < 0 ? -1 : d > 0 ? 1 : 0;
    } else if (options & kNumeric) {
      const double p = vm.toNumber(a), q = vm.toNumber(b);
      r = p < q ? -1 : p > q ? 1 : 0;
    } else {
      std::string p = vm.toString(a), q = vm.toString(b);
      if (options & kCaseInsensitive) {
        p = AnsiLower(p);
        q = AnsiLower(q);
      }
      r = p < q ? -1 : p > q ? 1 : 0;
    }
    return (options & kDescending) ? -r : r;
  }
};

Value SortWith(Vm& vm, Object* self, Comparer& c) {
  auto* e = Elements(self);
  if (!e) return {};
  // Sorts a permutation of indexes over a snapshot of the elements, so a compare function that
  // edits the array cannot disturb the sort. Self is written only at the very end.
  std::vector<size_t> order(e->size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const std::vector<Value> items = *e;
  // A compare function may answer inconsistently; a stable merge sort stays in bounds.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c.compare(items[a], items[b]) < 0; });
  // Under UNIQUESORT, any adjacent pair that compares equal aborts with 0 and leaves the array
  // untouched.
  if (c.options & kUniqueSort)
    for (size_t i = 1; i < order.size(); ++i)
      if (c.compare(items[order[i - 1]], items[order[i]]) == 0) return Value(0);
  // RETURNINDEXEDARRAY returns the original positions in sorted order and leaves self as it was:
  // ["b","a","c"] gives [1,0,2].
  if (c.options & kReturnIndexedArray) {
    std::vector<Value> indexes;
    for (size_t i : order) indexes.push_back(Value(double(i)));
    return Value(vm.makeArray(std::move(indexes)));
  }
  for (size_t i = 0; i < order.size(); ++i) (*e)[i] = items[order[i]];
  return Value(self);
}

Value Sort(Vm& vm, Object* self, std::span<const Value> args) {
  Comparer c{vm, {}, 0, std::nullopt};
  // A function as the first argument shifts the options to the second argument; otherwise the
  // first argument is the options.
  if (Arg(args, 0).isObject()) {
    c.function = args[0];
    c.options = int(vm.toInt32(Arg(args, 1)));
  } else {
    c.options = int(vm.toInt32(Arg(args, 0)));
  }
  return SortWith(vm, self, c);
}

Value SortOn(Vm& vm, Object* self, std::span<const Value> args) {
  Comparer c{vm, {}, int(vm.toInt32(Arg(args, 1))), vm.toString(Arg(args, 0))};
  return SortWith(vm, self, c);
}

}  // namespace

void InstallArrayBuiltins(Vm& vm) {
  // The prototype is kept on the VM; ArrayConstructor compares self's prototype against it to tell
  // construction from a plain call.
  vm.arrayProto_ = vm.newObject(ObjectClass::Plain, vm.objectPrototype());
  Object* array = vm.makeFunction(ArrayConstructor, vm.arrayProto_);
  vm.defineValue(vm.global(), "Array", Value(array));
  Object* p = vm.arrayProto_;
  vm.defineNatives(p, {{"push", Push}, {"pop", Pop}, {"shift", Shift}, {"unshift", Unshift}, {"join", Join},
                       {"toString", ToString}, {"reverse", Reverse}, {"concat", Concat}, {"slice", Slice},
                       {"splice", Splice}, {"sort", Sort}, {"sortOn", SortOn}});
  vm.defineValues(array, {{"CASEINSENSITIVE", kCaseInsensitive}, {"DESCENDING", kDescending},
                          {"UNIQUESORT", kUniqueSort}, {"RETURNINDEXEDARRAY", kReturnIndexedArray},
                          {"NUMERIC", kNumeric}});
}

}  // namespace ksx::swf
