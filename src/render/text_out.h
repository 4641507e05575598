#pragma once
// Text on the canvas the way GDI's TextOut and DrawText place it: Windows-1252 bytes,
// a transparent background, a reference point or a rectangle.
#include <cstdint>
#include <string_view>

#include "base/geometry.h"
#include "render/canvas.h"
#include "render/fonts/font.h"

namespace ksx {

// TextOut's reference point, with the Windows values.
enum TextAlign : uint32_t {
  kTaLeft = 0,
  kTaRight = 2,
  kTaCenter = 6,
  kTaTop = 0,
  kTaBottom = 8,
  kTaBaseline = 24,
};

// DrawText's format flags, with the Windows values.
enum DrawTextFormat : uint32_t {
  kDtLeft = 0,
  kDtCenter = 1,
  kDtRight = 2,
  kDtVCenter = 4,  // single lines only
  kDtBottom = 8,   // single lines only
  kDtWordBreak = 0x10,
  kDtSingleLine = 0x20,
  kDtNoClip = 0x100,
  kDtCalcRect = 0x400,
  kDtNoPrefix = 0x800,  // without it "&x" underlines x and "&&" shows one "&"
};

// One run of text whose cell is placed by `align` against `at`, along the font's
// escapement. Underline and strike-out come with the font.
void TextOut(Canvas& canvas, const Font& font, Point at, std::string_view text, uint32_t align, ColorRef colour);

// Text laid out in `rect`: lines end at line feeds (unless single-line) and, with word
// breaks, before a word that would pass the right edge; a word longer than a line
// overflows. Clipped to `rect` unless kDtNoClip. Returns the box the lines take; with
// kDtCalcRect draws nothing and returns `rect` with its right and bottom moved to the
// widest line and the last line, as Windows does.
Rect DrawText(Canvas& canvas, const Font& font, const Rect& rect, std::string_view text, uint32_t format,
              ColorRef colour);

// GetTextExtentPoint32: the advances' sum and the cell height.
TextSize TextExtent(const Font& font, std::string_view text);

}  // namespace ksx
