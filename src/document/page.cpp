#include "document/page.h"

#include "base/ansi.h"

namespace ksx {

PageObject* Page::find(std::string_view name, bool ignoreCase) const {
  for (const auto& object : objects) {
    if (ignoreCase ? AnsiEqualsIgnoreCase(object->name, name) : object->name == name) return object.get();
  }
  return nullptr;
}

bool Page::nameExists(std::string_view name) const { return find(name, false) != nullptr; }

}  // namespace ksx
