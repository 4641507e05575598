#pragma once
// Changing the backgrounds of pages and of the backdrop at run time: the model side
// of the script settings "IMAGE", "COLOR", "DISPLAY" and "FROMMASTER".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace ksx {

// The message shown when a background picture cannot be loaded.
inline constexpr std::string_view kImageLoadError = "Image Load Error";

// Loads `file` (".JPG" / ".BMP" in any letter case; an empty `nameAsWritten` only
// switches the picture off) as the page's background, cut to the page when larger.
// The error message when nothing loads.
std::optional<std::string> LoadPageBackground(Page& page, std::string_view nameAsWritten,
                                              const std::filesystem::path& file, int32_t pageWidth,
                                              int32_t pageHeight);
// The same for the backdrop window's picture; an empty name removes it.
std::optional<std::string> LoadBackdropPicture(DocumentSettings& settings, std::string_view nameAsWritten,
                                               const std::filesystem::path& file);

// "TILE" / "NORMAL" (any letter case) set the page's tile flag; anything else changes
// nothing. For the backdrop "STRETCH" applies too.
void SetPageDisplay(Page& page, std::string_view value);
void SetBackdropDisplay(DocumentSettings& settings, std::string_view value);

// The flag is set by exactly "true", "TRUE" or "1".
void SetFromMaster(Page& page, std::string_view value);

}  // namespace ksx
