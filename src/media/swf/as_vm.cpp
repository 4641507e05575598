/*
 * Implements the interpreter's conversions, member and variable access, and calls. Conversions
 * depend on the movie's version: undefined is "" before version 7, for example. getMember and
 * setMember handle array elements, display objects' underscore properties, getters and setters,
 * and the prototype chain. lookup and assign resolve plain names through with objects, function
 * scope, the timeline and _global. getVariable, setVariable and resolveTarget handle slash, colon
 * and dot paths. call dispatches to a native entry or to callScript, which builds a Frame and runs
 * execute. runBlock and invoke catch aborts and turn scripts off once a budget is spent.
 */
#include "media/swf/as_vm.h"

#include <cmath>
#include <cstring>

#include "base/ansi.h"
#include "base/numbers.h"
#include "media/swf/swf_bits.h"
#include "media/swf/as_frame.h"
#include "media/swf/swf_display.h"

namespace ksx::swf {
namespace {

// Property names of clips by their GetProperty index.
constexpr const char* kClipProperties[] = {
    "_x",     "_y",           "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha",
    "_visible", "_width",     "_height", "_rotation", "_target",     "_framesloaded", "_name",
    "_droptarget", "_url",    "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse",
    "_ymouse"};

// Case-insensitive linear search; the result is the position in kClipProperties. "_ALPHA" gives 6
// and an unknown name gives -1.
int ClipPropertyIndex(std::string_view name) {
  for (int i = 0; i < int(std::size(kClipProperties)); ++i)
    if (AnsiEqualsIgnoreCase(name, kClipProperties[i])) return i;
  return -1;
}

// A whole number written plainly ("0", "12"): an array index.
std::optional<size_t> IndexOf(std::string_view name) {
  // Nine digits at most, so the value cannot overflow. A leading zero is refused except for "0"
  // itself, so "01" stays a property name rather than element 1.
  if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0')) return std::nullopt;
  size_t v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + size_t(c - '0');
  }
  return v;
}


bool IsDisplay(const Object* o) {
  return o->cls == ObjectClass::Clip || o->cls == ObjectClass::Button || o->cls == ObjectClass::TextField;
}

}  // namespace

int ClipPropertyIndexOf(std::string_view name) { return ClipPropertyIndex(name); }

// Each field is the atom for its text, so later checks compare pointers instead of strings.
KnownNames::KnownNames(AtomTable& atoms)
    : length(atoms.intern("length")),
      text(atoms.intern("text")),
      prototype(atoms.intern("prototype")),
      constructor(atoms.intern("constructor")),
      arguments(atoms.intern("arguments")),
      proto(atoms.intern("__proto__")),
      self(atoms.intern("this")),
      super(atoms.intern("super")),
      root(atoms.intern("_root")),
      level0(atoms.intern("_level0")),
      parent(atoms.intern("_parent")),
      global(atoms.intern("_global")) {}

Vm::Vm(StageHooks& stage, int version, uint32_t seed) : stage_(stage), version_(version), random_(seed) {
  installBuiltins();
}

Vm::~Vm() = default;

// objectProto_ is made first with no prototype, and it ends the chain of every other object made
// here.
void Vm::installBuiltins() {
  objectProto_ = heap_.make(ObjectClass::Plain, nullptr);
  functionProto_ = heap_.make(ObjectClass::Plain, objectProto_);
  global_ = heap_.make(ObjectClass::Plain, objectProto_);
  clipProto_ = heap_.make(ObjectClass::Plain, objectProto_);
  buttonProto_ = heap_.make(ObjectClass::Plain, objectProto_);
  textFieldProto_ = heap_.make(ObjectClass::Plain, objectProto_);
  InstallObjectBuiltins(*this);
  InstallMathBuiltins(*this);
  InstallStringBuiltins(*this);
  InstallArrayBuiltins(*this);
  InstallDateBuiltins(*this);
  InstallInputBuiltins(*this);
  InstallClipBuiltins(*this);
}

