// Object, Function, Number, Boolean and the global functions.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/numbers.h"
#include "media/swf/as_vm.h"

namespace ksx::swf {
namespace {

// A first argument that is an object is returned unchanged. Otherwise the result is self, or a new
// plain object when there is no self. Function is installed with this same constructor.
Value ObjectConstructor(Vm& vm, Object* self, std::span<const Value> args) {
  if (!args.empty() && args[0].isObject()) return args[0];
  return Value(self ? self : vm.makeObject());
}

// Functions print as "[type Function]"; every other object, wrappers included, prints as "[object
// Object]".
Value ObjectToString(Vm&, Object* self, std::span<const Value>) {
  return Value::Text(self && self->cls == ObjectClass::Function ? "[type Function]" : "[object Object]");
}

// Number, Boolean and String wrappers unwrap to their primitive; other objects return themselves.
Value ObjectValueOf(Vm&, Object* self, std::span<const Value>) {
  if (self && (self->cls == ObjectClass::Number || self->cls == ObjectClass::Boolean || self->cls == ObjectClass::String))
    return self->primitive;
  return Value(self);
}

// Checks own properties only, without the prototype chain; the name is converted to text and then
// to an atom.
Value HasOwnProperty(Vm& vm, Object* self, std::span<const Value> args) {
  if (!self) return Value(false);
  const Atom* name = vm.atom(vm.toString(Arg(args, 0)));
  return Value(vm.findOwn(self, name) != nullptr);
}

// Walks the argument's prototype chain, not the argument itself. The 256-hop limit ends the walk
// on a cyclic chain.
Value IsPrototypeOf(Vm&, Object* self, std::span<const Value> args) {
  const Value& v = Arg(args, 0);
  if (!self || !v.isObject()) return Value(false);
  int hops = 0;
  for (Object* p = v.object->proto; p && hops < 256; p = p->proto, ++hops)
    if (p == self) return Value(true);
  return Value(false);
}

// addProperty(name, getter, setter): a property read and written through functions.
Value AddProperty(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string name = vm.toString(Arg(args, 0));
  const Value& get = Arg(args, 1);
  // Fails without a receiver, a non-empty name or a getter that is a function.
  if (!self || name.empty() || !get.isObject() || get.object->cls != ObjectClass::Function) return Value(false);
  const Atom* a = vm.atom(name);
  Property* p = vm.findOwn(self, a);
  // An existing own property keeps its slot and value; only its accessors change.
  if (!p) p = &self->props.add(vm.key(a), a);
  p->getter = get.object;
  const Value& set = Arg(args, 2);
  // A missing or non-function setter clears any earlier setter.
  p->setter = set.isObject() && set.object->cls == ObjectClass::Function ? set.object : nullptr;
  return Value(true);
}

// Reports the feature by name to the VM and returns an empty Value.
Value Unsupported(Vm& vm, std::string_view what) {
  vm.report(what);
  return {};
}

// The first argument becomes this, boxed through toObject when it is not an object, and the rest
// are passed on. The empty check keeps subspan(1) from running when there are no arguments.
Value FunctionCall(Vm& vm, Object* self, std::span<const Value> args) {
  const Value& thisArg = Arg(args, 0);
  Object* target = thisArg.isObject() ? thisArg.object : vm.toObject(thisArg);
  return vm.call(Value(self), target, args.empty() ? args : args.subspan(1));
}

// Arguments are copied from the elements of any object given second, not only arrays; anything
// else calls with no arguments.
Value FunctionApply(Vm& vm, Object* self, std::span<const Value> args) {
  const Value& thisArg = Arg(args, 0);
  Object* target = thisArg.isObject() ? thisArg.object : vm.toObject(thisArg);
  std::vector<Value> list;
  if (Arg(args, 1).isObject()) list = Arg(args, 1).object->elements;
  return vm.call(Value(self), target, list);
}

// When self is a plain object whose prototype is Number's, it becomes a Number wrapper; otherwise
// the call only converts. No argument gives 0.
Value NumberConstructor(Vm& vm, Object* self, std::span<const Value> args) {
  const double n = args.empty() ? 0 : vm.toNumber(args[0]);
  if (self && self->cls == ObjectClass::Plain && self->proto == vm.numberProto_) {
    self->cls = ObjectClass::Number;
    self->primitive = Value(n);
    return Value(self);
  }
  return Value(n);
}

Value NumberToString(Vm& vm, Object* self, std::span<const Value> args) {
  const double n = self ? vm.toNumber(self->primitive) : NAN;
  const int radix = args.empty() ? 10 : SaturateTo<int32_t>(vm.toNumber(args[0]));
  // Base 10, a radix outside 2..36, NaN and the infinities all use the ordinary decimal text.
  if (radix == 10 || radix < 2 || radix > 36 || !std::isfinite(n)) return Value::Text(NumberToText(n));
  const int64_t v = SaturateTo<int64_t>(n);
  const bool negative = v < 0;
  // Negating in unsigned arithmetic also covers the most negative int64, whose magnitude no int64
  // can hold.
  uint64_t u = negative ? 0 - uint64_t(v) : uint64_t(v);
  std::string out;
  // Digits come out lowest first and are inserted at the front; do-while makes zero print as "0".
  // Example: 255 in base 16 gives 255 % 16 = 15 ("f"), then 15 gives "f", then 0 stops: "ff".
  do {
    out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % uint64_t(radix)]);
    u /= uint64_t(radix);
  } while (u);
  return Value::Text(negative ? "-" + out : out);
}

