// The action records, one case each, run over a block of byte code.
#include <cmath>
#include <cstring>

#include "base/ansi.h"
#include "base/numbers.h"
#include "media/swf/as_frame.h"
#include "media/swf/swf_bits.h"
#include "media/swf/swf_display.h"

namespace ksx::swf {

// The outcome of running one byte range. returned is set only by the return action, with value as
// its operand. exit is the position where control stopped, which enclosing ranges compare with
// their own bounds to tell a finish from a jump out.
struct RangeResult {
  bool returned = false;
  Value value;
  size_t exit = 0;  // where control left the range
};

// Interpreter state for one code block. vm and frame are borrowed, and code is the whole block, so
// jumps and nested ranges all use offsets into it.
struct ActionRunner {
  Vm& vm;
  Vm::Frame& f;
  std::span<const uint8_t> code;

  [[gnu::always_inline]] Value pop() { return f.stack.pop(); }
  [[gnu::always_inline]] void push(Value&& v) {
    // A push the frame's stack refuses is reported, and the whole script stops through
    // ScriptAbort.
    if (!f.stack.push(std::move(v))) [[unlikely]] {
      vm.report("script stopped: too many values on its stack");
      throw ScriptAbort{};
    }
  }
  Value& top() {
    // An empty stack first gets one undefined value, so actions that change the top in place
    // always have one.
    if (f.stack.empty()) push(Value());
    return f.stack.at(0);
  }
  // Numbers without a call; other values by the full rules.
  [[gnu::always_inline]] double number(const Value& v) { return v.isNumber() ? v.number : vm.toNumber(v); }
  [[gnu::always_inline]] bool truth(const Value& v) {
    return v.type == ValueType::Boolean ? v.boolean : vm.toBoolean(v);
  }
  // Scripts of version 4 and below get comparison and logic results as the numbers 1 and 0; later
  // versions get booleans.
  Value boolean(bool b) { return vm.version() <= 4 ? Value(b ? 1 : 0) : Value(b); }
  [[gnu::always_inline]] const Atom* nameOf(const Value& v) {
    // A string that already carries an atom is used as it is; every other value goes through
    // newName.
    if (v.isString() && v.string.atom()) [[likely]]
      return v.string.atom();
    return newName(v);
  }
  // Names made from values are how a script runs through the table of names.
  [[gnu::noinline]] const Atom* newName(const Value& v) {
    const Atom* name = v.isString() ? vm.atoms().intern(v.string) : vm.atom(vm.toString(v));
    // Once the atom table is full, any name made from a value stops the script instead of going
    // on.
    if (vm.atoms().full()) throw ScriptAbort{};
    return name;
  }
  std::string text(const Value& v) { return vm.toString(v); }

