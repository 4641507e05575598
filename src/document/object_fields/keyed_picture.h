#pragma once
// One of the three pictures of a `BitmapButton` or a `Matrix` (the normal, hover and
// pressed looks; the pictures of cell values 1, 2 and 3), each with a colour key of its
// own: picture n (`picture1`…`picture3`) leaves out key colour n (`colourA`…`colourC`)
// while key flag n (`style1`…`style3`) is set.
#include <cstddef>
#include <optional>

#include "document/page_object.h"

namespace ksx {

struct KeyedPicture {
  const std::optional<PictureBlock>& picture;
  bool keyed;
  uint32_t key;  // COLORREF
};

inline KeyedPicture KeyedPictureOf(const PageObject& o, size_t index) {
  switch (index) {
    case 1: return {o.picture2, o.style2 != 0, o.colourB};
    case 2: return {o.picture3, o.style3 != 0, o.colourC};
    default: return {o.picture1, o.style1 != 0, o.colourA};
  }
}

}  // namespace ksx
