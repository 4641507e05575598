/*
 * Models a desktop window in memory so that headless tests can inspect it. Geometry lives in
 * position_ (the outer top-left), style_ and client_; the outer rectangle, the pointer's screen
 * position and the maximised size are derived from them through frameExtents. post queues
 * InputEvents for pollEvent in first-in-first-out order and moves the pointer for mouse events,
 * and setClientSize posts a Resized event of its own whenever the size really changes. present
 * keeps a copy of the shown pixels, updated only inside each dirty rectangle, for screenshots.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>
#include <utility>

#include "base/numbers.h"

namespace ksx {

FrameExtents HeadlessDisplay::frameExtents(const WindowStyle& style) const {
  // Without a caption there is no frame, even when sizing is set; with one, a sizing border picks
  // the wider frame.
  if (!style.caption) return {};
  return style.sizing ? kSizingFrame : kDialogFrame;
}

void HeadlessDisplay::setClientSize(WindowSize size) {
  // Negative sizes clamp to zero, and an unchanged size posts nothing, so only a real change
  // reaches the loop as a Resized event carrying the width in x and the height in y.
  size.width = std::max(size.width, 0);
  size.height = std::max(size.height, 0);
  if (size == client_) return;
  client_ = size;
  InputEvent resized;
  resized.kind = InputKind::Resized;
  resized.x = size.width;
  resized.y = size.height;
  post(std::move(resized));
}

void HeadlessDisplay::show() {
  // A maximised window stays maximised when shown again.
  if (state_ == ShowState::Hidden || state_ == ShowState::Minimized) state_ = ShowState::Normal;
}

// Maximised, the outer window covers the screen; the client area is what the frame
// leaves of it.
void HeadlessDisplay::maximize() {
  // The restore geometry is saved only when the window enters the maximised state, so maximising
  // twice keeps the size from before the first.
  if (state_ != ShowState::Maximized) {
    restoredClient_ = client_;
    restoredPosition_ = position_;
  }
  state_ = ShowState::Maximized;
  FrameExtents frame = frameExtents(style_);
  WindowSize screen = screenSize();
  position_ = {0, 0};
  // On a 1024x768 screen a sizing frame (8, 31, 8, 8) leaves a client area of 1008x729; without a
  // caption the client area is the whole 1024x768.
  setClientSize({screen.width - frame.width(), screen.height - frame.height()});
}

void HeadlessDisplay::restore() {
  // Only leaving the maximised state puts the saved geometry back; from Minimized or Hidden the
  // window becomes Normal at its current size.
  if (state_ == ShowState::Maximized) {
    position_ = restoredPosition_;
    setClientSize(restoredClient_);
  }
  state_ = ShowState::Normal;
}

void HeadlessDisplay::setCursor(SystemCursor cursor) {
  systemCursor_ = cursor;
  customCursor_ = 0;
}

CursorHandle HeadlessDisplay::createCursor(const Surface32& picture, Point hotSpot) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
    return 0;
  }
  // Handles count up from 1 as cursors are made and none is ever removed, so each handle is new
  // and 0 stays the refusal value.
  CursorHandle handle = CursorHandle(cursors_.size() + 1);
  cursors_[handle] = hotSpot;
  return handle;
}

void HeadlessDisplay::setCursor(CursorHandle cursor) {
  // Unknown handles, 0 included, are ignored and the current cursor stays.
  if (!cursors_.count(cursor)) return;
  customCursor_ = cursor;
  systemCursor_.reset();
}

void HeadlessDisplay::present(const Surface32& clientArea, const Rect& dirty) {
  if (clientArea.width <= 0 || clientArea.height <= 0 ||
      clientArea.pixels.size() != size_t(clientArea.width) * size_t(clientArea.height)) {
    return;
  }
  ++presentCount_;
  // A change of size starts the kept picture over with zeroed pixels, so any part never inside a
  // dirty rectangle reads as 0.
  if (presented_.width != clientArea.width || presented_.height != clientArea.height) {
    presented_.width = clientArea.width;
    presented_.height = clientArea.height;
    presented_.pixels.assign(size_t(clientArea.width) * size_t(clientArea.height), 0);
  }
  // The dirty rectangle is clipped to the surface, then copied row by row to the same offsets in
  // the kept picture.
  Rect area = dirty.intersect({0, 0, clientArea.width, clientArea.height});
  for (int32_t y = area.top; y < area.bottom; ++y) {
    size_t row = size_t(y) * size_t(clientArea.width);
    std::copy(clientArea.pixels.begin() + ptrdiff_t(row + size_t(area.left)),
              clientArea.pixels.begin() + ptrdiff_t(row + size_t(area.right)),
              presented_.pixels.begin() + ptrdiff_t(row + size_t(area.left)));
  }
}

void HeadlessDisplay::showViewer(const Surface32& clientArea, bool centred) {
  viewer_ = clientArea;
  viewerCentred_ = centred;
}

void HeadlessDisplay::showPopup(const Surface32& picture, Point screenTopLeft) {
  // A malformed picture shows nothing, as on a desktop.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
    popupShown_ = false;
    return;
  }
  popup_ = picture;
  popupPosition_ = screenTopLeft;
  popupShown_ = true;
}

bool HeadlessDisplay::setFullScreenMode(WindowSize size) {
  // While a mode is set, screenSize reports it, so maximize sizes the window to the mode.
  if (size.width <= 0 || size.height <= 0) return false;
  fullScreen_ = size;
  return true;
}

std::optional<InputEvent> HeadlessDisplay::pollEvent() {
  if (events_.empty()) return std::nullopt;
  InputEvent e = std::move(events_.front());
  events_.pop_front();
  return e;
}

void HeadlessDisplay::movePointer(Point at) {
  const FrameExtents frame = frameExtents(style_);
  // Computed in 64 bits and saturated: at position (100, 50) with a sizing frame, client pixel
  // (10, 20) is screen (118, 101).
  cursorScreen_ = {SaturateTo<int32_t>(int64_t(position_.x) + frame.left + at.x),
                   SaturateTo<int32_t>(int64_t(position_.y) + frame.top + at.y)};
}

void HeadlessDisplay::post(InputEvent event) {
  // Only mouse events move the pointer; keys, Resized and other kinds are queued as they are.
  switch (event.kind) {
    case InputKind::MouseMove:
    case InputKind::MouseDown:
    case InputKind::MouseUp:
    case InputKind::MouseDoubleClick: movePointer({event.x, event.y}); break;
    default: break;
  }
  events_.push_back(std::move(event));
}

Rect HeadlessDisplay::windowRect() const {
  FrameExtents frame = frameExtents(style_);
  // At position (100, 50) with a sizing frame and a 640x480 client area, the rectangle runs from
  // (100, 50) to (756, 569).
  return {position_.x, position_.y, position_.x + frame.width() + client_.width,
          position_.y + frame.height() + client_.height};
}

}  // namespace ksx
