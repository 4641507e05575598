#pragma once
// The fields of an `EditBox`: its look, what it accepts and the variables it fills.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct EditBoxFields {
  Object& object;

  auto& textColour() const { return object.colourA; }  // COLORREF
  auto& backgroundColour() const { return object.colourB; }
  auto& borderColour() const { return object.colourC; }
  auto& background() const { return object.style2; }  // fill with the background colour
  auto& borderType() const { return object.param1; }  // 0 line, 1 raised, 2 sunken, 3 none
  auto& inputType() const { return object.option3; }  // 0 any text, 1 integer, 2 real number
  auto& fixedWidth() const { return object.style1; }  // the box keeps its width, the text scrolls
  auto& scroll() const { return object.style3; }      // the text window follows the caret
  auto& password() const { return object.settingsV.v3; }
  auto& clipboard() const { return object.settingsV.v4; }  // copy, cut, paste, the context menu
  auto& textVariable() const { return object.actionTarget; }         // takes the text
  auto& numberVariable() const { return object.actionParameters; }   // takes its number
  auto& changeScriptObject() const { return object.actionExtra1; }  // main script run on a change
};
template <typename Object>
EditBoxFields(Object&) -> EditBoxFields<Object>;

}  // namespace ksx