// Resets the frame's action count. Below kCollectFrom objects nothing is collected. Otherwise the
// caller's roots are extended with the builtin prototypes and objects, so these survive even when
// no script object refers to them.
void Vm::beginFrame(std::vector<Object*> roots) {
  actions_ = 0;
  // Collect only once the heap has grown: most frames make few objects.
  static constexpr size_t kCollectFrom = 20000;
  if (heap_.size() < kCollectFrom) return;
  for (Object* o : {global_, objectProto_, functionProto_, clipProto_, buttonProto_, textFieldProto_, arrayProto_,
                    stringProto_, numberProto_, booleanProto_, dateProto_, keyObject_, mouseObject_})
    roots.push_back(o);
  heap_.collect(roots);
}

// At kMaxObjects this reports and throws ScriptAbort; runBlock and invoke turn that into scripts
// being switched off.
Object* Vm::newObject(ObjectClass cls, Object* proto) {
  if (heap_.full()) {
    report("script stopped: too many objects");
    throw ScriptAbort{};
  }
  return heap_.make(cls, proto);
}

Object* Vm::makeArray(std::vector<Value> elements) {
  Object* a = newObject(ObjectClass::Array, arrayProto_);
  a->elements = std::move(elements);
  return a;
}

Object* Vm::makeFunction(NativeFunction f, Object* proto) {
  Object* fn = newObject(ObjectClass::Function, functionProto_);
  fn->native = f;
  // With a proto, the function and the prototype are linked both ways, which construct and
  // instanceOf read.
  if (proto) {
    defineValue(fn, "prototype", Value(proto));
    defineValue(proto, "constructor", Value(fn));
  }
  return fn;
}

void Vm::defineNative(Object* on, std::string_view name, NativeFunction f) { defineValue(on, name, Value(makeFunction(f))); }

void Vm::defineNatives(Object* on, std::initializer_list<std::pair<std::string_view, NativeFunction>> natives) {
  for (const auto& [name, f] : natives) defineNative(on, name, f);
}

void Vm::defineValues(Object* on, std::initializer_list<std::pair<std::string_view, Value>> values) {
  for (const auto& [name, v] : values) defineValue(on, name, v);
}

// An existing own property keeps its slot but has both value and flags replaced. The lookup uses
// key(a), and the stored name keeps the spelling as given.
void Vm::defineValue(Object* on, std::string_view name, const Value& v, uint8_t flags) {
  const Atom* a = atom(name);
  Property* p = on->props.find(key(a));
  if (!p) p = &on->props.add(key(a), a);
  p->value = v;
  p->flags = flags;
}

// ---- conversions ----

Value Vm::toPrimitive(const Value& v) {
  if (!v.isObject()) return v;
  Object* o = v.object;
  // Dates try toString before valueOf, while other objects try valueOf first. A method's result
  // counts only when the method exists and returns a non-object.
  if (o->cls == ObjectClass::Date) {
    bool found = false;
    Value s = callMethod(o, "toString", {}, &found);
    if (found && !s.isObject()) return s;
  }
  bool found = false;
  Value p = callMethod(o, "valueOf", {}, &found);
  if (found && !p.isObject()) return p;
  Value s = callMethod(o, "toString", {}, &found);
  if (found && !s.isObject()) return s;
  // A display object with no usable method converts to its target path, such as
  // "_level0.menu.btn".
  if (IsDisplay(o) && o->display) return Value::Text(targetPath(o->display));
  return Value::Text(o->cls == ObjectClass::Function ? "[type Function]" : "[object Object]");
}

double Vm::toNumber(const Value& v) {
  switch (v.type) {
    // Before version 7 undefined and null give 0; from version 7 they give NaN.
    case ValueType::Undefined: return version_ >= 7 ? NAN : 0;
    case ValueType::Null: return version_ >= 7 ? NAN : 0;
    case ValueType::Boolean: return v.boolean ? 1 : 0;
    case ValueType::Number: return v.number;
    // Version 4 and below take the leading number, so "12px" gives 12. Later versions need the
    // whole text to be a number, so "12px" gives NaN.
    case ValueType::String: return version_ <= 4 ? LeadingNumber(v.string.text()) : TextToNumber(v.string.text(), version_);
    case ValueType::Object: {
      // Display objects give NaN without calling valueOf.
      if (IsDisplay(v.object)) return NAN;
      const Value p = toPrimitive(v);
      return p.isObject() ? NAN : toNumber(p);
    }
  }
  return NAN;
}

