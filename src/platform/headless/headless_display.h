#pragma once
// The window of headless runs: it keeps everything the player asks of a window so that
// tests can check it, and the presented client area for screenshots. Input comes from
// post(), fed by the events file; nothing ever waits.
#include <deque>
#include <map>
#include <string>

#include "platform/display.h"

namespace ksx {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(WindowSize screen = {1024, 768}) : screen_(screen) {}

  // Frames of a captioned window, as a classic desktop theme draws them.
  static constexpr FrameExtents kSizingFrame{8, 31, 8, 8};
  static constexpr FrameExtents kDialogFrame{3, 26, 3, 3};

  void setTitle(std::string_view ansiTitle) override { title_ = ansiTitle; }
  void setStyle(const WindowStyle& style) override { style_ = style; }
  WindowStyle style() const override { return style_; }
  FrameExtents frameExtents(const WindowStyle& style) const override;
  void setClientSize(WindowSize size) override;
  WindowSize clientSize() const override { return client_; }
  void setZOrder(ZOrder order) override { zOrder_ = order; }
  void setPosition(Point outerTopLeft) override { position_ = outerTopLeft; }
  Point position() const override { return position_; }
  // A full-screen mode, while set, is the screen.
  WindowSize screenSize() const override { return fullScreen_.value_or(screen_); }

  void show() override;
  void hide() override { state_ = ShowState::Hidden; }
  void minimize() override { state_ = ShowState::Minimized; }
  void maximize() override;
  void restore() override;
  ShowState showState() const override { return state_; }
  void activate() override { ++activations_; }

  void setOutline(const std::optional<Region>& outline) override { outline_ = outline; }

  void setCursor(SystemCursor cursor) override;
  CursorHandle createCursor(const Surface32& picture, Point hotSpot) override;
  void setCursor(CursorHandle cursor) override;
  Point cursorScreenPosition() const override { return cursorScreen_; }
  void captureMouse(bool on) override { captured_ = on; }

  void present(const Surface32& clientArea, const Rect& dirty) override;
  // Kept in memory only: a pop-up is no part of the client area or the trace.
  void showPopup(const Surface32& picture, Point screenTopLeft) override;
  void hidePopup() override { popupShown_ = false; }
  // In memory: the `screenshot FILE viewer` event writes it.
  void showViewer(const Surface32& clientArea, bool centred) override;
  // In memory: the `screenshot FILE backdrop` event writes it.
  void showBackdrop(const Surface32& picture, bool) override { backdrop_ = picture; }

  bool setFullScreenMode(WindowSize size) override;
  void restoreMode() override { fullScreen_.reset(); }
  void grabKeyboard(bool on) override { keyboardGrabbed_ = on; }
  void inhibitScreenSaver(bool on) override { screenSaverInhibited_ = on; }

  std::optional<InputEvent> pollEvent() override;
  bool waitForEvent(int32_t) override { return !events_.empty(); }
  void wake() override {}

  // Queues input for the loop; mouse events move the pointer.
  void post(InputEvent event);
  // Puts the pointer over client pixel `at`, as the mouse events given straight to the
  // loop would have moved it.
  void movePointer(Point at);

  // What the player asked for.
  const std::string& title() const { return title_; }  // Windows-1252
  ZOrder zOrder() const { return zOrder_; }
  const std::optional<Region>& outline() const { return outline_; }
  // The outer window rectangle on the screen.
  Rect windowRect() const;
  const Surface32& presented() const { return presented_; }
  int64_t presentCount() const { return presentCount_; }
  std::optional<WindowSize> fullScreenMode() const { return fullScreen_; }
  bool keyboardGrabbed() const { return keyboardGrabbed_; }
  bool screenSaverInhibited() const { return screenSaverInhibited_; }
  bool mouseCaptured() const { return captured_; }
  int32_t activations() const { return activations_; }
  // The cursor shown: a system cursor, or a picture cursor's handle.
  std::optional<SystemCursor> systemCursor() const { return systemCursor_; }
  CursorHandle customCursor() const { return customCursor_; }
  // The hot spot a picture cursor was made with; none for an unknown handle.
  std::optional<Point> cursorHotSpot(CursorHandle cursor) const {
    const auto it = cursors_.find(cursor);
    return it == cursors_.end() ? std::nullopt : std::optional<Point>(it->second);
  }
  // The last pop-up shown, and whether it still is.
  bool popupShown() const { return popupShown_; }
  const Surface32& popupPicture() const { return popup_; }
  Point popupPosition() const { return popupPosition_; }
  // The viewer's client area once it was made; none before.
  const std::optional<Surface32>& viewer() const { return viewer_; }
  bool viewerCentred() const { return viewerCentred_; }
  // The backdrop once it was made; none before.
  const std::optional<Surface32>& backdrop() const { return backdrop_; }

 private:
  WindowSize screen_;
  std::string title_;
  WindowStyle style_;
  WindowSize client_;
  WindowSize restoredClient_;
  Point position_;
  Point restoredPosition_;
  ZOrder zOrder_ = ZOrder::Normal;
  ShowState state_ = ShowState::Hidden;
  std::optional<Region> outline_;
  Surface32 presented_;
  int64_t presentCount_ = 0;
  std::optional<WindowSize> fullScreen_;
  bool keyboardGrabbed_ = false;
  bool screenSaverInhibited_ = false;
  bool captured_ = false;
  int32_t activations_ = 0;
  std::optional<SystemCursor> systemCursor_ = SystemCursor::Arrow;
  CursorHandle customCursor_ = 0;
  std::map<CursorHandle, Point> cursors_;  // made cursors and their hot spots
  Point cursorScreen_;
  Surface32 popup_;
  Point popupPosition_;
  bool popupShown_ = false;
  std::optional<Surface32> viewer_;
  bool viewerCentred_ = false;
  std::optional<Surface32> backdrop_;
  std::deque<InputEvent> events_;
};

}  // namespace ksx
