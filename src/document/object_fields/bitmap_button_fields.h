#pragma once
// The fields of a `BitmapButton`: its style and its normal, hover and pressed looks.
#include <cstdint>

#include "document/object_fields/keyed_picture.h"

namespace ksx {

template <typename Object>
struct BitmapButtonFields {
  Object& object;

  auto& framed() const { return object.option1; }  // a push button framing the normal picture
  // The normal picture is a sheet of four quarters: the three looks and, in the
  // bottom-right one, their coverage in the red, green and blue bytes. Wins over framed.
  auto& shaped() const { return object.option2; }
  auto& sheet() const { return object.picture1; }  // the normal picture; the sheet when shaped

  struct Look {
    KeyedPicture picture;
    int32_t dx = 0, dy = 0;  // where it is drawn from the top-left
  };
  // By mouse state: 0 normal, 1 over, 2 pressed.
  Look look(int32_t state) const {
    switch (state) {
      case 1: return {KeyedPictureOf(object, 1), object.pictureExtra1, object.pictureExtra2};
      case 2: return {KeyedPictureOf(object, 2), object.pictureExtra3, object.pictureExtra4};
      default: return {KeyedPictureOf(object, 0)};
    }
  }
};
template <typename Object>
BitmapButtonFields(Object&) -> BitmapButtonFields<Object>;

}  // namespace ksx
