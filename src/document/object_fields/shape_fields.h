#pragma once
// The fields of the shapes: `Rectangle`, `Circle` and `Polygon` (a filled outline with
// a border), `Line` and `Metafile`.
#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct ShapeFields {
  Object& object;

  auto& borderType() const { return object.param1; }  // 0 line, 1 raised, 2 sunken, 3 none
  auto& fill() const { return object.colourA; }       // COLORREF
  auto& border() const { return object.colourB; }
};
template <typename Object>
ShapeFields(Object&) -> ShapeFields<Object>;

template <typename Object>
struct LineFields {
  Object& object;

  auto& colour() const { return object.colourA; }  // COLORREF
  auto& rising() const { return object.param2; }   // 1: bottom-left to top-right, else top-left down
};
template <typename Object>
LineFields(Object&) -> LineFields<Object>;

template <typename Object>
struct MetafilePictureFields {
  Object& object;

  auto& mirror() const { return object.param2; }  // 0–3
};
template <typename Object>
MetafilePictureFields(Object&) -> MetafilePictureFields<Object>;

}  // namespace ksx
