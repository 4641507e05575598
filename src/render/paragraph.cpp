/*
 * Wraps an object's caption into lines that fit its text area, draws the lines that fit with the
 * chosen alignment and, when not all fit, a scroll bar in a strip to their right. The press, drag,
 * repeat and release functions scroll through the same layout. The layout lives on the object's
 * run state: it is rebuilt when the caption changes, and its lines are cleared when the area's
 * size changes, so the next draw wraps again. DrawParagraph stores the visible line count, the
 * thumb rectangle and whether the bar shows, and the mouse handlers read them, so they rely on an
 * earlier draw. Pressed flags set by PressParagraph last until ReleaseParagraph and are drawn as
 * held parts of the bar.
 */
#include "render/paragraph.h"

#include <algorithm>
#include <memory>

#include "base/numbers.h"
#include "document/object_fields/text_fields.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {
namespace {

constexpr ColorRef kBarColour = Rgb(224, 224, 224);
constexpr ColorRef kPageHeldColour = Rgb(198, 198, 198);
constexpr int32_t kLineStart = 2;  // left margin of every line

// The text area is the visual rectangle less the bar strip. The subtraction is done in 64 bits and
// saturated, so a right edge near the lower limit does not wrap round.
Rect TextArea(const PageObject& o) {
  Rect r = VisualRect(o);
  r.right = SaturateTo<int32_t>(int64_t(r.right) - kParagraphBarWidth);
  return r;
}

// Layout sizes are 16-bit, so a negative extent becomes 0 and anything above 65535 becomes 65535.
uint16_t Dimension(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, UINT16_MAX)); }

// A new layout has words but no lines, so the next DrawParagraph wraps it. An unchanged caption
// keeps the lines, the scroll position and the pressed flags.
ParagraphLayout& LayoutOf(PageObject& o) {
  if (!o.run.paragraph || o.run.paragraph->text != o.caption) {
    o.run.paragraph = std::make_unique<ParagraphLayout>();
    o.run.paragraph->text = o.caption;
    o.run.paragraph->words = ParagraphWords(o.caption);
  }
  return *o.run.paragraph;
}

int32_t Width(const Font& font, std::string_view s) { return TextExtent(font, s).width; }

// Stores a finished line, breaking one wider than the area between characters (at
// least one character a line, so an area narrower than a letter still ends).
void CloseLine(ParagraphLayout& layout, const Font& font, std::string line) {
  // A line opened by a word that began with a line feed carries that feed first; only this one
  // leading character is removed before measuring.
  if (!line.empty() && line.front() == '\n') line.erase(0, 1);
  if (Width(font, line) <= layout.width) {
    layout.lines.push_back(std::move(line));
    return;
  }
  // One pass over the characters, since the advances add up to the measured width.
  size_t start = 0;
  int64_t width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const int32_t advance = font.advance(uint8_t(line[i]));
    // The `i > start` test keeps at least one character in each piece. With an area 10 wide and
    // three characters of advance 6, each character becomes its own line.
    if (i > start && width + advance > layout.width) {
      layout.lines.push_back(line.substr(start, i - start));
      start = i;
      width = 0;
    }
    width += advance;
  }
  layout.lines.push_back(line.substr(start));
}

// Greedy wrapping: x starts at the left margin, and a word goes on a new line when it holds a line
// feed or when its width (which includes its trailing space) would pass the area width. With width
// 100 and words 40, 40 and 30 wide, x reaches 42 and 82, and the third word starts a new line
// because 112 > 100.
void Wrap(ParagraphLayout& layout, const Font& font) {
  std::string line;
  int64_t x = kLineStart;
  for (const std::string& word : layout.words) {
    const int32_t d = Width(font, word);
    if (word.find('\n') != std::string::npos || layout.width < d + x) {
      CloseLine(layout, font, std::move(line));
      line.clear();
      x = kLineStart;
    }
    line += word;
    x += d;
  }
  if (!line.empty()) CloseLine(layout, font, std::move(line));
  layout.lineCount = int32_t(std::min<size_t>(layout.lines.size(), INT32_MAX));
}

// This is the largest first line that still fills the visible lines, or 0 when all lines fit. For
// example, 10 lines with 4 visible give 6.
int32_t MaxFirstLine(const ParagraphLayout& l) { return std::max(0, l.lineCount - l.visibleLines); }

void ClampFirstLine(ParagraphLayout& l) { l.firstLine = std::clamp(l.firstLine, 0, MaxFirstLine(l)); }

