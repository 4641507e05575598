#pragma once
// A window that shows the page larger than the page is drawn. The player keeps drawing
// and thinking in page pixels (client sizes, pointer positions, outlines); this display
// makes the real window a whole multiple larger, or fits the page into whatever size the
// window was given (maximised, full screen) with black bars, and maps the pointer back.
#include <memory>

#include "platform/display.h"
#include "platform/present_scale.h"

namespace ksx {

class ScaledDisplay final : public Display {
 public:
  // `request.factor` must be at least 1 (choose it with LargestFittingFactor first).
  ScaledDisplay(Display& inner, ScaleRequest request);

  void setTitle(std::string_view ansiTitle) override { inner_.setTitle(ansiTitle); }
  void setStyle(const WindowStyle& style) override { inner_.setStyle(style); }
  WindowStyle style() const override { return inner_.style(); }
  FrameExtents frameExtents(const WindowStyle& style) const override { return inner_.frameExtents(style); }

  void setClientSize(WindowSize size) override;
  WindowSize clientSize() const override { return page_; }
  void setZOrder(ZOrder order) override { inner_.setZOrder(order); }
  // The player places a window of the page's size; the larger window keeps its centre.
  void setPosition(Point outerTopLeft) override;
  Point position() const override;
  WindowSize screenSize() const override { return inner_.screenSize(); }
  WindowSize workAreaSize() const override { return inner_.workAreaSize(); }
  int32_t screenBitsPerPixel() const override { return inner_.screenBitsPerPixel(); }

  void show() override { inner_.show(); }
  void hide() override { inner_.hide(); }
  void minimize() override { inner_.minimize(); }
  void maximize() override { inner_.maximize(); }
  void restore() override { inner_.restore(); }
  ShowState showState() const override { return inner_.showState(); }
  void activate() override { inner_.activate(); }

  void setOutline(const std::optional<Region>& outline) override;

  void setCursor(SystemCursor cursor) override { inner_.setCursor(cursor); }
  CursorHandle createCursor(const Surface32& picture, Point hotSpot) override {
    return inner_.createCursor(picture, hotSpot);
  }
  void setCursor(CursorHandle cursor) override { inner_.setCursor(cursor); }
  Point cursorScreenPosition() const override { return inner_.cursorScreenPosition(); }
  void captureMouse(bool on) override { inner_.captureMouse(on); }

  void present(const Surface32& clientArea, const Rect& dirty) override;
  void showPopup(const Surface32& picture, Point screenTopLeft) override;
  void hidePopup() override { inner_.hidePopup(); }
  // The player's other windows keep their own sizes.
  void showViewer(const Surface32& clientArea, bool centred) override { inner_.showViewer(clientArea, centred); }
  void showBackdrop(const Surface32& picture, bool fullScreen) override { inner_.showBackdrop(picture, fullScreen); }

  bool setFullScreenMode(WindowSize size) override;
  void restoreMode() override;
  void grabKeyboard(bool on) override { inner_.grabKeyboard(on); }
  void inhibitScreenSaver(bool on) override { inner_.inhibitScreenSaver(on); }

  std::optional<InputEvent> pollEvent() override;
  bool waitForEvent(int32_t timeoutMs) override { return inner_.waitForEvent(timeoutMs); }
  void wake() override { inner_.wake(); }

  const Presentation& presentation() const { return presentation_; }

 private:
  void windowSizeIs(WindowSize window);
  // How far the real window's corner lies up and left of the page-sized one's.
  Point growth() const;

  Display& inner_;
  ScaleRequest request_;
  WindowSize page_{320, 240};
  WindowSize window_{320, 240};
  Presentation presentation_;
  Surface32 shown_;  // the window's picture, in window pixels
};

}  // namespace ksx
