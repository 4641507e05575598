// Key and Mouse: the keyboard's state and the listeners that hear about it.
#include "media/swf/as_vm.h"

namespace ksx::swf {
namespace {

// Shared by Key and Mouse: the list lives on whichever object the method is called on. A listener
// already present is not added twice, and the result is true even when nothing was added.
Value AddListener(Vm&, Object* self, std::span<const Value> args) {
  if (self && Arg(args, 0).isObject()) {
    auto& l = self->listeners;
    if (std::find(l.begin(), l.end(), args[0].object) == l.end()) l.push_back(args[0].object);
  }
  return Value(true);
}

// True only when the listener was in the list; std::erase removes every copy.
Value RemoveListener(Vm&, Object* self, std::span<const Value> args) {
  if (!self || !Arg(args, 0).isObject()) return Value(false);
  return Value(std::erase(self->listeners, args[0].object) > 0);
}

Value IsDown(Vm& vm, Object*, std::span<const Value> args) { return Value(vm.stage().keyDown(vm.toInt32(Arg(args, 0)))); }
Value GetCode(Vm& vm, Object*, std::span<const Value>) { return Value(vm.stage().lastKey()); }
Value GetAscii(Vm& vm, Object*, std::span<const Value>) { return Value(vm.stage().lastAscii()); }
// Lock-key state is not tracked; the answer is always false.
Value IsToggled(Vm&, Object*, std::span<const Value>) { return Value(false); }

// Returns 1, and Show returns 0, whatever the cursor's state was before.
Value Hide(Vm& vm, Object*, std::span<const Value>) {
  vm.stage().setMouseShown(false);
  return Value(1);
}
Value Show(Vm& vm, Object*, std::span<const Value>) {
  vm.stage().setMouseShown(true);
  return Value(0);
}

// Key codes as the Windows virtual keys.
constexpr std::pair<const char*, int> kKeyCodes[] = {
    {"BACKSPACE", 8}, {"TAB", 9},    {"ENTER", 13},    {"SHIFT", 16},   {"CONTROL", 17}, {"CAPSLOCK", 20},
    {"ESCAPE", 27},   {"SPACE", 32}, {"PGUP", 33},     {"PGDN", 34},    {"END", 35},     {"HOME", 36},
    {"LEFT", 37},     {"UP", 38},    {"RIGHT", 39},    {"DOWN", 40},    {"INSERT", 45},  {"DELETEKEY", 46},
};

}  // namespace

void InstallInputBuiltins(Vm& vm) {
  vm.keyObject_ = vm.makeObject();
  vm.defineValue(vm.global(), "Key", Value(vm.keyObject_));
  vm.defineNatives(vm.keyObject_, {{"isDown", IsDown}, {"getCode", GetCode}, {"getAscii", GetAscii},
                                   {"isToggled", IsToggled}, {"addListener", AddListener},
                                   {"removeListener", RemoveListener}});
  // Each name becomes a numeric property of Key, so Key.LEFT reads as its code.
  for (const auto& [name, code] : kKeyCodes) vm.defineValue(vm.keyObject_, name, Value(code));

  // Mouse shares the listener methods with Key but keeps its own list on its own object.
  vm.mouseObject_ = vm.makeObject();
  vm.defineValue(vm.global(), "Mouse", Value(vm.mouseObject_));
  vm.defineNatives(vm.mouseObject_, {{"hide", Hide}, {"show", Show}, {"addListener", AddListener},
                                     {"removeListener", RemoveListener}});
}

}  // namespace ksx::swf
