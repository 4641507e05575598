#pragma once
// The player's top-level window as the rest of the player sees it. Coordinates of the
// window itself (position, screen) are screen pixels of its outer rectangle; everything
// drawn or clicked is in client pixels.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/geometry.h"
#include "base/pixels.h"
#include "base/region.h"
#include "platform/input_event.h"

namespace ksx {

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct WindowStyle {
  bool caption = true;
  bool minimizeBox = true;
  bool maximizeBox = true;
  bool sizing = true;  // a sizing border; only honoured together with a caption
  friend bool operator==(const WindowStyle&, const WindowStyle&) = default;
};

// How far the outer window reaches beyond the client area on each side.
struct FrameExtents {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return left + right; }
  int32_t height() const { return top + bottom; }
  friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

enum class ZOrder { Normal, Topmost, Bottom };

enum class ShowState { Hidden, Normal, Minimized, Maximized };

enum class SystemCursor { Arrow, Hand, IBeam, Wait, Cross, SizeAll, No };
// A cursor made from a picture; 0 is no cursor.
using CursorHandle = int32_t;

class Display {
 public:
  virtual ~Display() = default;

  // Windows-1252 text; the window converts it for the system.
  virtual void setTitle(std::string_view ansiTitle) = 0;

  virtual void setStyle(const WindowStyle& style) = 0;
  virtual WindowStyle style() const = 0;
  // The frame a window of that style has, so the player can size "including frame".
  virtual FrameExtents frameExtents(const WindowStyle& style) const = 0;

  virtual void setClientSize(WindowSize size) = 0;
  virtual WindowSize clientSize() const = 0;
  virtual void setZOrder(ZOrder order) = 0;
  virtual void setPosition(Point outerTopLeft) = 0;
  virtual Point position() const = 0;
  virtual WindowSize screenSize() const = 0;
  // The part of the screen that panels and docks leave to windows.
  virtual WindowSize workAreaSize() const { return screenSize(); }
  virtual int32_t screenBitsPerPixel() const { return 32; }

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void restore() = 0;
  virtual ShowState showState() const = 0;
  bool isVisible() const { return showState() != ShowState::Hidden; }
  // Brings the window to the foreground (another instance handed over its command line).
  virtual void activate() = 0;

  // The visible part of the window in client pixels; none shows the whole window.
  virtual void setOutline(const std::optional<Region>& outline) = 0;

  virtual void setCursor(SystemCursor cursor) = 0;
  // `picture`'s spare byte is the opacity (0 transparent, 255 opaque). 0 when refused.
  virtual CursorHandle createCursor(const Surface32& picture, Point hotSpot) = 0;
  virtual void setCursor(CursorHandle cursor) = 0;
  // The pointer in screen pixels (window dragging follows it).
  virtual Point cursorScreenPosition() const = 0;
  // Mouse events keep coming while a button is down outside the window.
  virtual void captureMouse(bool on) = 0;

  // Shows `dirty` (client pixels) of the composed client area; pixels outside it stay
  // as they were shown before.
  virtual void present(const Surface32& clientArea, const Rect& dirty) = 0;

  // A small borderless picture over everything at a screen position (bubble help); it
  // never takes the keyboard focus. Showing it again replaces it.
  virtual void showPopup(const Surface32& picture, Point screenTopLeft) = 0;
  virtual void hidePopup() = 0;

  // The picture viewer: a window of its own over the player, made on first use and then
  // only hidden and shown again. It shows `clientArea`, centred on the screen or where it
  // was, kept on the screen; a button release in it or its close box hides it.
  virtual void showViewer(const Surface32& clientArea, bool centred) = 0;
  // The backdrop: a window behind the player that shows `picture` over the whole screen
  // or over the work area, never takes the mouse, and brings the player to the front
  // when clicked. Showing it again repaints it.
  virtual void showBackdrop(const Surface32& picture, bool fullScreen) = 0;

  // A full-screen display mode of that size for this window only; false when refused.
  virtual bool setFullScreenMode(WindowSize size) = 0;
  // Undoes setFullScreenMode; harmless when no mode was set.
  virtual void restoreMode() = 0;
  // Kiosk mode: keys such as Alt+Tab reach the player, and the screen saver stays off.
  virtual void grabKeyboard(bool on) = 0;
  virtual void inhibitScreenSaver(bool on) = 0;

  // The next pending input event, without waiting.
  virtual std::optional<InputEvent> pollEvent() = 0;
  // Waits at most `timeoutMs` for an event (or a wake()); true when one is pending.
  virtual bool waitForEvent(int32_t timeoutMs) = 0;
  // Ends a waitForEvent early; safe from any thread.
  virtual void wake() = 0;
};

}  // namespace ksx
