#pragma once
// The one-line font description scripts keep in CBK_Font and hand to the font keys:
// "face|STYLE|points|charset|EFFECT|".
#include <string>
#include <string_view>

#include "document/font_record.h"

namespace ksx {

// Applies each non-empty field of `description` to `font` as the matching font key
// would; empty fields and unknown words leave their part. True when the font changed.
bool ApplyFontDescription(FontRecord& font, std::string_view description);

// The description of `font`: "BOLD" only for weight 700 exactly, the size in whole
// points rounded from the height.
std::string FontDescription(const FontRecord& font);

}  // namespace ksx