StringRef Vm::toStringRef(const Value& v) {
  if (v.isString()) return v.string;
  return StringRef::Make(toString(v));
}

std::string Vm::toString(const Value& v) {
  switch (v.type) {
    case ValueType::Undefined: return version_ >= 7 ? "undefined" : "";
    case ValueType::Null: return "null";
    // In version 4 and below, booleans print as "1" and "0".
    case ValueType::Boolean: return version_ <= 4 ? (v.boolean ? "1" : "0") : (v.boolean ? "true" : "false");
    case ValueType::Number: return NumberToText(v.number);
    case ValueType::String: return v.string.text();
    case ValueType::Object: {
      const Value p = toPrimitive(v);
      return p.isObject() ? "[object Object]" : toString(p);
    }
  }
  return {};
}

bool Vm::toBoolean(const Value& v) {
  switch (v.type) {
    case ValueType::Undefined:
    case ValueType::Null: return false;
    case ValueType::Boolean: return v.boolean;
    case ValueType::Number: return !std::isnan(v.number) && v.number != 0;
    case ValueType::String:
      if (version_ >= 7) return !v.string.text().empty();
      // Before version 7 a string is true only when it converts to a non-zero number, so "abc" and
      // "0" are false. From version 7, any non-empty text is true.
      return toNumber(v) != 0 && !std::isnan(toNumber(v));
    case ValueType::Object: return true;
  }
  return false;
}

int32_t Vm::toInt32(const Value& v) {
  const double d = toNumber(v);
  if (!std::isfinite(d)) return 0;
  // Wraps modulo 2^32: 4294967297 gives 1, 2147483648 gives -2147483648, and -1.5 truncates to -1.
  // NaN and infinities give 0.
  return int32_t(uint32_t(int64_t(std::fmod(std::trunc(d), 4294967296.0))));
}

// Each call on a string, number or boolean makes a fresh wrapper. Undefined and null give nullptr,
// which callers must check.
Object* Vm::toObject(const Value& v) {
  switch (v.type) {
    case ValueType::Object: return v.object;
    case ValueType::String: {
      Object* o = newObject(ObjectClass::String, stringProto_);
      o->primitive = v;
      return o;
    }
    case ValueType::Number: {
      Object* o = newObject(ObjectClass::Number, numberProto_);
      o->primitive = v;
      return o;
    }
    case ValueType::Boolean: {
      Object* o = newObject(ObjectClass::Boolean, booleanProto_);
      o->primitive = v;
      return o;
    }
    default: return nullptr;
  }
}

std::string Vm::typeOf(const Value& v) {
  switch (v.type) {
    case ValueType::Undefined: return "undefined";
    case ValueType::Null: return "null";
    case ValueType::Boolean: return "boolean";
    case ValueType::Number: return "number";
    case ValueType::String: return "string";
    case ValueType::Object:
      // Buttons and text fields report "object"; only clips report "movieclip".
      if (v.object->cls == ObjectClass::Clip) return "movieclip";
      return v.object->cls == ObjectClass::Function ? "function" : "object";
  }
  return "undefined";
}

bool Vm::strictEquals(const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case ValueType::Undefined:
    case ValueType::Null: return true;
    case ValueType::Boolean: return a.boolean == b.boolean;
    case ValueType::Number: return a.number == b.number;
    // Strings compare by text, not by shared pointer.
    case ValueType::String: return a.string.text() == b.string.text();
    case ValueType::Object: return a.object == b.object;
  }
  return false;
}

bool Vm::equals(const Value& a, const Value& b) {
  if (a.type == b.type) return strictEquals(a, b);
  // undefined equals only null and undefined.
  if (a.isNullish() && b.isNullish()) return true;
  if (a.isNullish() || b.isNullish()) return false;
  if (a.isObject() && b.isObject()) return a.object == b.object;
  if (a.isObject()) return equals(toPrimitive(a), b);
  // An object against a primitive compares its primitive form. Remaining mixes compare as numbers,
  // so "1" == true because both give 1.
  if (b.isObject()) return equals(a, toPrimitive(b));
  return toNumber(a) == toNumber(b);
}

