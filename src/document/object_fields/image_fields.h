#pragma once
// The fields of an `Image`: its pictures, the transformed flag, the linked flag and the
// view settings. Hot spots keep these fields too: a picture given to one makes it an
// `Image`, and taking an image's picture away makes it a hot spot again. How the
// picture is drawn is in PictureLookFields.
#include <optional>

#include "document/page_object.h"

namespace ksx {

template <typename Object>
struct ImageFields {
  Object& object;

  auto& source() const { return object.picture1; }       // the picture as given
  auto& transformed() const { return object.picture2; }  // after zoom, resize or rotation
  auto& savedMask() const { return object.mask; }        // the coverage of `source`, when given
  auto& showsTransformed() const { return object.param1; }  // 1: draw `transformed`
  auto& linked() const { return object.param2; }  // 1: `source` is read from the images folder at page start

  // 0: view mode (the rectangle is a window onto the picture); else transform mode (the
  // rectangle follows the transformed picture).
  auto& transformMode() const { return object.settingsV.v1; }
  auto& originX() const { return object.settingsV.originX; }  // view mode: where the picture's
  auto& originY() const { return object.settingsV.originY; }  // top-left lies in the rectangle
  auto& scrollBars() const { return object.settingsV.v2; }   // while picture and view differ in size
  auto& dragScroll() const { return object.settingsV.v3; }   // pressing and dragging moves the view
  auto& zoomed() const { return object.settingsV.v4; }       // the last zoom, reapplied to a new
  auto& zoomPercent() const { return object.settingsV.v5; }  // picture
  auto& keepProportions() const { return object.settingsV.v6; }  // transform mode
  auto& useBackground() const { return object.settingsV.v7; }    // fill the view first
  auto& backgroundColour() const { return object.settingsV.v8; }
  auto& centred() const { return object.settingsV.v9; }  // view mode: no dragging, no scroll bars

  bool viewMode() const { return transformMode() == 0; }
  // A press drags the view.
  bool draggable() const { return viewMode() && centred() == 0 && dragScroll() != 0; }
};
template <typename Object>
ImageFields(Object&) -> ImageFields<Object>;

}  // namespace ksx
