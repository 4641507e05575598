#pragma once
// Where the window stands and how it looks: the display mode a project asks for, the
// window's style, client size, z-order, first placement (the top-left corner deferred
// until the window shows), title and outline, the process priority and kiosk mode;
// the window commands scripts give; and what closing puts back.
#include <cstdint>
#include <optional>

#include "base/geometry.h"

namespace ksx {

struct PlayerContext;

// Window state and placement commands that take no numbers. Centre and the topmost
// changes leave any pending first placement behind; the topmost changes neither move,
// size nor activate the window.
enum class WindowCommand { Maximize, Minimize, Restore, Center, AlwaysOnTop, NotAlwaysOnTop };

class WindowPlacement {
 public:
  explicit WindowPlacement(PlayerContext& context) : p_(context) {}

  // Window initialisation, in this order: the display mode; style, size, z-order,
  // first placement, title and outline; process priority and kiosk mode; showing.
  void applyDisplayMode();
  void setUpWindow();
  void applyProcessModes();
  void show();
  // PM_DEFERREDMOVE: the first placement at the top-left corner, once shown.
  void applyDeferredMove();

  void windowCommand(WindowCommand command);
  // The client area becomes `width` x `height`, a side below 1 keeping its size; the
  // window keeps its place and z-order, and repaints whole.
  void resizeWindow(int32_t width, int32_t height);
  // The outer window's top-left corner on the screen, instead of any pending first
  // placement; the window repaints.
  void moveWindow(Point topLeft);

  // The window closes: its position is remembered when the project asks, kiosk mode
  // and a changed display mode are undone.
  void windowClosing();

 private:
  // Where the outer window stands centred on the screen.
  Point centredPosition() const;

  PlayerContext& p_;
  bool displayModeChanged_ = false;
  bool kioskActive_ = false;
  std::optional<Point> deferredMove_;
};

}  // namespace ksx
