#pragma once
// What the interpreter keeps for one running block or call, and how a script stops
// early; shared by the interpreter's files only.
#include <memory>
#include <span>
#include <vector>

#include "media/swf/as_vm.h"

namespace ksx::swf {

// Stops the running script: its budget or depth ran out.
struct ScriptAbort {};
// A value thrown by a script, caught by its try blocks.
struct ScriptThrow {
  Value value;
};

struct Vm::Frame {
  DisplayObject* target = nullptr;  // the timeline names resolve on (tellTarget moves it)
  DisplayObject* home = nullptr;
  Object* self = nullptr;
  std::vector<Object*> scope;  // innermost last
  std::vector<Object*> withs;
  std::vector<Value> stack;
  std::vector<Value> registers;
  std::shared_ptr<const std::vector<const Atom*>> pool;
  Object* activation = nullptr;
  Object* callee = nullptr;
  Object* super = nullptr;
  std::span<const Value> args;
  bool captured = false;  // a closure holds the activation
};

}  // namespace ksx::swf
