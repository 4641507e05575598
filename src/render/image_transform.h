#pragma once
// The operations that move, scale and rotate an `Image`: its view origin, pivot, size,
// angle and zoom. They change the object's fields and its transform state
// (`run.transform`); the caller invalidates the bounding rectangle before and after.
//
// Arguments are script numbers: values that are not finite do nothing, and so does
// any operation whose results would pass the pixel-block ceiling. Angles are degrees,
// positive clockwise on screen.
#include "document/page_object.h"

namespace ksx {

// The picture the object shows now: picture 2 when the transformed flag is set and it
// exists, else picture 1; null when neither is a picture.
const PixelBuffer* ImageSourcePicture(const PageObject& object);

// An angle brought into 0 ≤ angle < 360, keeping its fraction.
double NormaliseAngle(double angle);

// Sets the view origin (where the picture's top-left lies relative to the rectangle).
// A centred view, and a transform-mode picture that keeps its proportions, ignore the
// values and centre the picture; otherwise a picture smaller than the view stays inside
// it and a larger one leaves no gap at any edge.
void ScrollImageView(PageObject& object, double x, double y);

// Sets the pivot: the untransformed picture point that stays in place on screen when
// the picture is resized or rotated.
void SetImageOrigin(PageObject& object, double x, double y);

// The common core: the picture transformed to `width` × `height` at `angle`. With
// `applyToPicture` picture 2 and its coverage mask (picture 3) are made from picture 1,
// the saved mask and the polygon; with `updateRect` the rectangle becomes the rotated
// bounding box, placed so the pivot stays where it was on screen. False when nothing
// was done.
bool TransformImage(PageObject& object, double width, double height, double angle,
                    bool applyToPicture, bool updateRect);

// View mode: only the view changes size. Transform mode: the picture is transformed to
// the size at its current angle (fitted, keeping its proportions, when asked to and the
// angle is a multiple of 90).
void ResizeImage(PageObject& object, double width, double height);

// Transform mode only: the picture at its current size turned to / by an angle.
void RotateImageTo(PageObject& object, double angle);
void RotateImageRel(PageObject& object, double delta);

// Scales to `percent` of the untransformed size (below 1 is ignored). View mode keeps
// the same picture point at the view's top-left; transform mode resizes.
void ZoomImageView(PageObject& object, double percent);

// Back to the untransformed size at angle 0, the rectangle following.
void RestoreImage(PageObject& object);

// Transform mode, after picture 1 was replaced: the transform starts afresh and the
// picture is scaled to fill the rectangle, which stays (fitted and centred when the
// picture keeps its proportions).
void FitImageToRect(PageObject& object);

// Opacity `percent` / 100, blending on.
void ImageOpacity(PageObject& object, double percent);

}  // namespace ksx