  // Characters of a text, bytes before version 6, UTF-8 sequences from it.
  bool wide() const { return vm.version() >= 6; }
  std::vector<std::string> chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
      size_t n = 1;
      const uint8_t c = uint8_t(s[i]);
      // From version 6, a lead byte of 0xC0 or above starts a 2-, 3- or 4-byte sequence, so "é"
      // (C3 A9) counts as one character. The min keeps a sequence cut short at the end from
      // running past the text.
      if (wide() && c >= 0xC0) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      n = std::min(n, s.size() - i);
      out.emplace_back(s.substr(i, n));
      i += n;
    }
    return out;
  }

  [[gnu::always_inline]] void pushConstant(BitReader& in) {
    const uint8_t type = in.u8();
    // The type byte picks the constant: 0 string, 1 float, 2 null, 3 undefined, 4 register copy, 5
    // boolean, 6 double, 7 integer, 8 and 9 pool entries by 8- or 16-bit index. Any other type
    // fails the reader, which ends the push loop.
    switch (type) {
      case 0: {
        const std::string s = in.cstring();
        // The string is interned, so the pushed value carries an atom and later name lookups skip
        // newName.
        push(Value(vm.atom(s)->value));
        break;
      }
      case 1: push(Value(double(in.f32()))); break;
      case 2: push(Value::Null()); break;
      case 3: push(Value()); break;
      case 4: {
        const uint8_t r = in.u8();
        // A register number beyond the frame's registers reads as undefined.
        push(r < f.registers.size() ? f.registers[r] : Value());
        break;
      }
      case 5: push(Value(in.u8() != 0)); break;
      case 6: push(Value(in.f64())); break;
      case 7: push(Value(double(in.i32()))); break;
      case 8:
      case 9: {
        const size_t i = type == 8 ? in.u8() : in.u16();
        // When the frame has no pool, or the index is past its end, undefined is pushed.
        if (f.pool && i < f.pool->size()) push(Value((*f.pool)[i]->value));
        else push(Value());
        break;
      }
      default: in.fail();
    }
  }

  // The frame a GotoFrame2 value names: a number (1-based) or a label, either
  // optionally after "target:".
  void gotoValue(const Value& v, bool play, int32_t bias) {
    DisplayObject* clip = f.target;
    if (v.isString()) {
      std::string s = v.string.text();
      // The last colon splits the target from the frame, so "clip:5" means frame 5 of clip. A
      // target that cannot be resolved does nothing.
      if (auto colon = s.rfind(':'); colon != std::string::npos) {
        clip = vm.resolveTarget(s.substr(0, colon), f.target);
        s = s.substr(colon + 1);
      }
      if (!clip) return;
      const double n = TextToNumber(s, 7);
      // Numeric text becomes a 0-based frame plus the bias, so "3" with bias 2 goes to index 4.
      // Non-numeric text is taken as a label.
      if (!std::isnan(n)) vm.stage().gotoFrame(clip, SaturateTo<int64_t>(n - 1 + bias), play);
      else vm.stage().gotoLabel(clip, s, play);
      return;
    }
    // Values other than strings go through toNumber and always mean the frame's own target.
    if (clip) vm.stage().gotoFrame(clip, SaturateTo<int64_t>(vm.toNumber(v) - 1 + bias), play);
  }

  // Reads the name, the parameter count and, in the v2 form, the register count and flags, then
  // each parameter with its register (0 in the older form). The function keeps the pool current at
  // definition, so a later pool action in this frame does not change it.
  std::shared_ptr<FunctionCode> readFunction(BitReader& in, bool v2) {
    auto code = std::make_shared<FunctionCode>();
    code->v2 = v2;
    code->name = in.cstring();
    const uint16_t count = in.u16();
    if (v2) {
      code->registerCount = in.u8();
      code->flags = in.u16();
    }
    // in.ok() stops the parameter loop once the record's data runs out, so a count larger than the
    // data gives only the parameters actually read.
    for (uint16_t i = 0; i < count && in.ok(); ++i) {
      const uint8_t reg = v2 ? in.u8() : 0;
      code->params.emplace_back(vm.atom(in.cstring()), reg);
    }
    code->pool = f.pool;
    return code;
  }

  void enumerate(const Value& target) {
    // A null goes under the names as an end marker. A non-object target gets the marker alone.
    push(Value::Null());
    if (!target.isObject()) return;
    Object* o = target.object;
    std::vector<const Atom*> seen;
    // The prototype chain is walked at most 256 steps. seen keeps a name already pushed from an
    // earlier object from being pushed again, and DontEnum properties are skipped without being
    // recorded in seen.
    for (int hops = 0; o && hops < 256; o = o->proto, ++hops) {
      for (const Property& p : o->props.all()) {
        if ((p.flags & kDontEnum) || std::find(seen.begin(), seen.end(), p.key) != seen.end()) continue;
        seen.push_back(p.key);
        push(Value(p.name->value));
      }
      // Array indices and named child clips are added for the target itself only, never for its
      // prototypes.
      if (o == target.object && o->cls == ObjectClass::Array)
        for (size_t i = 0; i < o->elements.size(); ++i) push(Value(vm.atom(std::to_string(i))->value));
      if (o == target.object && o->cls == ObjectClass::Clip && o->display)
        for (auto& [d, child] : o->display->children)
          if (!child->name.empty()) push(Value(vm.atom(child->name)->value));
    }
  }

  void deleteMember(Object* o, const Atom* name) {
    if (!o) {
      push(false);
      return;
    }
    Property* p = o->props.find(vm.key(name));
    // The result is false for a missing or DontDelete property, and otherwise whatever remove
    // returns.
    const bool ok = p && !(p->flags & kDontDelete) && o->props.remove(vm.key(name));
    push(ok);
  }

  // A whole number indexing an array: its element is reached without making a name.
  static std::optional<size_t> ArrayIndex(const Value& target, const Value& name) {
    // Only a number takes this path, not numeric text: 3 on an array gives index 3, while 3.5, −1
    // or "3" are looked up as names.
    if (!target.isObject() || target.object->cls != ObjectClass::Array || !name.isNumber()) return std::nullopt;
    const double n = name.number;
    if (!(n >= 0 && n < double(kMaxArrayLength)) || n != std::floor(n)) return std::nullopt;
    return size_t(n);
  }

  RangeResult run(size_t begin, size_t end);
  void other(uint8_t op, BitReader& in);
};