// ---- members ----

Property* Vm::findInChain(Object* o, const Atom* name) {
  const Atom* k = key(name);
  // A cap of 256 hops keeps a prototype cycle made through __proto__ from looping forever. The
  // first object holding the key wins.
  for (int hops = 0; o && hops < 256; o = o->proto, ++hops)
    if (Property* p = o->props.find(k)) return p;
  return nullptr;
}

Value Vm::getMember(const Value& target, const Atom* name) {
  // Primitives read from their builtin prototypes. Special members are checked in this order:
  // array length and indexes, string length, underscore clip properties with _parent and _root,
  // __proto__, the chain, a text field's text, and finally a clip's named children.
  Object* o = nullptr;
  if (target.isString()) {
    // String length matches the folded atom, while array length below needs the exact atom.
    if (name->folded == names_.length) return Value(double(target.string.text().size()));
    o = stringProto_;
  } else if (target.isNumber()) {
    o = numberProto_;
  } else if (target.type == ValueType::Boolean) {
    o = booleanProto_;
  } else if (target.isObject()) {
    o = target.object;
  } else {
    return {};
  }
  if (o->cls == ObjectClass::Array) {
    if (name == names_.length) return Value(double(o->elements.size()));
    // On a three-element array, "2" reads elements[2]. Indexes at or past the end fall through to
    // ordinary properties.
    if (auto i = IndexOf(name->text); i && *i < o->elements.size()) return o->elements[*i];
  }
  if (o->cls == ObjectClass::String && name->folded == names_.length)
    return Value(double(o->primitive.string.text().size()));
  if (IsDisplay(o) && o->display && !name->text.empty() && name->text[0] == '_') {
    if (int index = ClipPropertyIndex(name->text); index >= 0) return stage_.clipProperty(o->display, index);
    if (name->folded == names_.parent)
      return o->display->parent ? Value(stage_.objectFor(o->display->parent)) : Value();
    if (name->folded == names_.root) return Value(stage_.objectFor(stage_.root()));
  }
  if (name == names_.proto) return Value(o->proto);
  if (Property* p = findInChain(o, name)) {
    // The getter runs with the target object as this, or with the builtin prototype when the
    // target is a primitive.
    if (p->getter) return call(Value(p->getter), target.isObject() ? target.object : o, {});
    return p->value;
  }
  if (o->cls == ObjectClass::TextField && o->display && name->folded == names_.text) return Value::Text(o->display->text);
  if (o->cls == ObjectClass::Clip && o->display) {
    for (auto& [depth, child] : o->display->children) {
      // Children match by name, ignoring case when ignoresCase() says so; unnamed children never
      // match.
      const bool same = ignoresCase() ? AnsiEqualsIgnoreCase(child->name, name->text) : child->name == name->text;
      if (same && !child->name.empty()) return Value(stage_.objectFor(child.get()));
    }
  }
  return {};
}

