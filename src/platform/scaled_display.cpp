/*
 * Wraps another display so the player keeps working in page pixels while the real window is a
 * whole multiple of the page, or a fitted size with bars. Every size change goes through
 * windowSizeIs, which rebuilds the presentation and empties the shown picture. present then scales
 * each dirty part of the page into that picture and passes the window's dirty area to the inner
 * display. Positions, outlines, popups and mouse events are converted between page and window on
 * the way through.
 */
#include "platform/scaled_display.h"

#include <algorithm>

namespace ksx {
namespace {

WindowSize Times(WindowSize size, int32_t factor) {
  return {int32_t(std::min<int64_t>(int64_t(size.width) * factor, INT32_MAX)),
          int32_t(std::min<int64_t>(int64_t(size.height) * factor, INT32_MAX))};
}

bool IsMouse(InputKind kind) {
  return kind == InputKind::MouseMove || kind == InputKind::MouseDown || kind == InputKind::MouseUp ||
         kind == InputKind::MouseDoubleClick;
}

}  // namespace

ScaledDisplay::ScaledDisplay(Display& inner, ScaleRequest request) : inner_(inner), request_(request) {
  // Any factor below 1, the default 0 included, becomes 1, so the fitting search below always has
  // a maximum of at least 1.
  request_.factor = std::max(request_.factor, 1);
  windowSizeIs(window_);
}

void ScaledDisplay::windowSizeIs(WindowSize window) {
  window_ = {std::max(window.width, 1), std::max(window.height, 1)};
  // A window of a whole multiple of the page fits it exactly; any other gets bars.
  presentation_ = Presentation::Fit(page_.width, page_.height, window_.width, window_.height);
  // Empty pixels mark the picture as not drawn yet, so the next present redraws it whole.
  shown_ = Surface32{window_.width, window_.height, {}};
}

void ScaledDisplay::setClientSize(WindowSize size) {
  page_ = {std::max(size.width, 1), std::max(size.height, 1)};
  // A factor the screen cannot hold falls back to the largest it can.
  const WindowSize area = inner_.workAreaSize();
  // Example: an 800×600 page asked for at factor 2 on a 1920×1040 work area gets factor 1, because
  // 1200 rows do not fit. When no work area is known, the asked factor is used.
  const int32_t factor = area.width > 0 && area.height > 0
                             ? LargestFittingFactor(page_.width, page_.height, area.width, area.height, request_.factor)
                             : request_.factor;
  const WindowSize window = Times(page_, factor);
  inner_.setClientSize(window);
  windowSizeIs(window);
}

Point ScaledDisplay::growth() const {
  // Half the extra size: a 640×480 page in a 1280×960 window grows by 320, 240. setPosition and
  // position undo each other by this amount.
  return {(window_.width - page_.width) / 2, (window_.height - page_.height) / 2};
}

void ScaledDisplay::setPosition(Point outerTopLeft) {
  const Point g = growth();
  inner_.setPosition({outerTopLeft.x - g.x, outerTopLeft.y - g.y});
}

Point ScaledDisplay::position() const {
  const Point at = inner_.position(), g = growth();
  return {at.x + g.x, at.y + g.y};
}

void ScaledDisplay::setOutline(const std::optional<Region>& outline) {
  if (!outline) return inner_.setOutline(std::nullopt);
  std::vector<Rect> scaled;
  for (const Rect& r : outline->rects()) scaled.push_back(presentation_.toWindow(r, ScaleFilter::Nearest));
  inner_.setOutline(Region::FromRects(scaled));
}

void ScaledDisplay::present(const Surface32& clientArea, const Rect& dirty) {
  if (clientArea.width <= 0 || clientArea.height <= 0) return;
  Rect pageDirty = dirty;
  if (clientArea.width != presentation_.pageWidth() || clientArea.height != presentation_.pageHeight()) {
    presentation_ = Presentation::Fit(clientArea.width, clientArea.height, window_.width, window_.height);
    shown_.pixels.clear();
  }
  // A picture not drawn yet (a new window size) is drawn whole, bars and all.
  if (shown_.pixels.empty()) {
    shown_.pixels.assign(size_t(shown_.width) * size_t(shown_.height), 0);
    pageDirty = {0, 0, clientArea.width, clientArea.height};
  }
  PresentScaled(clientArea, pageDirty, presentation_, request_.filter, shown_);
  const Rect whole{0, 0, clientArea.width, clientArea.height};
  // A dirty area covering the whole page sends the whole window, bars included.
  const Rect windowDirty = pageDirty.intersect(whole) == whole ? Rect{0, 0, shown_.width, shown_.height}
                                                              : presentation_.toWindow(pageDirty, request_.filter);
  inner_.present(shown_, windowDirty);
}

void ScaledDisplay::showPopup(const Surface32& picture, Point screenTopLeft) {
  // The player places it by page pixels from where it sees the client's corner.
  const FrameExtents frame = inner_.frameExtents(inner_.style());
  const Point seen = position(), real = inner_.position();
  // Subtracting the seen position and the frame gives the page pixel. Its window rectangle then
  // places the popup relative to the real window: page pixel 10,20 at factor 2 without bars lands
  // 20,40 past the real frame. When that rectangle is empty, the asked place is kept.
  const Point inPage{screenTopLeft.x - seen.x - frame.left, screenTopLeft.y - seen.y - frame.top};
  const Rect at = presentation_.toWindow({inPage.x, inPage.y, inPage.x + 1, inPage.y + 1}, ScaleFilter::Nearest);
  inner_.showPopup(picture, at.isEmpty() ? screenTopLeft
                                         : Point{real.x + frame.left + at.left, real.y + frame.top + at.top});
}

bool ScaledDisplay::setFullScreenMode(WindowSize size) {
  // Fitting users keep the desktop's resolution and see the page letterboxed in it.
  const WindowSize mode = request_.fit ? inner_.screenSize() : size;
  if (!inner_.setFullScreenMode(mode)) return false;
  windowSizeIs(mode);
  return true;
}

void ScaledDisplay::restoreMode() {
  inner_.restoreMode();
  // Recomputes the factor from the work area, since the full-screen size no longer applies.
  setClientSize(page_);
}

std::optional<InputEvent> ScaledDisplay::pollEvent() {
  std::optional<InputEvent> e = inner_.pollEvent();
  if (!e) return e;
  if (IsMouse(e->kind)) {
    const Point at = presentation_.toPage({e->x, e->y});
    e->x = at.x;
    e->y = at.y;
  } else if (e->kind == InputKind::Resized) {
    // The player is told its page size again, so resizing the window never changes the size it
    // draws at.
    windowSizeIs({e->x, e->y});
    e->x = page_.width;
    e->y = page_.height;
  }
  return e;
}

}  // namespace ksx
