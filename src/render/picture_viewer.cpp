/*
 * Reads the viewer's picture, picking the decoder by the name's ending, and builds the viewer's
 * client surface. The client surface is the picture's size capped by the screen, filled with the
 * button face, with the picture scaled in proportion and drawn at the top-left. If decoding fails,
 * or the picture is empty, the caller gets the message text instead of pixels.
 */
#include "render/picture_viewer.h"

#include <algorithm>

#include "base/ansi.h"
#include "codecs/bmp_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/pixel_ops.h"
#include "render/canvas.h"

namespace ksx {
namespace {

bool EndsWith(const std::string& name, std::string_view tail) {
  return name.size() >= tail.size() && AnsiEqualsIgnoreCase(std::string_view(name).substr(name.size() - tail.size()), tail);
}

}  // namespace

std::variant<PixelBuffer, std::string> LoadViewerPicture(const std::filesystem::path& resolved,
                                                         const std::string& name) {
  std::optional<PixelBuffer> picture;
  if (EndsWith(name, ".BMP")) picture = LoadBmpFile(resolved);
  if (EndsWith(name, ".JPG")) picture = LoadJpegFile(resolved);
  if (picture && picture->width > 0 && picture->height > 0) return std::move(*picture);
  return "Cannot open image " + name;
}

std::optional<Surface32> ViewerClientArea(const PixelBuffer& picture, int32_t screenWidth, int32_t screenHeight) {
  if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
  const int32_t sw = std::max(screenWidth, 1), sh = std::max(screenHeight, 1);
  // The fit shrinks the width first and then the height. A 800×1200 picture on a 1024×768 screen
  // keeps width 800, then h = 768 and w = 0.667 × 768 = 512. The client is 800×768, with the
  // picture 512 wide at its left.
  const double r = double(picture.width) / double(picture.height);
  int32_t w = picture.width, h = picture.height;
  if (sw < w) {
    w = sw;
    h = int32_t(double(sw) / r);
  }
  if (sh < h) {
    h = sh;
    w = int32_t(r * double(sh));
  }
  Surface32 client;
  client.width = std::min(picture.width, sw);
  client.height = std::min(picture.height, sh);
  client.pixels.assign(size_t(client.width) * size_t(client.height), SurfaceColour(kButtonFace));
  std::optional<PixelBuffer> shown = PixelBuffer::Make(std::max(w, 1), std::max(h, 1));
  // If the scaled buffer cannot be made or resampled, the client is returned showing only the face
  // colour.
  if (!shown || !ResamplePixels(picture, *shown)) return client;
  Canvas(client).drawPixels(*shown, {0, 0});
  return client;
}

}  // namespace ksx