void Vm::setMember(Object* o, const Atom* name, const Value& v) {
  if (!o) return;
  if (IsDisplay(o) && o->display && !name->text.empty() && name->text[0] == '_') {
    if (int index = ClipPropertyIndex(name->text); index >= 0) {
      stage_.setClipProperty(o->display, index, v);
      return;
    }
  }
  if (o->cls == ObjectClass::Array) {
    if (name == names_.length) {
      const double n = toNumber(v);
      // A NaN length, or one outside 0..kMaxArrayLength, is ignored. A valid length truncates the
      // array or pads it with undefined, and fractions are dropped.
      if (n >= 0 && n <= double(kMaxArrayLength)) o->elements.resize(size_t(n));
      return;
    }
    if (auto i = IndexOf(name->text); i && *i < kMaxArrayLength) {
      // Writing past the end grows the array: setting "5" on an empty array gives six elements,
      // the first five undefined.
      if (*i >= o->elements.size()) o->elements.resize(*i + 1);
      o->elements[*i] = v;
      return;
    }
  }
  if (o->cls == ObjectClass::TextField && o->display && name->folded == names_.text) {
    o->display->text = toString(v);
    return;
  }
  if (name == names_.proto) {
    // Any non-object value clears the prototype.
    o->proto = v.isObject() ? v.object : nullptr;
    return;
  }
  const Atom* k = key(name);
  Property* own = o->props.find(k);
  // With no own property, an inherited setter is called on o. Otherwise a new own property is
  // added, which shadows the inherited one.
  if (!own) {
    Property* inherited = findInChain(o, name);
    if (inherited && inherited->setter) {
      const Value args[] = {v};
      call(Value(inherited->setter), o, args);
      return;
    }
    own = &o->props.add(k, name);
  } else if (own->setter) {
    const Value args[] = {v};
    call(Value(own->setter), o, args);
    return;
  } else if (own->getter) {
    return;  // a property with a getter and no setter is read-only
  }
  // Writes to an own read-only property are silently dropped.
  if (!(own->flags & kReadOnly)) own->value = v;
}

// ---- variables and paths ----

std::string Vm::targetPath(DisplayObject* d) {
  if (!d) return {};
  std::string path;
  // Prepends each ancestor's name; the root has no parent and adds nothing. Clip "b" inside clip
  // "a" gives "_level0.a.b".
  for (DisplayObject* p = d; p && p->parent; p = p->parent) path = "." + p->name + path;
  return "_level0" + path;
}

DisplayObject* Vm::resolveTarget(std::string_view path, DisplayObject* from) {
  if (!from) from = stage_.root();
  if (path.empty()) return from;
  DisplayObject* at = from;
  size_t i = 0;
  // A leading slash starts at the root; otherwise the walk starts at from. Parts are split on '/'
  // or '.'.
  if (path[0] == '/') {
    at = stage_.root();
    i = 1;
  }
  while (i < path.size() && at) {
    size_t end = path.find_first_of("/.", i);
    if (end == std::string_view::npos) end = path.size();
    // ".." is a step up in slash paths.
    if (path.compare(i, 2, "..") == 0 && (i + 2 == path.size() || path[i + 2] == '/')) {
      at = at->parent;
      i += 3;
      continue;
    }
    const std::string_view part = path.substr(i, end - i);
    i = end + 1;
    if (part.empty()) continue;
    // _root, _level0 and _parent match ignoring case, but "this" must match exactly and leaves the
    // position unchanged.
    if (AnsiEqualsIgnoreCase(part, "_root") || AnsiEqualsIgnoreCase(part, "_level0")) {
      at = stage_.root();
    } else if (AnsiEqualsIgnoreCase(part, "_parent")) {
      at = at->parent;
    } else if (part == "this") {
      continue;
    } else {
      // Going through getMember finds both named children and properties that hold display
      // objects. Any other result ends the walk with null.
      const Value child = getMember(Value(stage_.objectFor(at)), atom(part));
      at = child.isObject() && IsDisplay(child.object) ? child.object->display : nullptr;
    }
  }
  return at;
}

Value Vm::getVariable(std::string_view path, DisplayObject* target) {
  if (!target) target = stage_.root();
  const size_t colon = path.rfind(':');
  const size_t dot = path.rfind('.');
  size_t split = std::string_view::npos;
  // The last colon wins over any dot. "/a/b:x" resolves clip "/a/b" and reads x, while "a.b.x"
  // evaluates "a.b" as a variable and reads x from it.
  if (colon != std::string_view::npos) split = colon;
  else if (dot != std::string_view::npos) split = dot;
  if (split != std::string_view::npos) {
    const std::string_view base = path.substr(0, split);
    const std::string_view name = path.substr(split + 1);
    if (colon == std::string_view::npos) {
      // A dotted path may start at any object, not only a clip.
      Value at = getVariable(base, target);
      return at.isObject() ? getMember(at, atom(name)) : Value();
    }
    DisplayObject* clip = resolveTarget(base, target);
    return clip ? getMember(Value(stage_.objectFor(clip)), atom(name)) : Value();
  }
  // A slash path with no colon or dot yields the clip itself.
  if (path.find('/') != std::string_view::npos) {
    DisplayObject* clip = resolveTarget(path, target);
    return clip ? Value(stage_.objectFor(clip)) : Value();
  }
  // A plain name is looked up in a temporary frame on the target, with the target's object as
  // this.
  Frame f;
  f.target = f.home = target;
  f.self = stage_.objectFor(target);
  return lookup(f, atom(path));
}

