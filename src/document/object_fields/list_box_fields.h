#pragma once
// The fields of a `ListBox`: its frame, selection mode, columns, colours and font.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct ListBoxFields {
  Object& object;

  auto& customFont() const { return object.param1; }   // not 0: the object's own font
  auto& noScrollBar() const { return object.param2; }  // the bar is pushed outside the object
  auto& multiSelect() const { return object.param3; }
  auto& border() const { return object.style1; }      // a black line
  auto& clientEdge() const { return object.style2; }  // a sunken edge
  auto& staticEdge() const { return object.style3; }  // a thin sunken edge
  auto& modalFrame() const { return object.option1; }  // a raised frame
  auto& hideNumbers() const { return object.option2; }
  auto& hideTimes() const { return object.option3; }
  auto& acceptDrops() const { return object.option4; }
  auto& repaintEach() const { return object.option5; }
  auto& accurateMpeg() const { return object.option7; }
  auto& background() const { return object.colourA; }  // COLORREF
  auto& textColour() const { return object.colourB; }
};
template <typename Object>
ListBoxFields(Object&) -> ListBoxFields<Object>;

}  // namespace ksx
