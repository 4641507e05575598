#pragma once
// The fields of a `Script` object besides its scripts: the key that runs its body.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct ScriptFields {
  Object& object;

  auto& keyName() const { return object.hoverTarget; }  // upper case: "A", "F1", "ENTER", ...
  auto& keyTrigger() const { return object.style1; }    // the key runs the body
  auto& shift() const { return object.style2; }         // the modifiers it needs held,
  auto& ctrl() const { return object.style3; }          // or not held
  auto& alt() const { return object.option1; }
};
template <typename Object>
ScriptFields(Object&) -> ScriptFields<Object>;

}  // namespace ksx
