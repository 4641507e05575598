#pragma once
// The fields of a `Video`: its file, its play settings and the still picture shown while
// no video plays there (drawn as PictureLookFields say).
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct VideoFields {
  Object& object;

  auto& file() const { return object.caption; }  // path macros allowed
  auto& still() const { return object.picture1; }
  auto& pausedWhileHidden() const { return object.settingsV.v9; }
  auto& sound() const { return object.option1; }       // 1: sound on; anything else starts muted
  auto& loop() const { return object.option2; }        // 1: starts again at its end
  auto& fullScreen() const { return object.option3; }  // 1: full screen when played
  auto& speed() const { return object.option4; }       // rate in thousandths
  auto& endAction() const { return object.option5; }   // 0 stay, 1 rewind, 2 close, 3 next page, else scripted
};
template <typename Object>
VideoFields(Object&) -> VideoFields<Object>;

}  // namespace ksx
