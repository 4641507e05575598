#pragma once
// What the interpreter keeps for one running block or call, and how a script stops
// early; shared by the interpreter's files only.
#include <algorithm>
#include <memory>
#include <new>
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

// A script that pushes more values than this is stopped: its stack would otherwise grow
// with every pass of a loop.
inline constexpr size_t kMaxStackValues = 1 << 20;

// The operand stack. Push and pop are forced inline: the action loop is too large for
// the compiler to inline them by itself, and they run for nearly every action.
class ValueStack {
 public:
  ValueStack() = default;
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // False when the stack is full.
  [[gnu::always_inline]] bool push(Value&& v) {
    if (size_ == capacity_ && !grow()) [[unlikely]]
      return false;
    // Slots past the top hold only moved-from values, which own nothing: construct over them.
    new (base_ + size_++) Value(std::move(v));
    return true;
  }
  // Undefined when empty.
  [[gnu::always_inline]] Value pop() { return size_ ? std::move(base_[--size_]) : Value(); }
  // The value `fromTop` places below the top; the stack must hold more than that.
  Value& at(size_t fromTop) { return base_[size_ - 1 - fromTop]; }

 private:
  bool grow() {
    if (slots_.size() >= kMaxStackValues) return false;
    slots_.resize(std::max<size_t>(16, slots_.size() * 2));
    base_ = slots_.data();
    capacity_ = slots_.size();
    return true;
  }
  std::vector<Value> slots_;
  Value* base_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

struct Vm::Frame {
  DisplayObject* target = nullptr;  // the timeline names resolve on (tellTarget moves it)
  DisplayObject* home = nullptr;
  Object* self = nullptr;
  std::vector<Object*> scope;  // innermost last
  std::vector<Object*> withs;
  ValueStack stack;
  std::vector<Value> registers;
  std::shared_ptr<const std::vector<const Atom*>> pool;
  Object* activation = nullptr;
  Object* callee = nullptr;
  Object* super = nullptr;
  std::span<const Value> args;
  bool captured = false;  // a closure holds the activation
};

}  // namespace ksx::swf
