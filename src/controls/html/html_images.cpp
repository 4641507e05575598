/*
 * Chooses a decoder for a web picture by its leading bytes and returns RGB pixels; unknown leading
 * bytes give nothing. PNG goes through libpng's simplified API with any transparency laid over
 * white. GIF goes through the player's GIF decoder, first frame only. BMP and JPEG go through
 * their memory loaders.
 */
#include "controls/html/html_images.h"

#include <png.h>

#include <cstring>
#include <span>
#include <vector>

#include "codecs/bmp_decoder.h"
#include "codecs/gif_decoder.h"
#include "codecs/jpeg_decoder.h"

namespace ksx::controls {
namespace {

std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::optional<PixelBuffer> DecodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // Only the header is read here, which is enough to learn the size.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // The size is checked before a byte of pixels is allocated.
  std::optional<PixelBuffer> picture = PixelBuffer::Make(image.width, image.height);
  if (!picture) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Three bytes per pixel with no alpha matches PixelBuffer's layout; the stride 0 asks libpng for
  // packed rows of width × 3 bytes.
  image.format = PNG_FORMAT_RGB;
  png_color white{255, 255, 255};  // transparent parts over the page's usual white
  if (!png_image_finish_read(&image, &white, picture->rgb.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

std::optional<PixelBuffer> DecodeGif(std::string_view bytes) {
  // Four zero bytes go in front because DecodeGifData reads the stored form rather than the raw
  // file.
  std::vector<uint8_t> stored(4, 0);  // the stored form's prefix
  stored.insert(stored.end(), bytes.begin(), bytes.end());
  std::optional<GifAnimation> gif = DecodeGifData(stored);
  if (!gif || gif->frames.empty()) return std::nullopt;
  return GifFramePixels(gif->frames.front(), 0xFFFFFF);
}

}  // namespace

std::optional<PixelBuffer> DecodeWebPicture(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG")) return DecodePng(bytes);
  if (bytes.starts_with("GIF8")) return DecodeGif(bytes);
  if (bytes.starts_with("BM")) return LoadBmpMemory(Bytes(bytes));
  if (bytes.starts_with("\xFF\xD8")) return LoadJpegMemory(Bytes(bytes));
  return std::nullopt;
}

}  // namespace ksx::controls
