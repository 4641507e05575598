/*
 * Paints the document into a new picture sized by the page settings, each side at least 1 (a width
 * of 0 gives 1), then lets every registered participant paint over it in registration order. Child
 * views and a playing transition's frame therefore appear in the picture as they do on screen.
 */
#include "app/page_picture.h"

#include <algorithm>

#include "app/page_participant.h"
#include "app/player_context.h"
#include "app/script_bridge.h"
#include "document/document.h"
#include "render/canvas.h"
#include "render/page_painter.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {

Surface32 PictureOfPage(PlayerContext& p) {
  Surface32 picture;
  picture.width = std::max(p.doc.settings.pageWidth, 1);
  picture.height = std::max(p.doc.settings.pageHeight, 1);
  picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0xFFFFFFFFu);
  Canvas canvas(picture);
  ExpressionEvaluator& evaluator = p.engine.evaluator();
  DrawContext context{canvas, p.fonts, [&p](std::string_view what) { p.scripts.unsupported(what); },
                      [&evaluator] { return evaluator.drawRandom(); }};
  PaintPage(p.doc, context, {0, 0, picture.width, picture.height});
  p.participants.each([&](PageParticipant& part) { part.paintOver(canvas); });
  return picture;
}

}  // namespace ksx