// Same wrapping rule as Number; no argument gives false.
Value BooleanConstructor(Vm& vm, Object* self, std::span<const Value> args) {
  const bool b = !args.empty() && vm.toBoolean(args[0]);
  if (self && self->cls == ObjectClass::Plain && self->proto == vm.booleanProto_) {
    self->cls = ObjectClass::Boolean;
    self->primitive = Value(b);
    return Value(self);
  }
  return Value(b);
}

Value BooleanToString(Vm& vm, Object* self, std::span<const Value>) {
  return Value::Text(self && vm.toBoolean(self->primitive) ? "true" : "false");
}

Value ParseInt(Vm& vm, Object*, std::span<const Value> args) {
  std::string s = vm.toString(Arg(args, 0));
  // A radix of 0 stands for no radix given.
  int radix = args.size() > 1 ? SaturateTo<int32_t>(vm.toNumber(args[1])) : 0;
  // Leading spaces, tabs and line breaks are skipped; a text made only of them gives NaN.
  size_t i = s.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return Value(NAN);
  bool negative = false;
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  // A lowercase "0x" prefix switches to base 16 when the radix is 0 or 16; otherwise a radix of 0
  // means 10.
  if ((radix == 0 || radix == 16) && s.compare(i, 2, "0x") == 0) {
    radix = 16;
    i += 2;
  } else if (radix == 0) {
    radix = 10;
  }
  // Any other radix outside 2..36 gives NaN.
  if (radix < 2 || radix > 36) return Value(NAN);
  double v = 0;
  bool any = false;
  // Digits accumulate until the first character that is not a digit of this base, and the rest is
  // ignored. No digits gives NaN. Example: " -0x1A" reads base-16 digits 1 and A: 1 * 16 + 10 =
  // 26, result -26.
  for (; i < s.size(); ++i) {
    const char c = char(std::tolower(static_cast<unsigned char>(s[i])));
    // 99 marks a character that is a digit in no base.
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99;
    if (d >= radix) break;
    v = v * radix + d;
    any = true;
  }
  return Value(any ? (negative ? -v : v) : NAN);
}

// Follows strtod, which skips leading whitespace and stops at the first character it cannot use.
// The result is NaN when strtod reads nothing.
Value ParseFloat(Vm& vm, Object*, std::span<const Value> args) {
  const std::string s = vm.toString(Arg(args, 0));
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return Value(end == s.c_str() ? NAN : v);
}

Value IsNaN(Vm& vm, Object*, std::span<const Value> args) { return Value(std::isnan(vm.toNumber(Arg(args, 0)))); }
Value IsFinite(Vm& vm, Object*, std::span<const Value> args) { return Value(std::isfinite(vm.toNumber(Arg(args, 0)))); }

// Every byte that is not a letter or digit becomes % and two uppercase hex digits, so a space
// becomes "%20".
Value Escape(Vm& vm, Object*, std::span<const Value> args) {
  const std::string s = vm.toString(Arg(args, 0));
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += char(c);
    } else {
      char buf[4];
      // Four bytes hold the three characters plus the terminator.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return Value::Text(out);
}

// Only a % followed by two hex digits is decoded, into one byte; a lone or malformed % is copied
// as it stands.
Value Unescape(Vm& vm, Object*, std::span<const Value> args) {
  const std::string s = vm.toString(Arg(args, 0));
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // i + 2 < size ensures both digits exist before they are read.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return Value::Text(out);
}

// Same wrapping rule as Number; no argument gives the empty text.
Value StringFunction(Vm& vm, Object* self, std::span<const Value> args) {
  const std::string s = args.empty() ? "" : vm.toString(args[0]);
  if (self && self->cls == ObjectClass::Plain && self->proto == vm.stringProto_) {
    self->cls = ObjectClass::String;
    self->primitive = Value::Text(s);
    return Value(self);
  }
  return Value::Text(s);
}

