#pragma once
// The fields of a `Panorama`: a picture seen through a view the size of the rectangle,
// with an optional link over a range of its columns.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct PanoramaFields {
  Object& object;

  auto& file() const { return object.caption; }        // path macros allowed
  auto& fieldOfView() const { return object.param1; }  // degrees
  auto& columnWarp() const { return object.param2; }   // 0: a quarter of the view's width
  auto& linkTarget() const { return object.hoverTarget; }  // whose main script the link runs
  auto& linkColumn() const { return object.option3; }  // the panorama column the link starts at
  auto& linkWidth() const { return object.option4; }
};
template <typename Object>
PanoramaFields(Object&) -> PanoramaFields<Object>;

}  // namespace ksx
