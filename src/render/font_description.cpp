/*
 * Reads and writes a font record as one bar-separated text: name, style, size in points, character
 * set and effect, each field followed by a bar. Reading hands the fields to ChangeFont in that
 * order, so an empty or unknown field keeps its part of the record.
 */
#include "render/font_description.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "render/font_change.h"

namespace ksx {

bool ApplyFontDescription(FontRecord& font, std::string_view description) {
  constexpr std::array<FontKey, 5> kFields = {FontKey::Name, FontKey::Style, FontKey::Size, FontKey::Script,
                                              FontKey::Effect};
  bool changed = false;
  for (const FontKey key : kFields) {
    const size_t bar = description.find('|');
    changed |= ChangeFont(font, key, description.substr(0, bar));
    // With no bar left, the rest of the text was the last field and the keys after it are not
    // touched; a trailing bar gives an empty field, which ChangeFont ignores.
    if (bar == std::string_view::npos) break;
    description.remove_prefix(bar + 1);
  }
  return changed;
}

std::string FontDescription(const FontRecord& font) {
  // Only weight 700 counts as bold; any other weight is written as REGULAR or ITALIC.
  const bool bold = font.weight == 700;
  const char* style = bold ? (font.italic ? "BOLDITALIC" : "BOLD") : (font.italic ? "ITALIC" : "REGULAR");
  const char* effect = font.underline ? (font.strikeOut ? "STRIKEUNDER" : "UNDERLINE")
                                      : (font.strikeOut ? "STRIKEOUT" : "NONE");
  // Turns the height back into points: −13 gives 13 × 72 / 96 = 9.75, written as 10.
  const long points = std::lround(-double(font.height) * 72.0 / kScreenPixelsPerInch);
  return font.faceName + "|" + style + "|" + std::to_string(points) + "|" + std::to_string(int(font.charSet)) + "|" +
         effect + "|";
}

}  // namespace ksx