// ASSetPropFlags(object, names, set, clear): hides built-in members from for..in.
Value SetPropFlags(Vm& vm, Object*, std::span<const Value> args) {
  const Value& target = Arg(args, 0);
  if (!target.isObject()) return {};
  // Only the low three bits are used. clear is applied before set, so a bit in both ends up set.
  const uint8_t set = uint8_t(vm.toInt32(Arg(args, 2)) & 7);
  const uint8_t clear = uint8_t(vm.toInt32(Arg(args, 3)) & 7);
  const Value& names = Arg(args, 1);
  std::vector<std::string> list;
  // Null or undefined names every own property, and an array names its elements. Anything else is
  // text split at commas.
  if (names.isNullish()) {
    for (const Property& p : target.object->props.all()) list.push_back(p.name->text);
  } else if (names.isObject() && names.object->cls == ObjectClass::Array) {
    for (const Value& v : names.object->elements) list.push_back(vm.toString(v));
  } else {
    const std::string s = vm.toString(names);
    // The loop runs while i is at most the length, so "a,b" gives "a" and "b". A trailing comma
    // adds an empty name, and an empty text gives one empty name.
    for (size_t i = 0; i <= s.size();) {
      size_t comma = s.find(',', i);
      if (comma == std::string::npos) comma = s.size();
      list.push_back(s.substr(i, comma - i));
      i = comma + 1;
    }
  }
  for (const std::string& n : list)
    if (Property* p = vm.findOwn(target.object, vm.atom(n))) p->flags = uint8_t((p->flags & ~clear) | set);
  return {};
}

// Built-in objects this player lacks: calling one reports it by name.
constexpr const char* kMissing[] = {"setInterval", "clearInterval", "loadMovieNum", "loadVariablesNum",
                                    "XML",         "LoadVars",      "Sound",        "Color",
                                    "TextFormat",  "Stage",         "Selection",    "SharedObject",
                                    "LocalConnection", "ContextMenu", "System"};

// The index is a template argument, so each missing name gets its own function that knows which
// name to report.
template <size_t I>
Value Missing(Vm& vm, Object*, std::span<const Value>) {
  vm.report(kMissing[I]);
  return {};
}

// Defines one global function per entry of kMissing, by a fold over the index sequence.
template <size_t... I>
void InstallMissing(Vm& vm, std::index_sequence<I...>) {
  (vm.defineValue(vm.global(), kMissing[I], Value(vm.makeFunction(Missing<I>))), ...);
}

}  // namespace

void InstallObjectBuiltins(Vm& vm) {
  Object* g = vm.global();
  Object* objectProto = vm.objectPrototype();
  // Object is defined first and read back below to attach registerClass to the constructor.
  vm.defineValue(g, "Object", Value(vm.makeFunction(ObjectConstructor, objectProto)));
  vm.defineNatives(objectProto, {{"toString", ObjectToString}, {"valueOf", ObjectValueOf},
                                 {"hasOwnProperty", HasOwnProperty}, {"isPrototypeOf", IsPrototypeOf},
                                 {"addProperty", AddProperty},
                                 {"watch", [](Vm& v, Object*, std::span<const Value>) { return Unsupported(v, "Object.watch"); }},
                                 {"unwatch", [](Vm& v, Object*, std::span<const Value>) { return Unsupported(v, "Object.watch"); }}});
  Object* objectCtor = vm.getMember(g, "Object").object;
  vm.defineNative(objectCtor, "registerClass",
                  [](Vm& v, Object*, std::span<const Value>) { return Unsupported(v, "Object.registerClass"); });

  Object* functionProto = vm.functionProto_;
  vm.defineNative(functionProto, "call", FunctionCall);
  vm.defineNative(functionProto, "apply", FunctionApply);
  vm.defineValue(g, "Function", Value(vm.makeFunction(ObjectConstructor, functionProto)));

  // Each prototype is itself a wrapper holding 0, false or "", so its methods also work when
  // called on the prototype. Its non-plain class keeps the constructors from rewrapping it.
  vm.numberProto_ = vm.newObject(ObjectClass::Number, objectProto);
  vm.numberProto_->primitive = Value(0);
  Object* number = vm.makeFunction(NumberConstructor, vm.numberProto_);
  vm.defineValue(g, "Number", Value(number));
  vm.defineNative(vm.numberProto_, "toString", NumberToString);
  vm.defineValues(number, {{"MAX_VALUE", 1.79769313486231e+308}, {"MIN_VALUE", 4.94065645841247e-324}, {"NaN", NAN},
                           {"POSITIVE_INFINITY", INFINITY}, {"NEGATIVE_INFINITY", -INFINITY}});

  vm.booleanProto_ = vm.newObject(ObjectClass::Boolean, objectProto);
  vm.booleanProto_->primitive = Value(false);
  vm.defineValue(g, "Boolean", Value(vm.makeFunction(BooleanConstructor, vm.booleanProto_)));
  vm.defineNative(vm.booleanProto_, "toString", BooleanToString);

  vm.stringProto_ = vm.newObject(ObjectClass::String, objectProto);
  vm.stringProto_->primitive = Value::Text("");
  vm.defineValue(g, "String", Value(vm.makeFunction(StringFunction, vm.stringProto_)));

  vm.defineNatives(g, {{"parseInt", ParseInt}, {"parseFloat", ParseFloat}, {"isNaN", IsNaN}, {"isFinite", IsFinite},
                       {"escape", Escape}, {"unescape", Unescape}, {"ASSetPropFlags", SetPropFlags}});
  vm.defineValue(g, "NaN", Value(NAN));
  vm.defineValue(g, "Infinity", Value(INFINITY));
  InstallMissing(vm, std::make_index_sequence<std::size(kMissing)>());
}

}  // namespace ksx::swf
