#pragma once
// The fields of an `MciObject`: the media file is its caption, the device alias its name.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct MciFields {
  Object& object;

  // 0: played as its page starts; otherwise it waits for a script.
  auto& startFlag() const { return object.param1; }
};
template <typename Object>
MciFields(Object&) -> MciFields<Object>;

}  // namespace ksx
