#pragma once
// How image-like objects draw a picture (an `Image`, a `Video`'s still, the pictures of
// hot spots): leaving out a key colour, or blended at an opacity through a coverage
// mask. Also where a fade-out starts from, whatever the kind.
//
// Field views name the slots of a `PageObject` for one kind. A view holds a reference to
// the object and gives its fields by reference, const when the object is; write it
// `PictureLookFields{object}`. Only the views, the document reader and writer and the
// JSON form name slots such as `param1` or `option7`.
#include <optional>

#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct PictureLookFields {
  Object& object;

  auto& keyed() const { return object.style1; }       // leave out the key colour
  auto& keyColour() const { return object.colourA; }  // COLORREF
  auto& blended() const { return object.option7; }    // mix with what lies beneath
  auto& opacity() const { return object.opacity; }    // 0.0–1.0, when blended
  // The first byte of each pixel is the picture's coverage (0–255) when blended.
  auto& coverage() const { return object.picture3; }
};
template <typename Object>
PictureLookFields(Object&) -> PictureLookFields<Object>;

}  // namespace ksx
