#pragma once
// The fields of an `AppWindow`: another program started with its page, its window
// placed over the rectangle.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct AppWindowFields {
  Object& object;

  auto& program() const { return object.caption; }  // or document or address; "BROWSER": the browser
  auto& parameters() const { return object.actionTarget; }  // appended to the command line
  auto& waitMs() const { return object.option3; }  // before looking for the program's window
  auto& windowCaption() const { return object.hoverTarget; }  // recognise the program's window
  auto& windowClass() const { return object.pressTarget; }
  auto& menu() const { return object.style1; }  // the window has a menu bar to hide
  auto& topOffset() const { return object.param1; }  // extra pixels hidden at the top
  auto& bottomOffset() const { return object.param2; }
  auto& cornerCut() const { return object.style2; }  // cut out the bottom-right corner
  auto& cornerSize() const { return object.style3; }  // the cut's size follows the sizing frame
  auto& endWithPage() const { return object.option4; }  // the program ends when the page closes
  auto& politeClose() const { return object.option5; }  // asked to close, else terminated
};
template <typename Object>
AppWindowFields(Object&) -> AppWindowFields<Object>;

}  // namespace ksx
