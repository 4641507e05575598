#pragma once
// The fields of the text kinds: `Text`, `TextBTN` and `Paragraph`. Their text is the
// caption and their font the object's font.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct TextFields {
  Object& object;

  auto& alignment() const { return object.param1; }  // 1 centre, 2 right, else left
  auto& fixedSize() const { return object.param4; }  // 1: the width does not follow the text
  auto& smooth() const { return object.option1; }    // 1: anti-aliased
  auto& colour() const { return object.colourA; }         // COLORREF, normal
  auto& hoverColour() const { return object.colourB; }    // pointer over it
  auto& pressedColour() const { return object.colourC; }  // pressed
};
template <typename Object>
TextFields(Object&) -> TextFields<Object>;

template <typename Object>
struct TextButtonFields {
  Object& object;

  auto& customFont() const { return object.param1; }  // 1: the object's font, else "MS Sans Serif" 10
  auto& flat() const { return object.param2; }        // 1: flat, else a raised push button
  auto& face() const { return object.colourA; }       // COLORREF
  auto& textColour() const { return object.colourB; }
  auto& flatHoverFace() const { return object.colourC; }  // flat, over or pressed
  auto& flatHoverText() const { return object.colourD; }
};
template <typename Object>
TextButtonFields(Object&) -> TextButtonFields<Object>;

template <typename Object>
struct ParagraphFields {
  Object& object;

  auto& alignment() const { return object.param1; }  // 1 centre, 2 right, else left
  auto& flatScrollBar() const { return object.param2; }  // 1: flat
  auto& textColour() const { return object.colourA; }    // COLORREF
};
template <typename Object>
ParagraphFields(Object&) -> ParagraphFields<Object>;

}  // namespace ksx
