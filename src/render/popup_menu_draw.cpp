/*
 * Draws the classic pop-up menu: two one-pixel rings form the raised edge, the face is filled
 * inside them, and then each row is drawn in the order given. Rows are drawn as they come,
 * highlighted, plain or greyed. Label widths are measured with the same format flags used to draw
 * the labels, so measured and drawn labels match.
 */
#include "render/popup_menu_draw.h"

#include "render/text_out.h"

namespace ksx {
namespace {

// A one-pixel ring; the bottom-right lines own the top-right and bottom-left corners.
void Ring(Canvas& c, const Rect& r, ColorRef topLeft, ColorRef bottomRight) {
  // For r = {0, 0, 10, 10}, the top line covers x 0…8 and the left line y 1…8, while the bottom
  // row at y 9 and the right column at x 9 take the other colour.
  c.fillRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  c.fillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, topLeft);
  c.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  c.fillRect({r.right - 1, r.top, r.right, r.bottom - 1}, bottomRight);
}

constexpr uint32_t kLabelFormat = kDtSingleLine | kDtVCenter | kDtLeft;

void DrawRow(Canvas& canvas, const Font& font, const MenuRow& row) {
  const Rect text{row.rect.left + kMenuTextLeft, row.rect.top, row.rect.right, row.rect.bottom};
  if (row.highlighted) {
    canvas.fillRect(row.rect, kMenuHighlight);
    DrawText(canvas, font, text, row.label, kLabelFormat, kMenuHighlightText);
  } else if (row.enabled) {
    DrawText(canvas, font, text, row.label, kLabelFormat, kMenuText);
  } else {
    // Greyed: the label cut into the face, a white copy showing below and right of it.
    DrawText(canvas, font, text.offset(1, 1), row.label, kLabelFormat, kButtonHighlight);
    DrawText(canvas, font, text, row.label, kLabelFormat, kButtonShadow);
  }
}

}  // namespace

FontRecord MenuFont() {
  FontRecord font;
  font.height = -11;
  font.weight = 400;
  font.pitchAndFamily = 0x20;
  font.faceName = "MS Sans Serif";
  return font;
}

int32_t MenuLabelWidth(const Font& font, std::string_view label) {
  Surface32 none;
  Canvas measuring(none);
  // The calc-rect flag makes DrawText return the label's bounding rectangle on an empty surface
  // instead of drawing, and the width is taken from that rectangle.
  return int32_t(DrawText(measuring, font, {}, label, kLabelFormat | kDtCalcRect, 0).width());
}

void DrawPopupMenu(Canvas& canvas, const Font& font, const Rect& frame, std::span<const MenuRow> rows) {
  // A frame outside the visible area is skipped whole; rows are not clipped to the frame.
  if (!canvas.isVisible(frame)) return;
  Ring(canvas, frame, kButtonLight, kButtonDarkShadow);
  Ring(canvas, frame.inflate(-1), kButtonHighlight, kButtonShadow);
  canvas.fillRect(frame.inflate(-2), kButtonFace);
  for (const MenuRow& row : rows) DrawRow(canvas, font, row);
}

}  // namespace ksx
