/*
 * Places and draws text the way GDI's TextOut and DrawText do, using a Font that supplies
 * advances, metrics, rotation and glyph coverage. TextOut positions one run by shifting its
 * reference point by the run's width and the font's ascent or height, turned by the font, then
 * fills the rendered coverage in one colour. DrawText strips '&' prefixes, cuts the text into line
 * spans and measures them. It then either returns the computed box or draws each line through
 * TextOut, underlining the marked characters. Layout widths are sums of per-byte advances, while
 * TextExtent asks the font to measure.
 */
#include "render/text_out.h"

#include <string>
#include <vector>

#include "base/numbers.h"

namespace ksx {
namespace {

// A text with DrawText's mnemonic prefixes taken out.
struct Prepared {
  std::string text;
  std::vector<size_t> marked;  // characters to underline
};

// For example, "&File && Exit" becomes "File & Exit" with position 0 marked. A lone '&' at the end
// is dropped.
Prepared StripPrefixes(std::string_view s, bool keep) {
  Prepared p;
  if (keep) {
    p.text = s;
    return p;
  }
  p.text.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      p.text += s[i];
    } else if (i + 1 < s.size()) {  // a lone "&" at the end shows nothing
      if (s[i + 1] != '&') p.marked.push_back(p.text.size());
      p.text += s[++i];
    }
  }
  return p;
}

struct Span {
  size_t begin, end;
};

// The sum of each byte's advance, with no pairing between characters.
int64_t Width(const Font& font, std::string_view s) {
  int64_t w = 0;
  for (char c : s) w += font.advance(uint8_t(c));
  return w;
}

// Lines of one paragraph broken before words that would pass `width`; the spaces at
// a break belong to neither line.
void WrapParagraph(const Font& font, std::string_view s, Span para, int64_t width, std::vector<Span>& lines) {
  // Each piece is the spaces before a word plus the word. A piece that would push x past width
  // ends the line, unless the line is still empty, so a long word overflows on its own line. With
  // width 50, pieces of 30 and 30 give two lines.
  size_t pos = para.begin;
  do {
    size_t end = pos;
    int64_t x = 0;
    for (size_t i = pos; i < para.end;) {
      size_t k = i;
      while (k < para.end && s[k] == ' ') ++k;
      while (k < para.end && s[k] != ' ') ++k;
      const int64_t w = Width(font, s.substr(i, k - i));
      if (end > pos && x + w > width) break;
      x += w;
      end = i = k;
    }
    lines.push_back({pos, end});
    pos = end;
    while (pos < para.end && s[pos] == ' ') ++pos;
  } while (pos < para.end);
}

std::vector<Span> Lines(const Font& font, std::string_view s, uint32_t format, int64_t width) {
  std::vector<Span> lines;
  if (format & kDtSingleLine) {
    // Single-line text is one span, with any carriage returns or line feeds left in it.
    lines.push_back({0, s.size()});
    return lines;
  }
  // A carriage return, a line feed or the pair ends a line; a break at the very end
  // starts no further line.
  size_t pos = 0;
  while (pos < s.size()) {
    size_t brk = s.find_first_of("\r\n", pos);
    if (brk == std::string_view::npos) brk = s.size();
    const Span para{pos, brk};
    if (format & kDtWordBreak)
      WrapParagraph(font, s, para, width, lines);
    else
      lines.push_back(para);
    pos = brk + 1;
    // "a\r\nb" gives "a" and "b"; "a\n\nb" gives "a", an empty line and "b"; "a\n" gives only "a".
    if (brk + 1 < s.size() && s[brk] == '\r' && s[brk + 1] == '\n') ++pos;
  }
  return lines;
}

}  // namespace

TextSize TextExtent(const Font& font, std::string_view text) { return font.measure(text); }

