// The list box's look: the classic report view without a header, full-row selection,
// the focus rectangle, a scroll bar and the object's frame.
#include <algorithm>
#include <string>

#include "controls/list_box_view.h"
#include "render/text_out.h"

namespace ksx::controls {
namespace {

constexpr std::string_view kEllipsis = "...";
constexpr ColorRef kScrollTrack = 0xE0E0E0;

// The part of `text` that fits `width`, with "..." when it was cut: the advances are
// summed only as far as the width reaches, so a row of 10,000 characters costs what
// it shows.
std::string_view Fit(const Font& font, std::string_view text, int32_t width, std::string& buffer) {
  // Sums advances only until the width is passed. n reaching the end means the whole text fits,
  // and the original view is returned without copying.
  int64_t used = 0;
  size_t n = 0;
  for (; n < text.size(); ++n) {
    used += font.advance(uint8_t(text[n]));
    if (used > width) break;
  }
  if (n == text.size()) return text;
  // Otherwise the text is cut to leave room for "...". Example: width 50, 7 px characters and a 9
  // px ellipsis give room 41, so 5 characters plus "..." are shown. The result then points into
  // buffer and stays valid only until buffer is reused.
  const int64_t room = int64_t(width) - font.measure(kEllipsis).width;
  if (room < 0) return {};  // a collapsed column shows nothing, not even "..."
  used = 0;
  size_t keep = 0;
  for (; keep < text.size(); ++keep) {
    used += font.advance(uint8_t(text[keep]));
    if (used > room) break;
  }
  buffer.assign(text.substr(0, keep));
  buffer += kEllipsis;
  return buffer;
}

// Draws a one-pixel bevel on r's edges, then shrinks r by one on each side so the next Edge nests
// inside. An empty r is left as it is.
void Edge(Canvas& canvas, Rect& r, ColorRef topLeft, ColorRef bottomRight) {
  if (r.isEmpty()) return;
  canvas.fillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
  canvas.fillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
  canvas.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  canvas.fillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

}  // namespace

// Shifts the origin so the view's (0, 0) lands at `at`, and limits drawing to the view, then to
// the client area after the frame. All canvas state is restored at the end, and the view is marked
// clean.
void ListBoxView::paint(Canvas& canvas, Point at) {
  const Canvas::State saved = canvas.save();
  canvas.setWindowOrigin({saved.origin.x - at.x, saved.origin.y - at.y});
  // The clip is kept in logical coordinates: it moves with the origin.
  if (saved.clip) canvas.setClip(saved.clip->offset(-at.x, -at.y));
  canvas.intersectClip(Rect{0, 0, width_, height_});
  paintFrame(canvas);
  const Rect client = clientRect();
  canvas.intersectClip(client);
  canvas.fillRect(client, settings_.background);
  paintRows(canvas, client);
  if (scrollBarShown()) paintScrollBar(canvas);
  canvas.restore(saved);
  dirty_ = false;
}

// Draws from top_ through one row past the rows that fit, to cover a partly shown last row. For
// example, a 100 px client with 16 px rows draws up to 7 rows.
void ListBoxView::paintRows(Canvas& canvas, const Rect& client) {
  const ListBoxColumns c = columns();
  const int32_t textTop = (rowHeight_ - font_.height()) / 2;
  const size_t end = std::min(rows_.size(), top_ + size_t(client.height() / rowHeight_) + 1);
  std::string number, cut;
  for (size_t i = top_; i < end; ++i) {
    const ListBoxRow& row = rows_[i];
    const Rect r = rowRect(i);
    ColorRef ink = settings_.text;
    if (row.selected) {
      // Without focus, selection shows on button face in normal ink.
      canvas.fillRect(r, focused_ ? kHighlight : kButtonFace);
      if (focused_) ink = kHighlightText;
    }
    const int32_t y = r.top + textTop;
    // Row numbers are shown from 1.
    number = std::to_string(i + 1);
    number += '.';
    TextOut(canvas, font_, {r.left + kNumberLeftMargin, y},
            Fit(font_, number, c.number - kNumberLeftMargin - kCellMargin, cut), kTaLeft | kTaTop, ink);
    const int32_t textLeft = r.left + c.number;
    TextOut(canvas, font_, {textLeft + kCellMargin, y}, Fit(font_, row.text, c.text - 2 * kCellMargin, cut),
            kTaLeft | kTaTop, ink);
    // The time is right-aligned to its column's right edge, less the margin.
    TextOut(canvas, font_, {textLeft + c.text + c.time - kCellMargin, y},
            Fit(font_, rows_.time(i), c.time - 2 * kCellMargin, cut), kTaRight | kTaTop, ink);
    if (focused_ && int32_t(i) == focus_) canvas.drawFocusRect(r);
  }
}

// Draws the track, then the two arrow buttons, then the thumb as a push button.
void ListBoxView::paintScrollBar(Canvas& canvas) {
  const Rect bar = scrollBarRect();
  const int32_t side = kListScrollBarWidth;
  canvas.fillRect(bar, kScrollTrack);
  canvas.drawFrameControl({bar.left, bar.top, bar.right, bar.top + side}, FrameControl::ScrollUp, {});
  canvas.drawFrameControl({bar.left, bar.bottom - side, bar.right, bar.bottom}, FrameControl::ScrollDown, {});
  const Thumb t = thumb();
  if (t.height > 0) canvas.drawFrameControl({bar.left, t.top, bar.right, t.top + t.height}, FrameControl::PushButton, {});
}

// Frames nest from the outside in: the modal frame takes three pixels, border and static edge one
// each, and the client edge two.
void ListBoxView::paintFrame(Canvas& canvas) {
  Rect r{0, 0, width_, height_};
  if (settings_.modalFrame) {
    Edge(canvas, r, kButtonLight, kButtonDarkShadow);
    Edge(canvas, r, kButtonHighlight, kButtonShadow);
    Edge(canvas, r, kButtonFace, kButtonFace);
  }
  if (settings_.border) Edge(canvas, r, 0x000000, 0x000000);
  if (settings_.staticEdge) Edge(canvas, r, kButtonShadow, kButtonHighlight);
  if (settings_.clientEdge) {
    Edge(canvas, r, kButtonShadow, kButtonHighlight);
    Edge(canvas, r, kButtonDarkShadow, kButtonLight);
  }
}

}  // namespace ksx::controls