void Vm::setVariable(std::string_view path, DisplayObject* target, const Value& v) {
  if (!target) target = stage_.root();
  const size_t colon = path.rfind(':');
  const size_t dot = path.rfind('.');
  // A slash path alone ("/clip/x") names its last part on the clip before it.
  const size_t slash = colon == std::string_view::npos && dot == std::string_view::npos ? path.rfind('/')
                                                                                          : std::string_view::npos;
  // A slash-only path names its last part on the clip before it. "/clip/x" sets x on /clip, and
  // "/x" has an empty base, which becomes "/" so x is set on the root.
  const size_t split = colon != std::string_view::npos ? colon : dot != std::string_view::npos ? dot : slash;
  if (split != std::string_view::npos) {
    const std::string_view base = path.substr(0, split);
    const std::string_view name = path.substr(split + 1);
    // Paths ending in a separator, such as "a." or "/a/", set nothing.
    if (name.empty()) return;
    if (split == dot) {
      Value at = getVariable(base, target);
      if (at.isObject()) setMember(at.object, atom(name), v);
      return;
    }
    const std::string_view clipPath = split == slash && base.empty() ? std::string_view("/") : base;
    if (DisplayObject* clip = resolveTarget(clipPath, target)) setMember(stage_.objectFor(clip), atom(name), v);
    return;
  }
  Frame f;
  f.target = f.home = target;
  assign(f, atom(path), v);
}

Value Vm::lookup(Frame& f, const Atom* name) {
  const Atom* k = name->folded;
  // Path-like names go through getVariable from the current target.
  if (name->path) return getVariable(name->text, f.target);
  if (name == names_.self) return Value(f.self);
  if (k == names_.root || k == names_.level0) return Value(stage_.objectFor(stage_.root()));
  if (k == names_.global) return Value(global_);
  // Each read of arguments inside a function builds a fresh array holding the arguments plus
  // callee.
  if (name == names_.arguments && f.callee) {
    Object* a = makeArray(std::vector<Value>(f.args.begin(), f.args.end()));
    defineValue(a, "callee", Value(f.callee));
    return Value(a);
  }
  if (name == names_.super && f.super) return Value(f.super);
  // Most names are the timeline's own variables, with no function scope or with around.
  if (Object* o = f.target && f.withs.empty() && f.scope.empty() ? f.target->object : nullptr)
    if (const Property* p = o->props.find(key(name)); p && !p->getter) return p->value;
  // A property in the chain wins, and a getter runs with o as this. For display objects getMember
  // also finds underscore properties and children; an undefined result counts as not found, so the
  // search continues.
  auto visit = [&](Object* o, Value& out) {
    if (Property* p = findInChain(o, name)) {
      out = p->getter ? call(Value(p->getter), o, {}) : p->value;
      return true;
    }
    if (IsDisplay(o)) {
      out = getMember(Value(o), name);
      return !out.isUndefined();
    }
    return false;
  };
  Value out;
  // Search order: innermost with object first, then innermost scope, then the timeline, then
  // _parent, then _global.
  for (auto it = f.withs.rbegin(); it != f.withs.rend(); ++it)
    if (visit(*it, out)) return out;
  for (auto it = f.scope.rbegin(); it != f.scope.rend(); ++it)
    if (visit(*it, out)) return out;
  if (f.target && visit(stage_.objectFor(f.target), out)) return out;
  if (k == names_.parent && f.target && f.target->parent) return Value(stage_.objectFor(f.target->parent));
  if (visit(global_, out)) return out;
  return {};
}

