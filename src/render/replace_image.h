#pragma once
// Replacing the picture of an `Image` (or giving a hot spot one) from a file at run time.
#include <filesystem>
#include <optional>
#include <string>

#include "document/page_object.h"

namespace ksx {

struct ReplaceImageResult {
  Rect invalidate;                   // the old and new bounding rectangles together
  std::optional<std::string> error;  // the message to show; the object is then unchanged
};

// `name` is the file name as the script gave it, macros expanded: it picks the decoder
// (".BMP" in any letter case reads a bitmap, anything else JPEG) and appears in the
// message. `file` is where it lies. An empty name takes the pictures away and leaves a
// hot spot.
ReplaceImageResult ReplaceImage(PageObject& object, const std::string& name,
                                const std::filesystem::path& file);

}  // namespace ksx
