/*
 * Looks up a page's objects by name and makes names unique. nameIndex keeps a lazily built set of
 * names. The set grows as objects are appended. It is rebuilt after the removal count changes or
 * the list gets shorter than the indexed count. freeName also remembers, for each base name, the
 * lowest suffix that might still be free.
 */
#include "document/page.h"

#include "base/ansi.h"

namespace ksx {

// Scans from the bottom-most object and returns the first match, or null when no object has the
// name.
PageObject* Page::find(std::string_view name, bool ignoreCase) const {
  for (const auto& object : objects) {
    if (ignoreCase ? AnsiEqualsIgnoreCase(object->name, name) : object->name == name) return object.get();
  }
  return nullptr;
}

const PageNameIndex& Page::nameIndex() const {
  // A removal, or a list shorter than the indexed count, discards the whole index, including the
  // remembered suffixes.
  if (names_.removals != removals || names_.indexed > objects.size()) names_ = PageNameIndex{{}, {}, 0, removals};
  for (; names_.indexed < objects.size(); ++names_.indexed) names_.names.insert(objects[names_.indexed]->name);
  return names_;
}

bool Page::nameExists(std::string_view name) const { return nameIndex().names.contains(std::string(name)); }

std::string Page::freeName(const std::string& base) const {
  const PageNameIndex& index = nameIndex();
  if (!index.names.contains(base)) return base;
  // Names are only added until the next removal, so numbers found taken stay taken.
  uint64_t& n = names_.nextSuffix[base];
  // Suffixes start at 1. For example, with "Text" and "Text1" taken, the result is "Text2", and
  // the next search starts from 2.
  if (n == 0) n = 1;
  std::string candidate = base + std::to_string(n);
  while (index.names.contains(candidate)) candidate = base + std::to_string(++n);
  return candidate;
}

}  // namespace ksx