void DrawScrollBar(Canvas& canvas, const PageObject& o, ParagraphLayout& l, const Rect& area) {
  const ParagraphFields paragraph{o};
  const bool flat = paragraph.flatScrollBar() == 1;
  const Rect bar{area.right, area.top, SaturateTo<int32_t>(int64_t(area.right) + kParagraphBarWidth), area.bottom};
  canvas.fillRect(bar, kBarColour);
  const Rect up{bar.left, bar.top, bar.right, SaturateTo<int32_t>(int64_t(bar.top) + kParagraphBarWidth)};
  const Rect down{bar.left, SaturateTo<int32_t>(int64_t(bar.bottom) - kParagraphBarWidth), bar.right, bar.bottom};
  canvas.drawFrameControl(up, FrameControl::ScrollUp, {l.upPressed, l.upPressed || flat, false});
  canvas.drawFrameControl(down, FrameControl::ScrollDown, {l.downPressed, l.downPressed || flat, false});
  // Each line gets `step` pixels of the track between the arrows, and the thumb covers the visible
  // lines but is never shorter than 6. With a height of 100 the track is 70; with 10 lines the
  // step is 7; 4 visible lines make the thumb 28 long. The thumb's top is kept at most 42 pixels
  // down the track.
  const int64_t track = int64_t(l.height) - 2 * kParagraphBarWidth;
  const int64_t step = l.lineCount > 0 ? track / l.lineCount : 0;
  const int64_t length = std::max<int64_t>(6, step * l.visibleLines);
  const int64_t trackTop = int64_t(bar.top) + kParagraphBarWidth;
  int64_t top = trackTop + step * l.firstLine;
  top = std::max(trackTop, std::min(top, trackTop + track - length));
  // The thumb is stored in page coordinates, and PressParagraph tests presses against it.
  l.thumb = {bar.left, SaturateTo<int32_t>(top), bar.right, SaturateTo<int32_t>(top + length)};
  // While a page press is held, the space between that arrow and the thumb is shaded darker.
  if (l.pageUpPressed) canvas.fillRect({bar.left, up.bottom, bar.right, l.thumb.top}, kPageHeldColour);
  if (l.pageDownPressed) canvas.fillRect({bar.left, l.thumb.bottom, bar.right, down.top}, kPageHeldColour);
  canvas.drawFrameControl(l.thumb, FrameControl::PushButton, {false, flat, flat && l.thumbDragged});
  l.scrollBarShown = true;
}

}  // namespace

// A tab or carriage return becomes a space only when the text does not already end in one. After
// it, and after a line feed, spaces are skipped until another character comes, so "a\t  b" gives
// "a b". Line feeds stay inside words.
std::vector<std::string> ParagraphWords(std::string_view caption) {
  std::string text;
  text.reserve(caption.size());
  bool dropSpaces = false;  // after a line feed or a converted tab / carriage return
  for (const char c : caption) {
    if (c == '\t' || c == '\r') {
      if (!dropSpaces && (text.empty() || text.back() != ' ')) text += ' ';
      dropSpaces = true;
    } else if (c == ' ') {
      if (!dropSpaces && (text.empty() || text.back() != ' ')) text += ' ';
    } else {
      text += c;
      dropSpaces = c == '\n';
    }
  }
  std::vector<std::string> words;
  size_t start = 0;
  // Each word keeps its trailing space, so joining the words gives the cleaned text back.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      words.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) words.push_back(text.substr(start));
  return words;
}

void DrawParagraph(DrawContext& context, PageObject& object) {
  const ParagraphFields paragraph{object};
  Canvas& canvas = context.canvas;
  const Font& font = context.fonts.get(object.font);
  const Rect area = TextArea(object);
  ParagraphLayout& l = LayoutOf(object);
  const int32_t alignment = paragraph.alignment();
  const ColorRef colour = paragraph.textColour();
  // Alignment 1 centres the lines, 2 puts them on the right, and any other value is stored as 0
  // (left).
  l.alignment = alignment >= 1 && alignment <= 3 ? alignment : 0;
  l.origin = {area.left, area.top};
  const uint16_t width = Dimension(area.width()), height = Dimension(area.height());
  // A size change drops the wrapped lines, so they are wrapped again below for the new width.
  if (width != l.width || height != l.height) l.lines.clear();
  l.width = width;
  l.height = height;
  // The line height is at least 1, so the division below is defined.
  const int32_t lineHeight = std::max(1, TextExtent(font, "Wy").height);
  const int32_t visible = l.height / lineHeight;
  if (l.lines.empty()) Wrap(l, font);
  // This uses the visible line count from the previous draw, because the count is only updated
  // after the lines are drawn.
  ClampFirstLine(l);

  const Canvas::State saved = canvas.save();
  // A line is drawn only if its bottom lies within the height, so a partly visible last line is
  // left out.
  for (int64_t k = l.firstLine; k < l.lineCount && (k - l.firstLine + 1) * lineHeight <= l.height; ++k) {
    const std::string& line = l.lines[size_t(k)];
    const int32_t lw = Width(font, line);
    const int64_t x = l.alignment == 1   ? (int64_t(l.width) - lw) / 2 + area.left + kLineStart
                      : l.alignment == 2 ? int64_t(l.width) + area.left - lw - kLineStart
                                         : int64_t(area.left) + kLineStart;
    const int64_t y = area.top + (k - l.firstLine) * lineHeight;
    TextOut(canvas, font, {SaturateTo<int32_t>(x), SaturateTo<int32_t>(y)}, line, kTaLeft | kTaTop, colour);
  }
  l.visibleLines = visible;
  l.scrollBarShown = false;
  if (visible < l.lineCount) DrawScrollBar(canvas, object, l, area);
  canvas.restore(saved);
}

