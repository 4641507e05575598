/*
 * Draws a bitmap button in the shaped, framed or picture style chosen by its fields, each
 * following the run-time mouse state (normal, over, pressed). The framed style draws a push-button
 * frame around the normal picture. The picture style takes a per-state picture and offset from the
 * fields. The shaped style blends one quarter of a sheet onto the pixels already on the canvas
 * through a per-state mask.
 */
#include "render/bitmap_button_draw.h"

#include <optional>

#include "base/numbers.h"
#include "document/object_fields/bitmap_button_fields.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

enum MouseState { kNormal = 0, kOver = 1, kPressed = 2 };

Point Offset(Point p, int64_t dx, int64_t dy) {
  return {SaturateTo<int32_t>(p.x + dx), SaturateTo<int32_t>(p.y + dy)};
}

void DrawKeyed(Canvas& canvas, const PixelBuffer& picture, Point at, bool keyed, ColorRef key) {
  if (keyed) {
    canvas.drawPixelsKeyed(picture, at, key);
  } else {
    canvas.drawPixels(picture, at);
  }
}

void DrawFramed(Canvas& canvas, const PageObject& o, Point at, int32_t state) {
  const KeyedPicture normal = BitmapButtonFields{o}.look(kNormal).picture;
  const PixelBuffer* picture = ShownPicture(normal.picture);
  if (!picture) return;
  // The frame adds one edge on each side of the picture, summed in 64 bits and saturated.
  const Point end = Offset(at, int64_t(picture->width) + 2 * kEdgeWidth,
                           int64_t(picture->height) + 2 * kEdgeHeight);
  const Rect button{at.x, at.y, end.x, end.y};
  if (!canvas.isVisible(button)) return;
  const bool pressed = state == kPressed;
  canvas.drawFrameControl(button, FrameControl::PushButton, {pressed, false, false});
  // pressed counts as 1, so a pressed button's picture moves one pixel right and down.
  DrawKeyed(canvas, *picture, Offset(at, kEdgeWidth + pressed, kEdgeHeight + pressed), normal.keyed, normal.key);
  if (state == kOver || state == kPressed) canvas.drawFocusRect(button.inflate(-3));
}

void DrawPictureStyle(Canvas& canvas, const PageObject& o, Point at, int32_t state) {
  const auto look = BitmapButtonFields{o}.look(state);
  if (const PixelBuffer* p = ShownPicture(look.picture.picture))
    DrawKeyed(canvas, *p, Offset(at, look.dx, look.dy), look.picture.keyed, look.picture.key);
}

// Picture 1 is a sheet of four quarters: normal, over and pressed looks, and in the
// bottom-right quarter their coverage masks in the red, green and blue bytes.
void DrawShaped(Canvas& canvas, const PageObject& o, Point at, int32_t state) {
  const PixelBuffer* sheet = ShownPicture(BitmapButtonFields{o}.sheet());
  if (!sheet || sheet->width <= 1 || sheet->height <= 1) return;
  const Point end = Offset(at, sheet->width, sheet->height);
  if (!canvas.isVisible({at.x, at.y, end.x, end.y})) return;
  // n × m is one quarter; an odd width or height leaves the sheet's last column or row unused.
  const int32_t n = sheet->width / 2, m = sheet->height / 2;
  const Point quarterEnd = Offset(at, n, m);
  // The pixels under the button are read back so the blend mixes with what is already drawn; if
  // that read fails, nothing is drawn.
  auto background = canvas.readPixels({at.x, at.y, quarterEnd.x, quarterEnd.y});
  if (!background) return;
  // An unknown state draws the normal look. The look also picks which of each mask pixel's three
  // bytes is read.
  const int32_t look = state == kOver || state == kPressed ? state : kNormal;
  // E.g. a 64 × 40 sheet gives 32 × 20 quarters, and the pressed look reads rows 20–39 from column
  // 0.
  const int32_t lookX = look == kOver ? n : 0, lookY = look == kPressed ? m : 0;
  for (int32_t y = 0; y < m; ++y) {
    const uint8_t* picture = sheet->row(lookY + y) + size_t(lookX) * 3;
    const uint8_t* mask = sheet->row(m + y) + size_t(n) * 3 + look;
    uint8_t* dst = background->row(y);
    for (int32_t x = 0; x < n; ++x, picture += 3, mask += 3, dst += 3) {
      const int f = *mask;
      for (int c = 0; c < 3; ++c) {
        if (f == 255) {
          dst[c] = picture[c];
        } else if (f != 0) {
          // E.g. f = 128 with a picture byte of 200 over a background of 0 gives 25600 / 256 =
          // 100.
          dst[c] = uint8_t((picture[c] * f + dst[c] * (255 - f)) / 256);
        }
      }
    }
  }
  canvas.drawPixels(*background, at);
}

}  // namespace

void DrawBitmapButton(DrawContext& context, PageObject& o) {
  const Rect r = VisualRect(o);
  const Point at{r.left, r.top};
  const int32_t state = o.run.mouseState;
  const BitmapButtonFields button{o};
  if (button.shaped()) {
    DrawShaped(context.canvas, o, at, state);
  } else if (button.framed()) {
    DrawFramed(context.canvas, o, at, state);
  } else {
    DrawPictureStyle(context.canvas, o, at, state);
  }
}

}  // namespace ksx