void TextOut(Canvas& canvas, const Font& font, Point at, std::string_view text, uint32_t align, ColorRef colour) {
  // An empty run draws nothing.
  if (text.empty()) return;
  const int64_t width = Width(font, text);
  // Masking with 6 yields 0, 2 or 6, and masking with 24 yields 0, 8 or 24. The comparisons test
  // equality, so right and centre stay distinct even though they share a bit.
  const uint32_t horizontal = align & kTaCenter;
  const uint32_t vertical = align & kTaBaseline;
  const int64_t along = horizontal == kTaCenter ? width / 2 : horizontal == kTaRight ? width : 0;
  const int64_t down = vertical == kTaBaseline ? font.ascent() : vertical == kTaBottom ? font.height() : 0;
  // A centred run of width 80 shifts back by 40 along its direction, turned by the font before it
  // is subtracted from the point.
  const Point shift = font.rotate(along, down);
  const int64_t left = int64_t(at.x) - shift.x;
  const int64_t top = int64_t(at.y) - shift.y;
  if (!font.rotated()) {
    // Skip the glyphs of a run that lies wholly outside what may be drawn; the margin
    // covers overhangs past the cell.
    const int64_t margin = font.height();
    const Rect box{SaturateTo<int32_t>(left - margin), SaturateTo<int32_t>(top - margin),
                   SaturateTo<int32_t>(left + width + margin), SaturateTo<int32_t>(top + font.height() + margin)};
    if (!canvas.isVisible(box)) return;
  }
  const TextMask mask = font.render(text);
  // A mask without coverage has nothing to paint.
  if (mask.coverage.empty()) return;
  canvas.fillCoverage({SaturateTo<int32_t>(left + mask.origin.x), SaturateTo<int32_t>(top + mask.origin.y)},
                      mask.width, mask.height, mask.coverage, colour);
}

Rect DrawText(Canvas& canvas, const Font& font, const Rect& rect, std::string_view text, uint32_t format,
              ColorRef colour) {
  const int32_t lineHeight = font.height();
  if (text.empty()) {
    // Empty text gives a zero-size box at the top-left. With kDtCalcRect, a single-line text is
    // one line high.
    if (!(format & kDtCalcRect)) return {rect.left, rect.top, rect.left, rect.top};
    return {rect.left, rect.top, rect.left, (format & kDtSingleLine) ? rect.top + lineHeight : rect.top};
  }
  const Prepared prepared = StripPrefixes(text, format & kDtNoPrefix);
  const std::string_view s = prepared.text;
  // Word breaks use the rectangle's width.
  const std::vector<Span> lines = Lines(font, s, format, rect.width());

  int64_t widest = 0;
  for (const Span& l : lines) widest = std::max(widest, Width(font, s.substr(l.begin, l.end - l.begin)));
  // The height is the number of lines times the font height: 3 lines of 16 give a bottom at top +
  // 48.
  const int64_t total = int64_t(lines.size()) * lineHeight;
  if (format & kDtCalcRect)
    return {rect.left, rect.top, SaturateTo<int32_t>(rect.left + widest), SaturateTo<int32_t>(rect.top + total)};

  int64_t y = rect.top;
  if (format & kDtSingleLine) {
    if (format & kDtVCenter)
      y = rect.top + (rect.height() - lineHeight) / 2;
    else if (format & kDtBottom)
      y = rect.bottom - int64_t(lineHeight);
  }

  const Canvas::State saved = canvas.save();
  // The clip is narrowed to the rectangle for the drawing only; the restore below undoes it.
  if (!(format & kDtNoClip)) canvas.intersectClip(rect);
  Rect occupied;
  size_t mark = 0;
  for (const Span& l : lines) {
    const std::string_view line = s.substr(l.begin, l.end - l.begin);
    const int64_t w = Width(font, line);
    int64_t x = rect.left;
    // Alignment is per line, so a line wider than the rectangle starts left of it when centred or
    // right-aligned.
    if (format & kDtCenter)
      x = rect.left + (rect.width() - w) / 2;
    else if (format & kDtRight)
      x = rect.right - w;
    const Point at{SaturateTo<int32_t>(x), SaturateTo<int32_t>(y)};
    TextOut(canvas, font, at, line, kTaLeft | kTaTop, colour);
    // The marks are ascending because they were built in text order, so one cursor walks them
    // across the lines. Marks that fall in the spaces dropped at a break are passed over, and
    // rotated fonts get no underlines.
    for (; mark < prepared.marked.size() && prepared.marked[mark] < l.end; ++mark) {
      const size_t m = prepared.marked[mark];
      if (m < l.begin || font.rotated()) continue;
      const int64_t x0 = x + Width(font, s.substr(l.begin, m - l.begin));
      const int64_t top = y + font.underlineTop();
      canvas.fillRect({SaturateTo<int32_t>(x0), SaturateTo<int32_t>(top),
                       SaturateTo<int32_t>(x0 + font.advance(uint8_t(s[m]))),
                       SaturateTo<int32_t>(top + font.underlineThickness())},
                      colour);
    }
    // The returned box is the union of every drawn line's box.
    occupied = occupied.unite({at.x, at.y, SaturateTo<int32_t>(x + w), SaturateTo<int32_t>(y + lineHeight)});
    y += lineHeight;
  }
  canvas.restore(saved);
  return occupied;
}

}  // namespace ksx
