#pragma once
// The fields of a `TimerObject`: a window timer that runs while the object is shown.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct TimerFields {
  Object& object;

  auto& intervalMs() const { return object.param2; }
  auto& timerId() const { return object.param4; }
};
template <typename Object>
TimerFields(Object&) -> TimerFields<Object>;

}  // namespace ksx
