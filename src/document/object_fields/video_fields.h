#pragma once
// The fields of a `Video` known so far: its file and the still picture shown while no
// video plays there (drawn as PictureLookFields say). Its play settings (sound, loop,
// speed, end action, full screen) join when videos play.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct VideoFields {
  Object& object;

  auto& file() const { return object.caption; }  // path macros allowed
  auto& still() const { return object.picture1; }
  auto& pausedWhileHidden() const { return object.settingsV.v9; }
};
template <typename Object>
VideoFields(Object&) -> VideoFields<Object>;

}  // namespace ksx
