#include "render/replace_image.h"

#include <cctype>
#include <utility>

#include "codecs/bmp_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "render/image_draw.h"
#include "render/image_transform.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

bool EndsWithBmp(const std::string& name) {
  if (name.size() < 4) return false;
  const char* tail = name.c_str() + name.size() - 4;
  return tail[0] == '.' && std::toupper(static_cast<unsigned char>(tail[1])) == 'B' &&
         std::toupper(static_cast<unsigned char>(tail[2])) == 'M' &&
         std::toupper(static_cast<unsigned char>(tail[3])) == 'P';
}

void RemovePictures(PageObject& o) {
  o.picture1.reset();
  o.picture2.reset();
  o.picture3.reset();
  o.mask.reset();
  o.param1 = 0;
  o.run.transform.polygon.clear();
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

  o.picture1 = BlockOf(std::move(*picture));
  if (o.kind == ObjectKind::HotSpot || o.kind == ObjectKind::ShapedHotSpot) o.kind = ObjectKind::Image;
  // What was derived from the old picture goes; should the fit or zoom below be
  // refused, the new picture shows as it is.
  o.picture2.reset();
  o.picture3.reset();
  o.param1 = 0;
  o.run.transform.started = false;
  if (o.settingsV.v1 != 0) {
    FitImageToRect(o);
  } else {
    ZoomImageView(o, o.settingsV.v4 ? o.settingsV.v5 : 100);
  }
  return {before.unite(ImageBoundingRect(o)), std::nullopt};
}

}  // namespace ksx
