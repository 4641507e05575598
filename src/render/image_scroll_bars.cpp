/*
 * Builds a strip of five 16-pixel cells once (four raised arrow buttons and a dithered track),
 * crops it into cells that are cached, and draws image-view scroll bars from them.
 * ImageScrollBarsOf decides which bars show. DrawImageScrollBars places each bar one cell thick
 * outside the view. DrawBar stretches the arrow cells over the bar's two ends and tiles the track
 * between them.
 */
#include "render/image_scroll_bars.h"

#include <algorithm>
#include <array>

#include "base/numbers.h"
#include "codecs/pixel_ops.h"
#include "document/object_fields/image_fields.h"
#include "render/image_transform.h"

namespace ksx {
namespace {

constexpr int32_t s = kScrollBarSide;
constexpr int kCells = 5;

void Put(PixelBuffer& p, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* q = p.row(y) + size_t(x) * 3;
  q[0] = r;
  q[1] = g;
  q[2] = b;
}

void Grey(PixelBuffer& p, int32_t x, int32_t y, uint8_t v) { Put(p, x, y, v, v, v); }

// A raised grey button with a black arrow of four rows, widths 1, 3, 5 and 7, its tip
// towards `cell`'s direction.
void ArrowCell(PixelBuffer& strip, ScrollBarCell cell) {
  // The cell's x offset follows its enum position: UpArrow, at position 2, starts at x 32.
  const int32_t x0 = int32_t(cell) * s;
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = 0; x < s; ++x) {
      uint8_t v = 192;
      // The right and bottom edges are tested first, so the top-right and bottom-left corners take
      // the dark shade.
      if (x == s - 1 || y == s - 1) v = 64;
      else if (x == s - 2 || y == s - 2) v = 128;
      else if (x == 0 || y == 0) v = 224;
      else if (x == 1 || y == 1) v = 255;
      Grey(strip, x0 + x, y, v);
    }
  // mid is 7. For UpArrow, row k lies at y 6 + k and spans x 7 - k to 7 + k, so the tip is at (7,
  // 6) and the 7-pixel base is at y 9.
  constexpr int32_t mid = s / 2 - 1;
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t d = -k; d <= k; ++d) {
      int32_t x = 0, y = 0;
      switch (cell) {
        case ScrollBarCell::UpArrow: x = mid + d, y = mid - 1 + k; break;
        case ScrollBarCell::DownArrow: x = mid + d, y = mid + 2 - k; break;
        case ScrollBarCell::LeftArrow: x = mid - 1 + k, y = mid + d; break;
        // This branch draws RightArrow, the one arrow not named above.
        default: x = mid + 2 - k, y = mid + d; break;
      }
      Grey(strip, x0 + x, y, 0);
    }
}

PixelBuffer MakeStrip() {
  // A strip 80 × 16, with the cells in enum order.
  PixelBuffer strip = *PixelBuffer::Make(int64_t(s) * kCells, s);
  for (ScrollBarCell c : {ScrollBarCell::LeftArrow, ScrollBarCell::RightArrow, ScrollBarCell::UpArrow,
                          ScrollBarCell::DownArrow})
    ArrowCell(strip, c);
  // The track: the classic dither of white and button grey.
  const int32_t x0 = int32_t(ScrollBarCell::Track) * s;
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = 0; x < s; ++x) Grey(strip, x0 + x, y, (x + y) % 2 ? 192 : 255);
  return strip;
}

const PixelBuffer& Cell(ScrollBarCell c) {
  static const std::array<PixelBuffer, kCells> cells = [] {
    std::array<PixelBuffer, kCells> out;
    // Each cell is cropped once, on first use, from the shared strip.
    for (int i = 0; i < kCells; ++i) out[size_t(i)] = *CropPixels(ScrollBarStrip(), i * s, 0, (i + 1) * s, s);
    return out;
  }();
  return cells[size_t(c)];
}

// One bar along `bar`: an end cap at each end, half of min(2s, length) long, and track
// cells repeated every s pixels between them.
void DrawBar(Canvas& canvas, const Rect& bar, bool horizontal) {
  const int64_t length = horizontal ? bar.width() : bar.height();
  // Each cap is half the bar, up to one cell side. A 20-pixel bar gets two 10-pixel caps and no
  // track; a 100-pixel bar gets 16-pixel caps and a 68-pixel track.
  const int32_t cap = int32_t(std::min<int64_t>(2 * s, length) / 2);
  // A bar 0 or 1 pixel long has no room for caps and is not drawn.
  if (cap <= 0) return;
  const auto first = horizontal ? ScrollBarCell::LeftArrow : ScrollBarCell::UpArrow;
  const auto last = horizontal ? ScrollBarCell::RightArrow : ScrollBarCell::DownArrow;
  const Rect start = horizontal ? Rect{bar.left, bar.top, bar.left + cap, bar.bottom}
                                : Rect{bar.left, bar.top, bar.right, bar.top + cap};
  const Rect end = horizontal ? Rect{bar.right - cap, bar.top, bar.right, bar.bottom}
                              : Rect{bar.left, bar.bottom - cap, bar.right, bar.bottom};
  canvas.stretchPixels(Cell(first), start);
  canvas.stretchPixels(Cell(last), end);
  const Rect track = horizontal ? Rect{start.right, bar.top, end.left, bar.bottom}
                                : Rect{bar.left, start.bottom, bar.right, end.top};
  if (track.isEmpty()) return;
  const Canvas::State saved = canvas.save();
  canvas.intersectClip(track);
  const Rect visible = track.intersect(canvas.clipBox());
  if (!visible.isEmpty()) {
    const int64_t from = horizontal ? track.left : track.top;
    const int64_t lo = horizontal ? visible.left : visible.top;
    const int64_t hi = horizontal ? visible.right : visible.bottom;
    // Tiling starts at the last cell boundary at or before the visible start, measured from the
    // track's start, so the dither stays in place however the clip cuts it. With from 16 and lo
    // 50, the first cell is at 48. Cells keep their size, and the clip cuts the last one.
    for (int64_t p = from + (lo - from) / s * s; p < hi; p += s) {
      const Point at = horizontal ? Point{int32_t(p), bar.top} : Point{bar.left, int32_t(p)};
      canvas.drawPixels(Cell(ScrollBarCell::Track), at);
    }
  }
  canvas.restore(saved);
}

}  // namespace

const PixelBuffer& ScrollBarStrip() {
  // The strip is built on the first call only.
  static const PixelBuffer strip = MakeStrip();
  return strip;
}

ImageScrollBars ImageScrollBarsOf(const PageObject& o) {
  // Only Image objects drawn directly can show bars.
  if (o.kind != ObjectKind::Image || o.isReference || o.run.drawnByReference) return {};
  const ImageFields image{o};
  if (!image.viewMode() || image.centred() != 0 || image.scrollBars() == 0) return {};
  const PixelBuffer* p = ImageSourcePicture(o);
  if (!p) return {};
  // A width mismatch gives the bar below the view; a height mismatch gives the bar to its right.
  return {p->width != o.rect.width(), p->height != o.rect.height()};
}

void DrawImageScrollBars(Canvas& canvas, ImageScrollBars bars, const Rect& view) {
  // The bars do not cover the corner square beyond the view's bottom-right.
  if (bars.horizontal)
    DrawBar(canvas, {view.left, view.bottom, view.right, SaturateTo<int32_t>(int64_t(view.bottom) + s)}, true);
  if (bars.vertical)
    DrawBar(canvas, {view.right, view.top, SaturateTo<int32_t>(int64_t(view.right) + s), view.bottom}, false);
}

}  // namespace ksx
