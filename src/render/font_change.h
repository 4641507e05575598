#pragma once
// Font changes made by scripts: the font keys rewrite an object's font record, and the
// object then follows its new font.
#include <string_view>

#include "render/draw_context.h"

namespace ksx {

enum class FontKey { Name, Style, Size, Script, Effect };

// The screen's logical pixels per inch, which turn point sizes into heights.
inline constexpr int32_t kScreenPixelsPerInch = 96;

// Rewrites the part of the record the key names from its value ("BOLDITALIC", "10.5",
// "STRIKEUNDER", ...); an empty or unknown value leaves it. True when the record changed.
bool ChangeFont(FontRecord& font, FontKey key, std::string_view value);

// A `Text` or `EditBox` takes the rectangle its text needs, found by drawing it where
// nobody sees it; other kinds are left alone.
void MeasureByDrawing(PageObject& object, FontCache& fonts, int32_t clientWidth);

// What follows a font change: a text button takes its own font from now on, a paragraph
// wraps again, a text or edit box is measured again. Returns the area to repaint: the
// rectangle before and after. `clientWidth` is the width the object is measured in.
Rect FollowFontChange(PageObject& object, FontCache& fonts, int32_t clientWidth);

}  // namespace ksx