void Vm::assign(Frame& f, const Atom* name, const Value& v) {
  if (name->path) {
    setVariable(name->text, f.target, v);
    return;
  }
  const Atom* k = key(name);
  // The timeline's own plain variables take the value at once; the rest go by the rules.
  if (Object* o = f.target && f.withs.empty() && f.scope.empty() ? f.target->object : nullptr;
      o && o->cls == ObjectClass::Clip && name->text[0] != '_') {
    if (Property* p = o->props.find(k); p && !p->getter && !p->setter && !(p->flags & kReadOnly)) {
      p->value = v;
      return;
    }
  }
  // A with object takes the value only when its chain already has the name. A scope object takes
  // it only when it has the name as its own property. Otherwise the value lands on the target
  // timeline, or on the root when there is none.
  for (auto it = f.withs.rbegin(); it != f.withs.rend(); ++it)
    if (findInChain(*it, name)) return setMember(*it, name, v);
  for (auto it = f.scope.rbegin(); it != f.scope.rend(); ++it)
    if ((*it)->props.find(k)) return setMember(*it, name, v);
  DisplayObject* where = f.target ? f.target : stage_.root();
  setMember(stage_.objectFor(where), name, v);
}

DisplayObject* Vm::frameTarget(Frame& f, std::string_view path) {
  return path.empty() ? f.target : resolveTarget(path, f.target);
}

// ---- calls ----

Value Vm::callMethod(Object* self, std::string_view name, std::span<const Value> args, bool* found) {
  const Value fn = getMember(Value(self), atom(name));
  // found is true only when the member is a function, whatever that function returns.
  if (found) *found = fn.isObject() && fn.object->cls == ObjectClass::Function;
  if (!fn.isObject() || fn.object->cls != ObjectClass::Function) return {};
  return call(fn, self, args);
}

Value Vm::call(const Value& function, Object* self, std::span<const Value> args) {
  // Once scriptsOff_ is set, every call returns undefined without running.
  if (!function.isObject() || function.object->cls != ObjectClass::Function || scriptsOff_) return {};
  Object* fn = function.object;
  if (fn->native) return fn->native(*this, self, args);
  return callScript(fn, self, args);
}

Value Vm::construct(const Value& constructor, std::span<const Value> args) {
  if (!constructor.isObject() || constructor.object->cls != ObjectClass::Function) return {};
  const Value proto = getMember(constructor, names_.prototype);
  Object* o = newObject(ObjectClass::Plain, proto.isObject() ? proto.object : objectProto_);
  // The new object gets __constructor__, then the constructor runs with it as this.
  defineValue(o, "__constructor__", constructor);
  const Value made = call(constructor, o, args);
  // Native constructors of wrapped values hand back the object they made.
  if (constructor.object->native && made.isObject()) return made;
  return Value(o);
}

bool Vm::instanceOf(const Value& v, Object* constructor) {
  if (!v.isObject() || !constructor) return false;
  const Value proto = getMember(Value(constructor), names_.prototype);
  if (!proto.isObject()) return false;
  int hops = 0;
  // The search starts at v's prototype, not v itself, and is capped at 256 hops like findInChain.
  for (Object* p = v.object->proto; p && hops < 256; p = p->proto, ++hops)
    if (p == proto.object) return true;
  return false;
}

