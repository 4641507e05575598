/*
 * Draws a text button in a flat or classic look, chosen by its flat flag, with the label font from
 * TextButtonFont. Mouse state 1 or 2 adds a highlight. State 2 also shows the classic button
 * pressed and shifts its label.
 */
#include "render/text_button_draw.h"

#include "document/object_fields/text_fields.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {

FontRecord TextButtonFont(const PageObject& object) {
  const TextButtonFields button{object};
  // Only a flag of exactly 1 uses the object's own font; any other value gets the fixed dialog
  // font below.
  if (button.customFont() == 1) return object.font;
  FontRecord dialog;
  dialog.height = 10;
  dialog.weight = 400;
  dialog.pitchAndFamily = 32;
  dialog.faceName = "MS Sans Serif";
  return dialog;
}

void DrawTextButton(DrawContext& context, PageObject& object) {
  const TextButtonFields button{object};
  Canvas& canvas = context.canvas;
  const Font& font = context.fonts.get(TextButtonFont(object));
  const Rect r = VisualRect(object);
  Rect b = r.inflate(-1);
  const int32_t state = object.run.mouseState;
  const Canvas::State saved = canvas.save();
  if (button.flat() == 1) {
    ColorRef colour = button.textColour();
    if (state == 1 || state == 2) {
      canvas.fillRect(b, button.flatHoverFace());
      colour = button.flatHoverText();
    }
    // The flat label is left-aligned, 10 pixels in from the inset rectangle.
    b.left += 10;
    DrawText(canvas, font, b, object.caption, kDtSingleLine | kDtVCenter | kDtLeft, colour);
  } else {
    // The area inside the frame's edges, filled with the face colour after the frame is drawn.
    const Rect inner{b.left + kEdgeWidth, b.top + kEdgeHeight, b.right - kEdgeWidth, b.bottom - kEdgeHeight};
    canvas.drawFrameControl(b, FrameControl::PushButton, {state == 2, false, false});
    canvas.fillRect(inner, button.face());
    if (state == 1 || state == 2) {
      canvas.drawFocusRect(b.inflate(-3));
      canvas.setPen({Pen::Style::Solid, 0, 1});
      canvas.setBrush({true, 0});
      // A one-pixel black outline around the full rectangle, one pixel outside the frame drawn on
      // b.
      canvas.rectangle(r);
    }
    // A pressed label moves one pixel right and down.
    if (state == 2) b = b.offset(1, 1);
    DrawText(canvas, font, b, object.caption, kDtSingleLine | kDtVCenter | kDtCenter, button.textColour());
  }
  canvas.restore(saved);
}

}  // namespace ksx