// The actions that neither jump nor return, and that loops seldom run: kept out of the
// main loop so that the compiler keeps the frequent ones and their helpers inline.
void ActionRunner::other(uint8_t op, BitReader& in) {
  switch (op) {
    // Steps to the next or previous frame, counted from the target's current frame; neither starts
    // playing.
    case 0x04: vm.stage().gotoFrame(f.target, int64_t(f.target->frame) + 1, false); break;
    case 0x05: vm.stage().gotoFrame(f.target, int64_t(f.target->frame) - 1, false); break;
    case 0x06: vm.stage().setPlaying(f.target, true); break;
    case 0x07: vm.stage().setPlaying(f.target, false); break;
    case 0x08: vm.stage().toggleQuality(); break;
    case 0x09: vm.stage().stopSounds(); break;
    // The record holds the frame index itself, which is passed as it stands, without the − 1 that
    // gotoValue applies.
    case 0x81: vm.stage().gotoFrame(f.target, in.u16(), false); break;
    case 0x8C: vm.stage().gotoLabel(f.target, in.cstring(), false); break;
    case 0x83: {
      const std::string url = in.cstring();
      const std::string target = in.cstring();
      vm.stage().getUrl(url, target);
      break;
    }
    case 0x8A: in.u16(); in.u8(); break;  // every frame is loaded
    // The record's data is ignored, and only the frame operand is popped.
    case 0x8D: pop(); break;
    case 0x8B: {
      const std::string name = in.cstring();
      // An empty name returns to the frame's home clip, and names resolve from home rather than
      // from the current target. A missing clip is reported and leaves the target as it was.
      DisplayObject* t = name.empty() ? f.home : vm.resolveTarget(name, f.home);
      if (t) f.target = t;
      else vm.report("tellTarget of a missing clip");
      break;
    }
    case 0x20: {
      const Value v = pop();
      DisplayObject* t = nullptr;
      // A clip object is used directly. Any other value is turned into text and resolved like the
      // record form, with empty text meaning home; a failed lookup here is silent.
      if (v.isObject() && v.object->display) t = v.object->display;
      else t = text(v).empty() ? f.home : vm.resolveTarget(text(v), f.home);
      if (t) f.target = t;
      break;
    }
    case 0x9F: {
      const uint8_t flags = in.u8();
      // Bit 1 chooses play or stop. Bit 2 says a 16-bit frame bias follows in the record.
      const int32_t bias = (flags & 2) ? in.u16() : 0;
      gotoValue(pop(), flags & 1, bias);
      break;
    }
    case 0x9A: {
      const uint8_t flags = in.u8();
      const Value target = pop();
      const Value url = pop();
      // With flag 0x40 the request is only reported and nothing is fetched; otherwise both
      // operands go to getUrl as text.
      if (flags & 0x40) vm.report("loadMovie and loadVariables");
      else vm.stage().getUrl(text(url), text(target));
      break;
    }
    case 0x88: {
      // The new pool replaces the frame's own; functions defined earlier keep the pool they
      // already hold.
      auto pool = std::make_shared<std::vector<const Atom*>>();
      for (uint16_t n = in.u16(); n > 0 && in.ok(); --n) pool->push_back(vm.atom(in.cstring()));
      f.pool = std::move(pool);
      break;
    }
    case 0x10: {
      // Operands come off in reverse, so b is the top and a the value below it. Both are converted
      // first, so neither logic action short-circuits.
      const bool b = vm.toBoolean(pop()), a = vm.toBoolean(pop());
      push(boolean(a && b));
      break;
    }
    case 0x11: {
      const bool b = vm.toBoolean(pop()), a = vm.toBoolean(pop());
      push(boolean(a || b));
      break;
    }
    case 0x13: {
      const std::string b = text(pop()), a = text(pop());
      push(boolean(a == b));
      break;
    }
    case 0x29: {
      const std::string b = text(pop()), a = text(pop());
      // std::string ordering compares the texts byte by byte, with no regard to locale.
      push(boolean(a < b));
      break;
    }
    case 0x68: {
      const std::string b = text(pop()), a = text(pop());
      push(boolean(a > b));
      break;
    }
    // Counts the bytes of the text.
    case 0x14: push(Value(double(text(pop()).size()))); break;
    // Counts characters by chars(), which from version 6 groups UTF-8 sequences.
    case 0x31: push(Value(double(chars(text(pop())).size()))); break;
    case 0x21: {
      const std::string b = text(pop()), a = text(pop());
      push(Value::Text(a + b));
      break;
    }
    case 0x15:
    case 0x35: {
      // Operands pop as count, index, then text, so ("hello", 2, 3) gives "ell". The 1-based index
      // is clamped to at least 1, and a negative count takes the rest of the text.
      const double count = vm.toNumber(pop()), index = vm.toNumber(pop());
      const std::string s = text(pop());
      std::vector<std::string> cs;
      if (op == 0x35) cs = chars(s);
      else for (char c : s) cs.emplace_back(1, c);
      const int64_t from = std::max<int64_t>(0, SaturateTo<int64_t>(index) - 1);
      const int64_t n = count < 0 ? int64_t(cs.size()) : SaturateTo<int64_t>(count);
      std::string out;
      for (int64_t i = from; i < int64_t(cs.size()) && i < from + n; ++i) out += cs[size_t(i)];
      push(Value::Text(out));
      break;
    }
    case 0x18: {
      const double v = vm.toNumber(pop());
      // Infinities and NaN pass through unchanged; other values lose their fraction toward zero.
      push(Value(std::isfinite(v) ? std::trunc(v) : v));
      break;
    }
    case 0x32:
    case 0x36: {
      const std::string s = text(pop());
      // Both forms give the value of the first byte, 0 for empty text. A multi-byte character
      // yields only its lead byte.
      push(Value(s.empty() ? 0.0 : double(uint8_t(s[0]))));
      break;
    }
    case 0x33:
    case 0x37: {
      const int c = SaturateTo<int32_t>(vm.toNumber(pop()));
      // Only the low 8 bits are kept, so 321 gives "A".
      push(Value::Text(std::string(1, char(c & 0xFF))));
      break;
    }
    case 0x30: {
      const int32_t max = SaturateTo<int32_t>(vm.toNumber(pop()));
      // 10 draws from 0..9. Zero or a negative gives 0 without drawing.
      push(Value(max > 0 ? double(std::uniform_int_distribution<int32_t>(0, max - 1)(vm.random())) : 0.0));
      break;
    }
    case 0x34: push(Value(std::floor(vm.stage().timeMs()))); break;
    case 0x26: vm.stage().trace(text(pop())); break;
    case 0x3C: {
      Value v = pop();
      const Atom* name = nameOf(pop());
      // Inside a function the name becomes a local of its activation; at timeline level this is an
      // ordinary assignment.
      if (f.activation) vm.defineValue(f.activation, name->text, v, 0);
      else vm.assign(f, name, v);
      break;
    }
    case 0x41: {
      const Atom* name = nameOf(pop());
      Object* where = f.activation ? f.activation : vm.stage().objectFor(f.target);
      // A name already owned there keeps its value.
      if (!vm.findOwn(where, name)) vm.defineValue(where, name->text, Value(), 0);
      break;
    }
    case 0x22: {
      // Pops the property index, then the target path. An unknown target gives undefined.
      const int index = SaturateTo<int32_t>(vm.toNumber(pop()));
      DisplayObject* t = vm.resolveTarget(text(pop()), f.target);
      push(t ? vm.stage().clipProperty(t, index) : Value());
      break;
    }
    case 0x23: {
      const Value v = pop();
      const int index = SaturateTo<int32_t>(vm.toNumber(pop()));
      if (DisplayObject* t = vm.resolveTarget(text(pop()), f.target)) vm.stage().setClipProperty(t, index, v);
      break;
    }
    case 0x24: {
      const double depth = vm.toNumber(pop());
      const std::string name = text(pop());
      const Value source = pop();
      DisplayObject* s = source.isObject() && source.object->display ? source.object->display
                                                                     : vm.resolveTarget(text(source), f.target);
      // The script's depth is shifted by kTimelineDepthOffset before the duplicate is placed.
      if (s) vm.stage().duplicateClip(s, name, SaturateTo<int32_t>(depth) + kTimelineDepthOffset);
      break;
    }
    case 0x25: {
      const Value t = pop();
      DisplayObject* d = t.isObject() && t.object->display ? t.object->display : vm.resolveTarget(text(t), f.target);
      if (d) vm.stage().removeClip(d);
      break;
    }
    case 0x27: {
      const Value t = pop();
      const bool lock = vm.toBoolean(pop());
      // When the constrain flag is true, the four bounds are popped and thrown away; only the lock
      // flag reaches startDrag.
      if (vm.toBoolean(pop())) for (int i = 0; i < 4; ++i) pop();
      DisplayObject* d = t.isObject() && t.object->display ? t.object->display : vm.resolveTarget(text(t), f.target);
      if (d) vm.stage().startDrag(d, lock);
      break;
    }
    case 0x28: vm.stage().stopDrag(); break;
    case 0x45: {
      const Value v = pop();
      // Only clip objects give a path; every other value gives undefined.
      push(v.isObject() && v.object->display ? Value::Text(vm.targetPath(v.object->display)) : Value());
      break;
    }
    case 0x9E: {
      const Value frame = pop();
      DisplayObject* clip = f.target;
      std::string s = text(frame);
      // Uses the same "target:frame" split as gotoValue. A number of 1 or more picks that frame,
      // so "2" runs index 1; anything else is tried as a label.
      if (auto colon = s.rfind(':'); colon != std::string::npos) {
        clip = vm.resolveTarget(s.substr(0, colon), f.target);
        s = s.substr(colon + 1);
      }
      if (!clip || !clip->timeline) break;
      const double n = TextToNumber(s, 7);
      std::optional<size_t> index;
      if (!std::isnan(n) && n >= 1) index = size_t(SaturateTo<uint32_t>(n)) - 1;
      else if (auto label = clip->timeline->labelFrame(s)) index = *label;
      if (!index || *index >= clip->timeline->frames.size()) break;
      // Only that frame's action commands run, each as a nested script on the clip. The timeline
      // itself does not move.
      for (const FrameCommand& c : clip->timeline->frames[*index])
        if (auto* a = std::get_if<ActionCommand>(&c)) vm.runNested(a->actions, clip);
      break;
    }
    case 0x40: {
      const Atom* name = nameOf(pop());
      // Pops the class name first, then the argument count, then that many arguments.
      const std::vector<Value> args = vm.popArgs(f.stack, vm.toNumber(pop()));
      const Value constructor = vm.lookup(f, name);
      // An undefined constructor is only reported; construct still runs with it, and its result is
      // pushed.
      if (constructor.isUndefined()) vm.report("new of an undefined class");
      push(vm.construct(constructor, args));
      break;
    }
    case 0x53: {
      const Value name = pop();
      const Value target = pop();
      const std::vector<Value> args = vm.popArgs(f.stack, vm.toNumber(pop()));
      // An undefined or empty method name constructs the target itself; any other name constructs
      // that member of the target.
      const bool plain = name.isUndefined() || (name.isString() && name.string.text().empty());
      push(vm.construct(plain ? target : vm.getMember(target, nameOf(name)), args));
      break;
    }
    case 0x42: {
      std::vector<Value> elements = vm.popArgs(f.stack, vm.toNumber(pop()));
      push(Value(vm.makeArray(std::move(elements))));
      break;
    }
    case 0x43: {
      const double n = vm.toNumber(pop());
      Object* o = vm.makeObject();
      // Each pair pops the value, then the name. An empty stack stops the loop before the count is
      // reached.
      for (double i = 0; i < n && !f.stack.empty(); ++i) {
        Value v = pop();
        vm.setMember(o, nameOf(pop()), v);
      }
      push(Value(o));
      break;
    }
    case 0x3A: {
      const Atom* name = nameOf(pop());
      const Value target = pop();
      deleteMember(target.isObject() ? target.object : nullptr, name);
      break;
    }
    case 0x3B: {
      const Atom* name = nameOf(pop());
      Object* where = nullptr;
      // Scopes are searched innermost first, and the first object that owns the name loses it.
      // Failing that, the target clip's object is tried.
      for (auto it = f.scope.rbegin(); it != f.scope.rend() && !where; ++it)
        if (vm.findOwn(*it, name)) where = *it;
      if (!where) where = vm.stage().objectFor(f.target);
      deleteMember(where, name);
      break;
    }
    // This form looks the variable up by name first; the next one takes the object straight from
    // the stack.
    case 0x46: enumerate(vm.lookup(f, nameOf(pop()))); break;
    case 0x55: enumerate(pop()); break;
    case 0x44: push(Value::Text(vm.typeOf(pop()))); break;
    case 0x4A: push(Value(vm.toNumber(pop()))); break;
    case 0x4B: push(Value(vm.toStringRef(pop()))); break;
    case 0x3F: {
      const double b = vm.toNumber(pop()), a = vm.toNumber(pop());
      push(Value(std::fmod(a, b)));
      break;
    }
    // Both operands go through toInt32, and shift counts keep only their low 5 bits, so a shift by
    // 33 acts as a shift by 1. The unsigned right shift reads a as unsigned: −1 shifted by 0 gives
    // 4294967295.
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: {
      const int32_t b = vm.toInt32(pop()), a = vm.toInt32(pop());
      const uint32_t shift = uint32_t(b) & 31;
      double r = 0;
      switch (op) {
        case 0x60: r = a & b; break;
        case 0x61: r = a | b; break;
        case 0x62: r = a ^ b; break;
        case 0x63: r = int32_t(uint32_t(a) << shift); break;
        case 0x64: r = a >> shift; break;
        default: r = uint32_t(a) >> shift; break;
      }
      push(Value(r));
      break;
    }
    case 0x54: {
      const Value constructor = pop();
      const Value v = pop();
      // A constructor that is not an object gives false without calling instanceOf.
      push(Value(constructor.isObject() && vm.instanceOf(v, constructor.object)));
      break;
    }
    case 0x2B: {
      const Value v = pop();
      const Value constructor = pop();
      // Pushes the value itself when it is an instance, and null otherwise.
      push(constructor.isObject() && vm.instanceOf(v, constructor.object) ? Value(v) : Value::Null());
      break;
    }
    case 0x2C: {
      // Pops the constructor and the counted list that follows it; nothing is recorded.
      pop();
      vm.popArgs(f.stack, vm.toNumber(pop()));
      break;
    }
    case 0x69: {
      const Value super = pop();
      const Value sub = pop();
      if (!super.isObject() || !sub.isObject()) break;
      const Value superProto = vm.getMember(super, vm.names().prototype);
      // The new prototype's parent is super's prototype, or none when super has no object
      // prototype. The new object records super and sub and then becomes sub's prototype.
      Object* proto = vm.newObject(ObjectClass::Plain, superProto.isObject() ? superProto.object : nullptr);
      vm.defineValue(proto, "__constructor__", super);
      vm.defineValue(proto, "constructor", sub);
      vm.defineValue(sub.object, "prototype", Value(proto));
      break;
    }
    // The thrown value leaves as ScriptThrow; the try action in run catches it.
    case 0x2A: throw ScriptThrow{pop()};
    default:
      // Any other action is reported by its number and skipped, and the script goes on.
      vm.report("action " + std::to_string(op));
      break;
  }
}

