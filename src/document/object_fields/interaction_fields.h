#pragma once
// The mouse fields every kind may have that the record keeps in a numbered slot.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct InteractionFields {
  Object& object;

  auto& cursor() const { return object.option6; }  // 1–17 while the pointer is over it; 0 none
};
template <typename Object>
InteractionFields(Object&) -> InteractionFields<Object>;

}  // namespace ksx
