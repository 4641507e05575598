/*
 * Replaces an object's picture at run time. An empty name strips every picture and leaves a hot
 * spot. Otherwise the file is decoded before anything changes, so a failed load returns only a
 * message and an empty rectangle. On success the new picture becomes the source, pictures derived
 * from the old one are dropped, and the picture is fitted or zoomed again. The returned rectangle
 * joins the bounds before and after the change, so both the old and new areas repaint.
 */
#include "render/replace_image.h"

#include <cctype>
#include <utility>

#include "codecs/bmp_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "document/object_fields/image_fields.h"
#include "document/object_fields/picture_look_fields.h"
#include "render/image_draw.h"
#include "render/image_transform.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

// Only the last four characters are compared, case-insensitively; names shorter than four never
// match. Each byte goes through unsigned char before std::toupper.
bool EndsWithBmp(const std::string& name) {
  if (name.size() < 4) return false;
  const char* tail = name.c_str() + name.size() - 4;
  return tail[0] == '.' && std::toupper(static_cast<unsigned char>(tail[1])) == 'B' &&
         std::toupper(static_cast<unsigned char>(tail[2])) == 'M' &&
         std::toupper(static_cast<unsigned char>(tail[3])) == 'P';
}

void RemovePictures(PageObject& o) {
  const ImageFields image{o};
  const PictureLookFields look{o};
  image.source().reset();
  image.transformed().reset();
  look.coverage().reset();
  image.savedMask().reset();
  image.showsTransformed() = 0;
  o.run.transform.polygon.clear();
  // An object with outline points becomes a shaped hot spot, and one without becomes a plain hot
  // spot.
  o.kind = o.points.empty() ? ObjectKind::HotSpot : ObjectKind::ShapedHotSpot;
}

}  // namespace

ReplaceImageResult ReplaceImage(PageObject& o, const std::string& name,
                                const std::filesystem::path& file) {
  const Rect before = ImageBoundingRect(o);
  if (name.empty()) {
    RemovePictures(o);
    return {before.unite(ImageBoundingRect(o)), std::nullopt};
  }
  std::optional<PixelBuffer> picture = EndsWithBmp(name) ? LoadBmpFile(file) : LoadJpegFile(file);
  if (!picture || picture->width <= 0 || picture->height <= 0)
    return {Rect{}, "Cannot load image:\n" + name};

  const ImageFields image{o};
  image.source() = BlockOf(std::move(*picture));
  // A hot spot becomes an Image, while other kinds keep their kind.
  if (o.kind == ObjectKind::HotSpot || o.kind == ObjectKind::ShapedHotSpot) o.kind = ObjectKind::Image;
  // What was derived from the old picture goes; should the fit or zoom below be
  // refused, the new picture shows as it is.
  image.transformed().reset();
  PictureLookFields{o}.coverage().reset();
  image.showsTransformed() = 0;
  o.run.transform.started = false;
  // A view mode of 0 fits the picture to the object's rectangle. Otherwise the picture is zoomed
  // to its stored percentage when zoomed is set, and to 100 when it is not.
  if (!image.viewMode()) {
    FitImageToRect(o);
  } else {
    ZoomImageView(o, image.zoomed() ? image.zoomPercent() : 100);
  }
  return {before.unite(ImageBoundingRect(o)), std::nullopt};
}

}  // namespace ksx
