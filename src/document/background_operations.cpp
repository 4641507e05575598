/*
 * Applies background changes to a page or to the document's backdrop settings. A picture is chosen
 * by the ending of its written name, decoded from the file, wrapped into a PictureBlock and
 * stored, and its on-flag is set only after a successful load. The display and master settings are
 * set from fixed words.
 */
#include "document/background_operations.h"

#include "base/ansi.h"
#include "codecs/bmp_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "codecs/pixel_ops.h"

namespace ksx {
namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  // A name shorter than the ending is never a match.
  return name.size() >= ending.size() && AnsiEqualsIgnoreCase(name.substr(name.size() - ending.size()), ending);
}

// Only the two known picture kinds load; any other name loads nothing.
std::optional<PixelBuffer> LoadByExtension(std::string_view name, const std::filesystem::path& file) {
  // The written name picks the decoder, while the bytes come from `file`.
  if (EndsWithIgnoringCase(name, ".JPG")) return LoadJpegFile(file);
  if (EndsWithIgnoringCase(name, ".BMP")) return LoadBmpFile(file);
  return std::nullopt;
}

PictureBlock BlockOf(PixelBuffer pixels) {
  PictureBlock block;
  block.storedWidth = pixels.width;
  block.storedHeight = pixels.height;
  block.pixels = std::move(pixels);
  return block;
}

}  // namespace

std::optional<std::string> LoadPageBackground(Page& page, std::string_view nameAsWritten,
                                              const std::filesystem::path& file, int32_t pageWidth,
                                              int32_t pageHeight) {
  // The picture is switched off first, so an empty name or a failed load leaves it off while the
  // old block stays stored.
  page.backgroundImageOn = 0;
  if (nameAsWritten.empty()) return std::nullopt;
  std::optional<PixelBuffer> picture = LoadByExtension(nameAsWritten, file);
  if (!picture) return std::string(kImageLoadError);
  if (picture->width > pageWidth || picture->height > pageHeight) {
    // The cut works only for a picture at least as large as the page both ways.
    if (auto cut = CropPixels(*picture, 0, 0, pageWidth, pageHeight)) {
      // Tiling is cleared only when the picture exceeded the page both ways. For example, 800×600
      // on a 640×480 page clears it, but 800×400 does not.
      if (picture->width > pageWidth && picture->height > pageHeight) page.tileBackground = 0;
      picture = std::move(cut);
    }
  }
  page.backgroundImage = BlockOf(std::move(*picture));
  // The cached rendering is dropped so the next draw uses the new picture.
  page.cachedBackground.reset();
  page.backgroundImageOn = 1;
  return std::nullopt;
}

std::optional<std::string> LoadBackdropPicture(DocumentSettings& settings, std::string_view nameAsWritten,
                                               const std::filesystem::path& file) {
  if (nameAsWritten.empty()) {
    settings.backdropImage.reset();
    settings.backdropHasImage = 0;
    return std::nullopt;
  }
  std::optional<PixelBuffer> picture = LoadByExtension(nameAsWritten, file);
  // Unlike the page, a failed load leaves the previous backdrop and its flag untouched.
  if (!picture) return std::string(kImageLoadError);
  settings.backdropImageWidth = picture->width;
  settings.backdropImageHeight = picture->height;
  settings.backdropImage = BlockOf(std::move(*picture));
  settings.backdropHasImage = 1;
  return std::nullopt;
}

void SetPageDisplay(Page& page, std::string_view value) {
  // Both tests run; a value matching neither leaves the flag as it was.
  if (AnsiEqualsIgnoreCase(value, "TILE")) page.tileBackground = 1;
  if (AnsiEqualsIgnoreCase(value, "NORMAL")) page.tileBackground = 0;
}

void SetBackdropDisplay(DocumentSettings& settings, std::string_view value) {
  if (AnsiEqualsIgnoreCase(value, "TILE")) settings.backdropDisplay = 1;
  if (AnsiEqualsIgnoreCase(value, "NORMAL")) settings.backdropDisplay = 0;
  if (AnsiEqualsIgnoreCase(value, "STRETCH")) settings.backdropDisplay = 2;
}

void SetFromMaster(Page& page, std::string_view value) {
  // The match is exact and case-sensitive, so "True" clears the flag, as does any other value.
  page.useMasterBackground = value == "true" || value == "TRUE" || value == "1";
}

}  // namespace ksx
