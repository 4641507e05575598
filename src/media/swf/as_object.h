#pragma once
// Script objects: properties in insertion order (looked up by atom), a prototype, and
// what a function, array, wrapped primitive or display object adds. Objects belong to
// the heap, which frees the unreachable ones between frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "media/swf/as_value.h"

namespace ksx::swf {

class Vm;
struct DisplayObject;

enum PropertyFlags : uint8_t { kDontEnum = 1, kDontDelete = 2, kReadOnly = 4 };

struct Property {
  const Atom* key = nullptr;   // what lookups compare: the folded atom when names ignore case
  const Atom* name = nullptr;  // as first written
  Value value;
  uint8_t flags = 0;
  Object* getter = nullptr;  // addProperty pairs
  Object* setter = nullptr;
};

class PropertyMap {
 public:
  // Inline: every variable access comes through here, and most objects hold few names.
  Property* find(const Atom* key) {
    if (!index_.empty()) {
      auto it = index_.find(key);
      return it == index_.end() ? nullptr : &slots_[it->second];
    }
    for (Property& p : slots_)
      if (p.key == key) return &p;
    return nullptr;
  }
  const Property* find(const Atom* key) const { return const_cast<PropertyMap*>(this)->find(key); }
  Property& add(const Atom* key, const Atom* name);
  bool remove(const Atom* key);
  std::vector<Property>& all() { return slots_; }
  const std::vector<Property>& all() const { return slots_; }

 private:
  void reindex();
  std::vector<Property> slots_;
  std::unordered_map<const Atom*, uint32_t> index_;  // built once there are many slots
};

enum class ObjectClass : uint8_t { Plain, Function, Array, String, Number, Boolean, Date, Clip, Button, TextField };

struct FunctionCode;
using NativeFunction = Value (*)(Vm&, Object* self, std::span<const Value> args);

struct Object {
  ObjectClass cls = ObjectClass::Plain;
  Object* proto = nullptr;
  PropertyMap props;
  bool marked = false;

  // Functions: a native entry, or script code with the scope it was made in.
  NativeFunction native = nullptr;
  std::shared_ptr<const FunctionCode> code;
  std::vector<Object*> scope;
  Object* homeTarget = nullptr;  // the timeline the function was defined on
  // Arrays.
  std::vector<Value> elements;
  // Wrapped primitives and dates.
  Value primitive;
  // Clips, buttons and text fields: null once the object has left the stage.
  DisplayObject* display = nullptr;
  // Listener lists of Key, Mouse and the like.
  std::vector<Object*> listeners;
};

// Bounds what scripts may allocate: objects, and atoms for new names.
inline constexpr size_t kMaxObjects = 1'000'000;

class Heap {
 public:
  Object* make(ObjectClass cls, Object* proto);
  size_t size() const { return objects_.size(); }
  // Frees every object not reachable from `roots` (and what `traceExtra` marks).
  void collect(const std::vector<Object*>& roots);
  bool full() const { return objects_.size() >= kMaxObjects; }

 private:
  std::vector<std::unique_ptr<Object>> objects_;
};

}  // namespace ksx::swf
