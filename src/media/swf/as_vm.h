#pragma once
// The ActionScript 1/2 byte-code interpreter: a stack machine over the action records
// of frames, buttons, clip events and functions, with the scope chain, registers,
// constant pools, exceptions and the built-in objects. Clip operations go to the stage.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "media/swf/as_object.h"
#include "media/swf/as_value.h"

namespace ksx::swf {

struct DisplayObject;
class ValueStack;

// Action budget of one frame: a script past it is stopped and the movie's scripts are
// switched off, as the authoring player offered for a script that hangs.
inline constexpr uint64_t kMaxActionsPerFrame = 40'000'000;
inline constexpr int32_t kMaxCallDepth = 256;
// Arrays grow through indexes up to this; larger indexes become plain properties.
inline constexpr size_t kMaxArrayLength = 1 << 22;

// What the interpreter asks of the stage.
class StageHooks {
 public:
  virtual ~StageHooks() = default;
  virtual DisplayObject* root() = 0;
  virtual Object* objectFor(DisplayObject* d) = 0;
  virtual void gotoFrame(DisplayObject* clip, int64_t frame, bool play) = 0;  // 0-based
  virtual bool gotoLabel(DisplayObject* clip, std::string_view label, bool play) = 0;
  virtual void setPlaying(DisplayObject* clip, bool playing) = 0;
  virtual Value clipProperty(DisplayObject* d, int index) = 0;
  virtual void setClipProperty(DisplayObject* d, int index, const Value& v) = 0;
  virtual void getUrl(std::string_view url, std::string_view target) = 0;
  virtual DisplayObject* duplicateClip(DisplayObject* clip, std::string_view name, int32_t depth) = 0;
  virtual DisplayObject* attachClip(DisplayObject* parent, std::string_view linkage, std::string_view name,
                                    int32_t depth) = 0;
  virtual void removeClip(DisplayObject* clip) = 0;
  virtual void startDrag(DisplayObject* clip, bool lockCenter) = 0;
  virtual void stopDrag() = 0;
  virtual bool hitTest(DisplayObject* clip, double x, double y, bool shape) = 0;  // stage pixels
  virtual bool hitTestClip(DisplayObject* a, DisplayObject* b) = 0;
  virtual void toggleQuality() = 0;
  virtual void stopSounds() = 0;
  virtual double timeMs() = 0;
  virtual double wallClockMs() = 0;
  virtual void unsupported(std::string_view what) = 0;
  virtual void trace(std::string_view text) = 0;
  virtual bool keyDown(int code) = 0;
  virtual int lastKey() = 0;
  virtual int lastAscii() = 0;
  virtual void setMouseShown(bool shown) = 0;
};

struct FunctionCode {
  std::string name;
  std::vector<std::pair<const Atom*, uint8_t>> params;  // name and register (0: none)
  bool v2 = false;
  uint8_t registerCount = 0;
  uint16_t flags = 0;
  std::span<const uint8_t> body;
  std::shared_ptr<const std::vector<const Atom*>> pool;  // the constant pool it was made with
};

// Names the interpreter itself tests for, interned once: comparing atoms is then a
// pointer comparison instead of a hash of the text on every access.
struct KnownNames {
  explicit KnownNames(AtomTable& atoms);
  const Atom *length, *text, *prototype, *constructor, *arguments, *proto, *self, *super, *root, *level0, *parent,
      *global;
};

class Vm {
 public:
  Vm(StageHooks& stage, int version, uint32_t seed);
  ~Vm();

  int version() const { return version_; }
  bool ignoresCase() const { return version_ < 7; }
  AtomTable& atoms() { return atoms_; }
  const KnownNames& names() const { return names_; }
  Heap& heap() { return heap_; }
  Object* global() { return global_; }
  Object* clipPrototype() { return clipProto_; }
  Object* buttonPrototype() { return buttonProto_; }
  Object* textFieldPrototype() { return textFieldProto_; }
  Object* objectPrototype() { return objectProto_; }
  StageHooks& stage() { return stage_; }
  std::mt19937& random() { return random_; }
  bool scriptsOff() const { return scriptsOff_; }
  void setMaxRecursion(int32_t depth) { maxRecursion_ = std::clamp(depth, 1, kMaxCallDepth); }

  // Runs one action block with `target` as the timeline and `this`.
  void runBlock(std::span<const uint8_t> code, DisplayObject* target);
  // Calls a function value; undefined when it is not one or scripts are off.
  Value call(const Value& function, Object* self, std::span<const Value> args);
  // The same from outside any script (events, the host): a script stopped or an
  // exception not caught ends here.
  Value invoke(const Value& function, Object* self, std::span<const Value> args);
  // Calls the method `name` of `self`, when it has one.
  Value callMethod(Object* self, std::string_view name, std::span<const Value> args, bool* found = nullptr);
  // Starts a frame's budget and frees unreachable objects (the stage gives its roots).
  void beginFrame(std::vector<Object*> roots);

