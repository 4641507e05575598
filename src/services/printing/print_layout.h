#pragma once
// Where printed things go on the paper, in the printer's device pixels: page pictures
// scaled to a share of the paper width, and flowing text broken into lines and pages
// with page numbers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"

namespace ksx {

struct PaperPixels {
  int32_t width = 0;   // HORZRES
  int32_t height = 0;  // VERTRES
};

// The picture of a window of windowWidth × windowHeight printed at scalePercent of the
// paper width, at the top, centred. None when a size is zero (nothing can be placed).
std::optional<Rect> PlacePagePicture(int32_t scalePercent, PaperPixels paper, int32_t windowWidth, int32_t windowHeight);

struct TextMeasure {
  std::function<int32_t(uint8_t)> advance;  // one character's width
  int32_t averageWidth = 0;
  int32_t lineHeight = 0;  // character height + external leading
};

// A piece of a line between tabs, at its own x.
struct TextRun {
  int32_t x = 0;
  std::string text;
};

struct TextLine {
  int32_t y = 0;  // top of the line
  std::vector<TextRun> runs;
};

struct TextPage {
  std::vector<TextLine> lines;
  int32_t number = 1;
  Point numberAt;  // the top-centre of the page number
};

// The lines of one paragraph for a width: breaks after the last white space that
// fits, cuts a longer word, takes at least one character a line, skips white space at
// the start of a continuation line. Runs start at 0.
std::vector<std::vector<TextRun>> BreakParagraph(std::string_view paragraph, int32_t width, const TextMeasure& m);

// The whole text (paragraphs end at "\r", "\r\n") on pages with margins, at least one
// line a page.
std::vector<TextPage> LayoutText(std::string_view text, PaperPixels paper, const TextMeasure& m);

}  // namespace ksx