RangeResult ActionRunner::run(size_t begin, size_t end) {
  size_t pc = begin;
  // end is clamped to the block. Jump targets are checked against the range, and record lengths
  // against the whole block.
  end = std::min(end, code.size());
  while (pc < end) {
    // Every action counts toward kMaxActionsPerFrame through this vm's counter, nested ranges and
    // runs included; passing the limit aborts the script.
    if (++vm.actions_ > kMaxActionsPerFrame) throw ScriptAbort{};
    const uint8_t op = code[pc++];
    std::span<const uint8_t> data;
    // Actions from 0x80 up carry a 16-bit little-endian length and that many data bytes. A
    // truncated record ends the range at the position reached.
    if (op >= 0x80) {
      if (pc + 2 > code.size()) break;
      const size_t length = size_t(code[pc]) | size_t(code[pc + 1]) << 8;
      pc += 2;
      if (pc + length > code.size()) break;
      data = code.subspan(pc, length);
      pc += length;
    }
    // Actions below 0x80 get a reader over no bytes.
    BitReader in(data);
    switch (op) {
      // A zero byte ends the range normally, just past itself.
      case 0x00: return {false, {}, pc};
      case 0x96:
        while (in.ok() && !in.atEnd()) pushConstant(in);
        break;
      case 0x17: pop(); break;
      // Duplicates the top; top() has already supplied undefined for an empty stack.
      case 0x4C: push(Value(top())); break;
      case 0x4D: {
        if (f.stack.size() >= 2) std::swap(f.stack.at(0), f.stack.at(1));
        break;
      }
      case 0x87: {
        const uint8_t r = in.u8();
        // Stores a copy of the top without popping it. Registers beyond the frame's are ignored.
        if (r < f.registers.size()) f.registers[r] = top();
        break;
      }
      case 0x0A: case 0x0B: case 0x0C: case 0x0D: {
        const double b = number(pop()), a = number(pop());
        // number() sends only non-numbers through the vm. Division by zero gives "#ERROR#" text in
        // version 4 and below, and an infinity or NaN from version 5.
        const double r = op == 0x0A ? a + b : op == 0x0B ? a - b : op == 0x0C ? a * b : a / b;
        if (op == 0x0D && b == 0 && vm.version() <= 4) push(Value::Text("#ERROR#"));
        else push(Value(r));
        break;
      }
      case 0x0E: {
        const double b = number(pop()), a = number(pop());
        push(boolean(a == b));
        break;
      }
      case 0x0F: {
        const double b = number(pop()), a = number(pop());
        push(boolean(a < b));
        break;
      }
      // One operand in, one result out: the result takes the operand's place.
      case 0x12: {
        Value& t = top();
        t = boolean(!truth(t));
        break;
      }
      case 0x1C: {
        Value& t = top();
        // The name on top is replaced in place by the variable's value, with no pop and push.
        t = vm.lookup(f, nameOf(t));
        break;
      }
      case 0x1D: {
        Value v = pop();
        const Value name = pop();
        vm.assign(f, nameOf(name), v);
        break;
      }
      case 0x99: {
        const int16_t offset = in.i16();
        // The offset counts from the end of this record, so offset −10 at pc 50 jumps to 40. A
        // target outside begin..end leaves this range with the target in exit, where an enclosing
        // with or try range continues.
        const int64_t to = int64_t(pc) + offset;
        if (to < int64_t(begin) || to > int64_t(end)) return {false, {}, size_t(std::max<int64_t>(to, 0))};
        pc = size_t(to);
        break;
      }
      case 0x9D: {
        const int16_t offset = in.i16();
        if (truth(pop())) {
          const int64_t to = int64_t(pc) + offset;
          if (to < int64_t(begin) || to > int64_t(end)) return {false, {}, size_t(std::max<int64_t>(to, 0))};
          pc = size_t(to);
        }
        break;
      }
      case 0x9B:
      case 0x8E: {
        auto fn = readFunction(in, op == 0x8E);
        const uint16_t size = in.u16();
        // The body must lie wholly inside the block; otherwise the whole block ends here.
        if (!in.ok() || pc + size > code.size()) return {false, {}, code.size()};
        // The body is a view into this block's bytes.
        fn->body = code.subspan(pc, size);
        pc += size;
        const std::string name = fn->name;
        Object* object = vm.defineFunction(f, std::move(fn));
        // An anonymous function is pushed. A named one becomes a local inside a function, or a
        // member of the target clip's object at timeline level.
        if (name.empty()) push(Value(object));
        else if (f.activation) vm.defineValue(f.activation, name, Value(object), 0);
        else vm.setMember(vm.stage().objectFor(f.target), vm.atom(name), Value(object));
        break;
      }
      case 0x3D: {
        const Atom* name = nameOf(pop());
        const std::vector<Value> args = vm.popArgs(f.stack, vm.toNumber(pop()));
        const Value fn = vm.lookup(f, name);
        if (fn.isUndefined()) vm.report("call of an undefined function");
        // Calling by the name super with a super object in the frame runs super's constructor on
        // self. Any other call runs on the target clip's object, except super without a super
        // object, which runs on self.
        Object* self = name == vm.names().super ? f.self : nullptr;
        if (self && f.super) push(vm.call(vm.getMember(Value(f.super), vm.names().constructor), self, args));
        else push(vm.call(fn, self ? self : vm.stage().objectFor(f.target), args));
        break;
      }
      case 0x52: {
        const Value name = pop();
        const Value target = pop();
        const std::vector<Value> args = vm.popArgs(f.stack, vm.toNumber(pop()));
        if (name.isUndefined() || (name.isString() && name.string.text().empty())) {
          // Calling super() runs the parent class's constructor on this object.
          if (target.isObject() && target.object == f.super && f.super)
            push(vm.call(vm.getMember(target, vm.names().constructor), f.self, args));
          else
            push(vm.call(target, f.self, args));
          break;
        }
        Object* self = target.isObject() ? target.object : nullptr;
        // A method reached through super still runs on this object. A primitive target is wrapped
        // by toObject, so its method gets an object to run on.
        if (self && self == f.super) self = f.self;
        const Value fn = vm.getMember(target, nameOf(name));
        if (!self && !target.isNullish()) self = vm.toObject(target);
        push(vm.call(fn, self, args));
        break;
      }
      // A return passes up through enclosing with and try ranges, after any finally block has run,
      // and ends the execution.
      case 0x3E: return {true, pop(), pc};
      case 0x4E: {
        const Value name = pop();
        const Value target = pop();
        const std::vector<Value>* elements = target.isObject() ? &target.object->elements : nullptr;
        // An index past the array's elements falls back to a named lookup.
        if (auto i = ArrayIndex(target, name); i && *i < elements->size()) push(Value((*elements)[*i]));
        else push(vm.getMember(target, nameOf(name)));
        break;
      }
      case 0x4F: {
        Value v = pop();
        const Value name = pop();
        const Value target = pop();
        // Storing past the end grows the array and fills the gap with undefined: writing index 5
        // of a 2-element array leaves 2..4 undefined.
        if (auto i = ArrayIndex(target, name)) {
          std::vector<Value>& elements = target.object->elements;
          if (*i >= elements.size()) elements.resize(*i + 1);
          elements[*i] = std::move(v);
        } else if (target.isObject()) {
          vm.setMember(target.object, nameOf(name), v);
        }
        break;
      }
      case 0x47: {
        const Value pb = pop(), pa = pop();
        // Two numbers add directly. Otherwise both become primitives, and if either is a string
        // the result is a concatenation: 1 + "2" gives "12".
        if (pa.isNumber() && pb.isNumber()) {
          push(Value(pa.number + pb.number));
          break;
        }
        const Value b = vm.toPrimitive(pb), a = vm.toPrimitive(pa);
        if (a.isString() || b.isString()) push(Value::Text(text(a) + text(b)));
        else push(Value(vm.toNumber(a) + vm.toNumber(b)));
        break;
      }
      case 0x48:
      case 0x67: {
        Value b = pop(), a = pop();
        if (a.isNumber() && b.isNumber()) {
          // 0x67 reuses the less-than code with its operands swapped. A NaN operand gives
          // undefined rather than false.
          if (op == 0x67) std::swap(a, b);
          push(std::isnan(a.number) || std::isnan(b.number) ? Value() : Value(a.number < b.number));
          break;
        }
        b = vm.toPrimitive(b);
        a = vm.toPrimitive(a);
        if (op == 0x67) std::swap(a, b);
        if (a.isString() && b.isString()) {
          // Two strings compare by byte order.
          push(Value(a.string.text() < b.string.text()));
          break;
        }
        const double x = vm.toNumber(a), y = vm.toNumber(b);
        if (std::isnan(x) || std::isnan(y)) push(Value());
        else push(Value(x < y));
        break;
      }
      case 0x49: {
        const Value b = pop(), a = pop();
        push(Value(vm.equals(a, b)));
        break;
      }
      case 0x66: {
        const Value b = pop(), a = pop();
        push(Value(vm.strictEquals(a, b)));
        break;
      }
      case 0x50:
      case 0x51: {
        Value& t = top();
        // Increment and decrement turn the top into a number and replace it in place.
        t = Value(number(t) + (op == 0x50 ? 1 : -1));
        break;
      }
      case 0x94: {
        const uint16_t size = in.u16();
        const Value target = pop();
        // The body runs as its own range with the object on the frame's with list. The object is
        // popped again on a normal exit and on an exception alike.
        const size_t bodyEnd = std::min(code.size(), pc + size);
        if (!target.isObject()) {
          pc = bodyEnd;
          break;
        }
        f.withs.push_back(target.object);
        RangeResult r;
        try {
          r = run(pc, bodyEnd);
        } catch (...) {
          f.withs.pop_back();
          throw;
        }
        f.withs.pop_back();
        if (r.returned) return r;
        // A normal finish, or a jump that stays inside the body, continues after the body; a jump
        // elsewhere continues at its target.
        pc = r.exit >= pc && r.exit <= bodyEnd ? bodyEnd : r.exit;
        break;
      }
      case 0x8F: {
        const uint8_t flags = in.u8();
        // Flag 0x04 puts the caught value in a register, otherwise in a named variable. Flag 0x01
        // marks a catch block and 0x02 a finally block; the try, catch and finally blocks follow
        // one another in the code.
        const uint16_t trySize = in.u16(), catchSize = in.u16(), finallySize = in.u16();
        std::string catchName;
        uint8_t catchRegister = 0;
        if (flags & 0x04) catchRegister = in.u8();
        else catchName = in.cstring();
        const size_t tryEnd = std::min(code.size(), pc + trySize);
        const size_t catchEnd = std::min(code.size(), tryEnd + catchSize);
        const size_t finallyEnd = std::min(code.size(), catchEnd + finallySize);
        RangeResult r;
        std::optional<ScriptThrow> pending;
        try {
          r = run(pc, tryEnd);
        } catch (const ScriptThrow& thrown) {
          if (flags & 0x01) {
            if (flags & 0x04) {
              if (catchRegister < f.registers.size()) f.registers[catchRegister] = thrown.value;
            } else {
              vm.assign(f, vm.atom(catchName), thrown.value);
            }
            try {
              r = run(tryEnd, catchEnd);
            } catch (const ScriptThrow& again) {
              // A throw from inside the catch block is held until finally has run.
              pending = again;
            }
          } else {
            pending = thrown;
          }
        }
        if (flags & 0x02) {
          RangeResult fin = run(catchEnd, finallyEnd);
          // A return from finally overrides any pending throw or earlier return.
          if (fin.returned) return fin;
        }
        if (pending) throw *pending;
        if (r.returned) return r;
        // A normal finish resumes after the finally block, while a jump out of the try or catch
        // block resumes at its target.
        pc = r.exit >= pc && r.exit <= finallyEnd ? finallyEnd : r.exit;
        break;
      }
      default:
        other(op, in);
        break;
    }
  }
  // Running off the end of the range, or reaching a truncated record, returns the position
  // reached.
  return {false, {}, pc};
}

Value Vm::execute(Frame& f, std::span<const uint8_t> code) {
  ActionRunner runner{*this, f, code};
  RangeResult r = runner.run(0, code.size());
  // A block that ends without a return gives undefined.
  return r.returned ? r.value : Value();
}

void Vm::runNested(std::span<const uint8_t> code, DisplayObject* target) {
  // Nested runs are counted against maxRecursion_; past that depth the script aborts.
  if (depth_ >= maxRecursion_) throw ScriptAbort{};
  Frame f;
  f.target = f.home = target;
  f.self = stage_.objectFor(target);
  // A nested frame starts with four registers, its target as both target and home, and the target
  // clip's object as self.
  f.registers.resize(4);
  ++depth_;
  // The guard lowers depth_ again however execute leaves, by return or by exception.
  struct Leave {
    int32_t& d;
    ~Leave() { --d; }
  } leave{depth_};
  execute(f, code);
}

}  // namespace ksx::swf