  // Names and members.
  const Atom* atom(std::string_view text) { return atoms_.intern(text); }
  const Atom* key(const Atom* a) const { return ignoresCase() ? a->folded : a; }
  Value getMember(const Value& target, const Atom* name);
  Value getMember(Object* o, std::string_view name) { return getMember(Value(o), atom(name)); }
  void setMember(Object* o, const Atom* name, const Value& v);
  void setMember(Object* o, std::string_view name, const Value& v) { setMember(o, atom(name), v); }
  Property* findOwn(Object* o, const Atom* name) { return o->props.find(key(name)); }
  Property* findInChain(Object* o, const Atom* name);
  // The variable at a path ("a.b", "/clip:x", "_root.x") or plain name, seen from `target`.
  Value getVariable(std::string_view path, DisplayObject* target);
  void setVariable(std::string_view path, DisplayObject* target, const Value& v);
  // The clip a target path names, from `from`; null when there is none.
  DisplayObject* resolveTarget(std::string_view path, DisplayObject* from);

  // Conversions.
  double toNumber(const Value& v);
  std::string toString(const Value& v);
  StringRef toStringRef(const Value& v);
  bool toBoolean(const Value& v);
  int32_t toInt32(const Value& v);
  Value toPrimitive(const Value& v);
  Object* toObject(const Value& v);
  std::string typeOf(const Value& v);
  bool equals(const Value& a, const Value& b);
  bool strictEquals(const Value& a, const Value& b);

  // Built-in helpers.
  Object* makeObject() { return newObject(ObjectClass::Plain, objectProto_); }
  Object* makeArray(std::vector<Value> elements = {});
  Object* makeFunction(NativeFunction f, Object* proto = nullptr);
  Object* newObject(ObjectClass cls, Object* proto);
  void defineNative(Object* on, std::string_view name, NativeFunction f);
  void defineValue(Object* on, std::string_view name, const Value& v, uint8_t flags = kDontEnum);
  // Tables of the built-ins' methods and constants.
  void defineNatives(Object* on, std::initializer_list<std::pair<std::string_view, NativeFunction>> natives);
  void defineValues(Object* on, std::initializer_list<std::pair<std::string_view, Value>> values);
  Value construct(const Value& constructor, std::span<const Value> args);
  bool instanceOf(const Value& v, Object* constructor);
  std::string targetPath(DisplayObject* d);
  void report(std::string_view what) { stage_.unsupported(what); }

  // Prototypes the built-ins keep.
  Object* arrayProto_ = nullptr;
  Object* stringProto_ = nullptr;
  Object* numberProto_ = nullptr;
  Object* booleanProto_ = nullptr;
  Object* dateProto_ = nullptr;
  Object* functionProto_ = nullptr;
  Object* keyObject_ = nullptr;
  Object* mouseObject_ = nullptr;

 private:
  friend struct ActionRunner;
  struct Frame;
  Value execute(Frame& frame, std::span<const uint8_t> code);
  // A frame's actions run by the Call action, inside the running script.
  void runNested(std::span<const uint8_t> code, DisplayObject* target);
  Value callScript(Object* fn, Object* self, std::span<const Value> args);
  // After a script was stopped: reports why, and switches scripts off when it must.
  void stopped();
  Value lookup(Frame& f, const Atom* name);
  void assign(Frame& f, const Atom* name, const Value& v);
  Object* defineFunction(Frame& f, std::shared_ptr<FunctionCode> code);
  void installBuiltins();
  DisplayObject* frameTarget(Frame& f, std::string_view path);
  std::vector<Value> popArgs(ValueStack& stack, double count);

  StageHooks& stage_;
  int version_;
  AtomTable atoms_;
  const KnownNames names_{atoms_};
  Heap heap_;
  std::mt19937 random_;
  Object* global_ = nullptr;
  Object* objectProto_ = nullptr;
  Object* clipProto_ = nullptr;
  Object* buttonProto_ = nullptr;
  Object* textFieldProto_ = nullptr;
  int32_t depth_ = 0;
  int32_t maxRecursion_ = kMaxCallDepth;
  uint64_t actions_ = 0;
  bool scriptsOff_ = false;
};

// Installers of the built-in objects, one file each.
void InstallObjectBuiltins(Vm& vm);
void InstallMathBuiltins(Vm& vm);
void InstallStringBuiltins(Vm& vm);
void InstallArrayBuiltins(Vm& vm);
void InstallDateBuiltins(Vm& vm);
void InstallInputBuiltins(Vm& vm);
void InstallClipBuiltins(Vm& vm);

// The GetProperty index of a clip property name ("_x" is 0), -1 for none.
int ClipPropertyIndexOf(std::string_view name);

// Arguments by position, undefined past the end.
inline const Value& Arg(std::span<const Value> args, size_t i) {
  static const Value kUndefined;
  return i < args.size() ? args[i] : kUndefined;
}

}  // namespace ksx::swf
