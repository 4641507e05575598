#pragma once
// The window arranger of X11 desktops. A started program's window is the top-level one
// whose _NET_WM_PID names its process; the window manager is asked, in its own
// messages, to hide, iconify, maximise, raise or keep it above the others. Without a
// window manager the X server does what it can: unmap, cover the screen, raise.
#include <memory>

#include "platform/window_arranger.h"

struct _XDisplay;

namespace ksx {

class X11WindowArranger final : public WindowArranger {
 public:
  // On its own connection to the display; null when there is no X display.
  static std::unique_ptr<X11WindowArranger> Open();
  ~X11WindowArranger() override;
  X11WindowArranger(const X11WindowArranger&) = delete;
  X11WindowArranger& operator=(const X11WindowArranger&) = delete;

  bool arrange(pid_t pid, RunShow show, RunRaise raise) override;

 private:
  explicit X11WindowArranger(_XDisplay* display) : display_(display) {}
  _XDisplay* display_;
};

}  // namespace ksx
