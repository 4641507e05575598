/*
 * A document with the backdrop switched on sets exists_, and once set it stays true, so every
 * later repaint paints the current settings again.
 */
#include "app/backdrop.h"

#include "app/player_context.h"
#include "app/player_services.h"
#include "document/document.h"
#include "render/backdrop_paint.h"

namespace ksx {

void Backdrop::documentRead() {
  if (p_.doc.settings.backdropEnabled == 0) return;
  exists_ = true;
  repaint();
}

void Backdrop::repaint() {
  if (!exists_) return;
  const DocumentSettings& s = p_.doc.settings;
  Display& display = p_.services.display;
  const bool fullScreen = s.backdropFullScreen != 0;
  const WindowSize area = fullScreen ? display.screenSize() : display.workAreaSize();
  // When PaintBackdrop gives no picture, nothing is shown or changed.
  if (auto picture = PaintBackdrop(s, area.width, area.height)) display.showBackdrop(*picture, fullScreen);
}

}  // namespace ksx
