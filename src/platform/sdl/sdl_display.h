#pragma once
// The player's window on a desktop, through SDL2. One SDL window stands for the
// top-level window; the player's composed client area is copied into SDL's window
// surface. A window with an outline is an SDL shaped window: SDL makes those only at
// creation, so giving a window its first outline (or a caption back) re-creates it.
#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/sdl/sdl_backdrop.h"
#include "platform/sdl/sdl_popup.h"
#include "platform/sdl/sdl_viewer.h"

namespace ksx {

class SdlDisplay final : public Display {
 public:
  // A hidden window; none when no display can be reached (`error` says why).
  static std::unique_ptr<SdlDisplay> Open(std::string* error = nullptr);
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  void setTitle(std::string_view ansiTitle) override;
  void setStyle(const WindowStyle& style) override;
  WindowStyle style() const override { return style_; }
  FrameExtents frameExtents(const WindowStyle& style) const override;

  void setClientSize(WindowSize size) override;
  WindowSize clientSize() const override { return client_; }
  void setZOrder(ZOrder order) override;
  void setPosition(Point outerTopLeft) override;
  Point position() const override;
  WindowSize screenSize() const override;
  WindowSize workAreaSize() const override;
  int32_t screenBitsPerPixel() const override;

  void show() override;
  void hide() override;
  void minimize() override;
  void maximize() override;
  void restore() override;
  ShowState showState() const override;
  void activate() override;

  void setOutline(const std::optional<Region>& outline) override;

  void setCursor(SystemCursor cursor) override;
  CursorHandle createCursor(const Surface32& picture, Point hotSpot) override;
  void setCursor(CursorHandle cursor) override;
  Point cursorScreenPosition() const override;
  void captureMouse(bool on) override;

  void present(const Surface32& clientArea, const Rect& dirty) override;
  void showPopup(const Surface32& picture, Point screenTopLeft) override { popup_.show(picture, screenTopLeft); }
  void hidePopup() override { popup_.hide(); }
  void showViewer(const Surface32& clientArea, bool centred) override { viewer_.show(clientArea, centred); }
  void showBackdrop(const Surface32& picture, bool fullScreen) override { backdrop_.show(picture, fullScreen, window_); }

  bool setFullScreenMode(WindowSize size) override;
  void restoreMode() override;
  void grabKeyboard(bool on) override;
  void inhibitScreenSaver(bool on) override;

  std::optional<InputEvent> pollEvent() override;
  bool waitForEvent(int32_t timeoutMs) override;
  void wake() override;

  // Undoes the display mode, the keyboard grab and the screen-saver inhibition; the exit
  // guard calls it when the process ends without destroying the window.
  void undoDesktopChanges();

  SDL_Window* sdlWindow() const { return window_; }
  // The X11 window id (dialogs attach to it), 0 on other video drivers.
  uint64_t nativeWindowId() const;
  bool isFullScreen() const { return fullScreen_.has_value(); }
  SDL_Window* popupWindow() const { return popup_.window(); }
  SDL_Window* viewerWindow() const { return viewer_.window(); }
  SDL_Window* backdropWindow() const { return backdrop_.window(); }

 private:
  SdlDisplay() = default;
  bool createWindow(bool shaped, std::string* error);
  void rebuildWindow(bool shaped);
  bool wantsShape() const { return outline_.has_value() && !style_.caption; }
  void applyStyle();
  void applyOutline();
  void applyZOrder();
  Point clientOrigin() const;
  FrameExtents currentFrame() const;
  void fillOutsideClient(SDL_Surface* target);
  void coverScreenIfUnmanaged();
  void pumpInto();

  SDL_Window* window_ = nullptr;
  bool shaped_ = false;
  bool videoAcquired_ = false;
  std::string titleUtf8_;
  WindowStyle style_;
  WindowSize client_{320, 240};
  Point position_;  // outer top-left last asked for; the full-screen client sits there
  bool positioned_ = false;
  ZOrder zOrder_ = ZOrder::Normal;
  std::optional<Region> outline_;
  std::optional<WindowSize> fullScreen_;
  bool keyboardGrabbed_ = false;
  bool screenSaverInhibited_ = false;
  bool mouseCaptured_ = false;
  // Frames the window manager reported, for each kind of captioned window.
  mutable std::optional<FrameExtents> sizingFrame_;
  mutable std::optional<FrameExtents> dialogFrame_;
  SDL_Surface* presentedInto_ = nullptr;  // the window surface last drawn into
  std::map<CursorHandle, SDL_Cursor*> cursors_;
  std::map<SystemCursor, SDL_Cursor*> systemCursors_;
  CursorHandle nextCursor_ = 1;
  std::deque<InputEvent> pending_;
  int32_t exitUndoId_ = -1;
  SdlPopup popup_;
  SdlViewer viewer_;
  SdlBackdrop backdrop_;
};

}  // namespace ksx