// x is measured from the object's left edge. Since the layout width excludes the bar, x ≤ width is
// a press on the text, and that press drags like the thumb.
ParagraphPress PressParagraph(PageObject& object, Point at) {
  ParagraphLayout& l = LayoutOf(object);
  const Rect r = VisualRect(object);
  const int64_t x = int64_t(at.x) - r.left, y = int64_t(at.y) - r.top;
  if (x <= l.width) {
    l.thumbDragged = true;
    return ParagraphPress::Text;
  }
  if (y < kParagraphBarWidth) {
    l.upPressed = true;
    l.firstLine = std::max(0, l.firstLine - 1);
    return ParagraphPress::Arrow;
  }
  // The top and bottom kParagraphBarWidth pixels of the bar are the arrows, and each press on one
  // moves the view by one line, kept within bounds.
  if (y > int64_t(l.height) - kParagraphBarWidth) {
    l.downPressed = true;
    l.firstLine = std::min(MaxFirstLine(l), l.firstLine + 1);
    return ParagraphPress::Arrow;
  }
  const int64_t thumbTop = int64_t(l.thumb.top) - r.top, thumbBottom = int64_t(l.thumb.bottom) - r.top;
  if (y >= thumbTop && y < thumbBottom) {
    l.thumbDragged = true;
    return ParagraphPress::Thumb;
  }
  // A press above or below the thumb pages by the visible line count. With 20 lines, 7 visible and
  // the first line at 10, page down gives min(17, 13) = 13.
  if (y < thumbTop) {
    l.pageUpPressed = true;
    l.firstLine = std::max(0, l.firstLine - l.visibleLines);
  } else {
    l.pageDownPressed = true;
    l.firstLine = std::max(0, std::min(l.firstLine + l.visibleLines, l.lineCount - l.visibleLines));
  }
  return ParagraphPress::Page;
}

bool DragParagraph(PageObject& object, int32_t y) {
  ParagraphLayout& l = LayoutOf(object);
  if (l.lineCount <= 0) return false;
  const int64_t step = (int64_t(l.height) - 2 * kParagraphBarWidth) / l.lineCount;
  if (step <= 0) return false;  // no room to drag in
  const int64_t top = VisualRect(object).top;
  const int32_t first = int32_t(std::clamp<int64_t>((int64_t(y) - top - kParagraphBarWidth) / step, 0, INT32_MAX));
  if (first == l.firstLine) return false;
  l.firstLine = first;
  return true;
}

void ReleaseParagraph(PageObject& object) {
  if (!object.run.paragraph) return;
  ParagraphLayout& l = *object.run.paragraph;
  l.upPressed = l.downPressed = l.pageUpPressed = l.pageDownPressed = l.thumbDragged = false;
}

// This returns true whenever an arrow is held, even when the view is already at the end and the
// first line did not change.
bool RepeatParagraph(PageObject& object) {
  if (!object.run.paragraph) return false;
  ParagraphLayout& l = *object.run.paragraph;
  if (l.upPressed) l.firstLine = std::max(0, l.firstLine - 1);
  else if (l.downPressed) l.firstLine = std::min(MaxFirstLine(l), l.firstLine + 1);
  else return false;
  return true;
}

bool ParagraphPressed(const PageObject& object) {
  const ParagraphLayout* l = object.run.paragraph.get();
  return l && (l->upPressed || l->downPressed || l->pageUpPressed || l->pageDownPressed || l->thumbDragged);
}

// The next LayoutOf builds a fresh layout from the caption.
void DiscardParagraphLayout(PageObject& object) { object.run.paragraph.reset(); }

}  // namespace ksx
