/*
 * Computes each value that the script's window functions read. It queries the display again on
 * every call for the frame, client size, window position and pointer, and it takes the button
 * state from the held bits passed in.
 */
#include "app/window_metrics.h"

#include "input/interaction_host.h"

namespace ksx {

double WindowMetricValue(WindowMetric metric, const Display& display, uint32_t heldButtons) {
  const FrameExtents frame = display.frameExtents(display.style());
  const WindowSize client = display.clientSize();
  const Point outer = display.position();
  const Point pointer = display.cursorScreenPosition();
  switch (metric) {
    // The pointer is relative to the client area: pointer (300, 200), window (100, 50) and a frame
    // of left 4, top 30 give (196, 120).
    case WindowMetric::MouseX: return double(pointer.x) - outer.x - frame.left;
    case WindowMetric::MouseY: return double(pointer.y) - outer.y - frame.top;
    case WindowMetric::MouseLeftButton: return (heldButtons & kLeftButtonHeld) ? 1 : 0;
    case WindowMetric::MouseRightButton: return (heldButtons & kRightButtonHeld) ? 1 : 0;
    case WindowMetric::MouseMiddleButton: return 0;  // the middle button is not followed
    // The outer size is the client size plus the frame's total width or height.
    case WindowMetric::OuterWidth: return double(client.width) + frame.width();
    case WindowMetric::OuterHeight: return double(client.height) + frame.height();
    case WindowMetric::ClientWidth: return client.width;
    case WindowMetric::ClientHeight: return client.height;
    case WindowMetric::OuterX: return outer.x;
    case WindowMetric::OuterY: return outer.y;
    case WindowMetric::ScreenWidth: return display.screenSize().width;
    case WindowMetric::ScreenHeight: return display.screenSize().height;
    case WindowMetric::WorkAreaWidth: return display.workAreaSize().width;
    case WindowMetric::WorkAreaHeight: return display.workAreaSize().height;
    case WindowMetric::IsMaximized: return display.showState() == ShowState::Maximized ? 1 : 0;
    case WindowMetric::IsMinimized: return display.showState() == ShowState::Minimized ? 1 : 0;
    case WindowMetric::ScreenColors: return display.screenBitsPerPixel();
  }
  // Any metric not handled above gives 0.
  return 0;
}

}  // namespace ksx