Value Vm::callScript(Object* fn, Object* self, std::span<const Value> args) {
  if (depth_ >= maxRecursion_) {
    report("script stopped: recursion too deep");
    throw ScriptAbort{};
  }
  const FunctionCode& code = *fn->code;
  Frame f;
  // The function runs on the timeline it was defined on while that is still on stage; otherwise it
  // runs on the root.
  f.home = f.target = fn->homeTarget && fn->homeTarget->display ? fn->homeTarget->display : stage_.root();
  f.self = self;
  f.scope = fn->scope;
  f.pool = code.pool;
  f.callee = fn;
  f.args = args;
  // super is the prototype of self's prototype, so a method sees the class above the one self was
  // made from.
  if (self && self->proto) f.super = self->proto->proto;
  // The activation object holds locals. It is pushed last, so lookup and assign search it first.
  f.activation = newObject(ObjectClass::Plain, nullptr);
  f.scope.push_back(f.activation);
  f.registers.resize(code.v2 ? std::max<size_t>(code.registerCount, 1) : 4);
  if (code.v2) {
    // Register 0 is left free. Each set flag fills the next register in the order below, and
    // values past the register count are dropped. With only the self and super flags set, self
    // goes to register 1 and super to register 2.
    size_t r = 1;
    auto preload = [&](uint16_t flag, Value v) {
      if ((code.flags & flag) && r < f.registers.size()) f.registers[r++] = std::move(v);
    };
    preload(0x0001, Value(self));
    // The flag is tested first because lookup of arguments builds an array.
    if (code.flags & 0x0004) preload(0x0004, lookup(f, names_.arguments));
    preload(0x0010, Value(f.super));
    preload(0x0040, Value(stage_.objectFor(stage_.root())));
    preload(0x0080, f.target->parent ? Value(stage_.objectFor(f.target->parent)) : Value());
    preload(0x0100, Value(global_));
  }
  // A v2 parameter with a valid register goes there; any other parameter becomes a named local.
  for (size_t i = 0; i < code.params.size(); ++i) {
    const auto& [name, reg] = code.params[i];
    const Value& v = Arg(args, i);
    if (code.v2 && reg > 0 && reg < f.registers.size()) f.registers[reg] = v;
    else defineValue(f.activation, name->text, v, 0);
  }
  // The depth is raised only after setup succeeds. Leave lowers it again on return and on throw.
  ++depth_;
  struct Leave {
    int32_t& d;
    ~Leave() { --d; }
  } leave{depth_};
  return execute(f, code.body);
}

Object* Vm::defineFunction(Frame& f, std::shared_ptr<FunctionCode> code) {
  Object* fn = newObject(ObjectClass::Function, functionProto_);
  fn->code = std::move(code);
  // The function keeps a copy of the defining scope. At timeline level, where there is none, it
  // captures the timeline object instead.
  fn->scope = f.scope;
  if (fn->scope.empty() && f.target) fn->scope.push_back(stage_.objectFor(f.target));
  fn->homeTarget = stage_.objectFor(f.target ? f.target : stage_.root());
  f.captured = true;
  Object* proto = newObject(ObjectClass::Plain, objectProto_);
  defineValue(fn, "prototype", Value(proto));
  defineValue(proto, "constructor", Value(fn));
  return fn;
}

std::vector<Value> Vm::popArgs(ValueStack& stack, double count) {
  std::vector<Value> args;
  // count is clamped to the stack size, and NaN counts as 0. A count of 5 with 3 values on the
  // stack pops 3. The first value popped becomes the first argument.
  const size_t n = size_t(std::clamp(std::isnan(count) ? 0.0 : count, 0.0, double(stack.size())));
  args.reserve(n);
  for (size_t i = 0; i < n; ++i) args.push_back(stack.pop());
  return args;
}

void Vm::stopped() {
  // Past the frame's budget, or with the names used up, the movie's scripts stay off.
  if (actions_ > kMaxActionsPerFrame) report("script stopped: it ran too long");
  else if (atoms_.full()) report("script stopped: too many names");
  else return;
  scriptsOff_ = true;
}

// Aborts switch scripts off when a budget is spent, and uncaught script throws are dropped. Either
// way the result is undefined.
Value Vm::invoke(const Value& function, Object* self, std::span<const Value> args) {
  try {
    return call(function, self, args);
  } catch (const ScriptAbort&) {
    stopped();
  } catch (const ScriptThrow&) {
  }
  return {};
}

void Vm::runBlock(std::span<const uint8_t> code, DisplayObject* target) {
  // A full atom table turns scripts off before anything runs.
  if (atoms_.full()) stopped();
  if (scriptsOff_ || code.empty()) return;
  Frame f;
  f.target = f.home = target ? target : stage_.root();
  f.self = stage_.objectFor(f.target);
  f.registers.resize(4);
  try {
    execute(f, code);
  } catch (const ScriptAbort&) {
    stopped();
  } catch (const ScriptThrow&) {
    // An exception no try block caught ends the script.
  }
}

}  // namespace ksx::swf
