#pragma once
// The fields of a `Matrix`: a grid of cells, each showing the picture of its value.
#include <cstdint>

#include "document/object_fields/keyed_picture.h"

namespace ksx {

template <typename Object>
struct MatrixFields {
  Object& object;

  auto& columns() const { return object.param1; }
  auto& rows() const { return object.param2; }
  // Every cell's value when the cells are made, on first use.
  uint8_t defaultCell() const { return uint8_t(object.param4 & 0xFF); }
  // Cell values 1, 2 and 3 show pictures 1, 2 and 3; picture 1's size is the cell size.
  KeyedPicture cellPicture(int32_t value) const { return KeyedPictureOf(object, size_t(value - 1)); }
};
template <typename Object>
MatrixFields(Object&) -> MatrixFields<Object>;

}  // namespace ksx
