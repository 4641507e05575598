#pragma once
// The fields of a `Flash`: the movie path is its caption (path macros allowed). The
// settings have no slots of their own in the record, so they live in these:
//   param1 loop, param2 full menu, param3 hide menu, param4 quality (0 low, 2 medium,
//   else high), param5 autoplay, option1 use background colour, colourA background
//   colour, option2 use start frame, option3 start frame.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct FlashFields {
  Object& object;

  auto& movie() const { return object.caption; }
  auto& loop() const { return object.param1; }
  auto& fullMenu() const { return object.param2; }
  auto& hideMenu() const { return object.param3; }
  auto& quality() const { return object.param4; }
  auto& autoplay() const { return object.param5; }
  auto& useBackground() const { return object.option1; }
  auto& background() const { return object.colourA; }  // COLORREF
  auto& useStartFrame() const { return object.option2; }
  auto& startFrame() const { return object.option3; }
};
template <typename Object>
FlashFields(Object&) -> FlashFields<Object>;

}  // namespace ksx
