/*
 * Keeps an object's properties in insertion order, with a key-to-position index built only once
 * there are 12 or more. The heap owns every script object. collect marks everything reachable from
 * the roots through prototypes, home targets, property values and accessors, scopes, listeners,
 * elements and primitives, and destroys the rest.
 */
#include "media/swf/as_object.h"

#include <algorithm>

namespace ksx::swf {
namespace {
constexpr size_t kIndexFrom = 12;
}

Property& PropertyMap::add(const Atom* key, const Atom* name) {
  slots_.push_back(Property{key, name, Value(), 0, nullptr, nullptr});
  // Duplicate keys are not checked here.
  if (!index_.empty()) index_[key] = uint32_t(slots_.size() - 1);
  else if (slots_.size() >= kIndexFrom) reindex();
  return slots_.back();
}

bool PropertyMap::remove(const Atom* key) {
  auto it = std::find_if(slots_.begin(), slots_.end(), [key](const Property& p) { return p.key == key; });
  if (it == slots_.end()) return false;
  // Erasing shifts later positions, so the index is dropped and rebuilt only if 12 or more
  // properties remain.
  slots_.erase(it);
  index_.clear();
  if (slots_.size() >= kIndexFrom) reindex();
  return true;
}

void PropertyMap::reindex() {
  index_.clear();
  for (uint32_t i = 0; i < slots_.size(); ++i) index_[slots_[i].key] = i;
}

Object* Heap::make(ObjectClass cls, Object* proto) {
  auto o = std::make_unique<Object>();
  o->cls = cls;
  o->proto = proto;
  objects_.push_back(std::move(o));
  return objects_.back().get();
}

// An explicit work list replaces recursion, so long chains do not deepen the native stack.
void Heap::collect(const std::vector<Object*>& roots) {
  std::vector<Object*> work(roots.begin(), roots.end());
  auto markValue = [&](const Value& v) {
    if (v.type == ValueType::Object && v.object && !v.object->marked) work.push_back(v.object);
  };
  while (!work.empty()) {
    Object* o = work.back();
    work.pop_back();
    if (!o || o->marked) continue;
    o->marked = true;
    if (o->proto) work.push_back(o->proto);
    if (o->homeTarget) work.push_back(o->homeTarget);
    for (const Property& p : o->props.all()) {
      markValue(p.value);
      if (p.getter) work.push_back(p.getter);
      if (p.setter) work.push_back(p.setter);
    }
    for (Object* s : o->scope) work.push_back(s);
    for (Object* l : o->listeners) work.push_back(l);
    for (const Value& v : o->elements) markValue(v);
    markValue(o->primitive);
  }
  // Unmarked objects are destroyed, so no pointer to an object unreachable from roots may be used
  // afterwards; marks are then cleared for the next collection.
  std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return !o->marked; });
  for (auto& o : objects_) o->marked = false;
}

}  // namespace ksx::swf
