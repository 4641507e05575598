/*
 * Shows a picture in one always-on-top viewer window, created on first use and later hidden rather
 * than destroyed. show keeps a copy in shown_ so that take can redraw it when the window is
 * exposed or resized.
 */
#include "platform/sdl/sdl_viewer.h"

#include <algorithm>

#include "platform/sdl/sdl_events.h"
#include "platform/sdl/window_picture.h"

namespace ksx {

void SdlViewer::destroy() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlViewer::show(const Surface32& clientArea, bool centred) {
  if (clientArea.width <= 0 || clientArea.height <= 0 ||
      clientArea.pixels.size() != size_t(clientArea.width) * size_t(clientArea.height))
    return;
  if (!window_) {
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientArea.width,
                               clientArea.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (!window_) return;
  }
  // The copy outlives the caller's picture, so later exposures can still redraw it.
  shown_ = clientArea;
  SDL_SetWindowSize(window_, clientArea.width, clientArea.height);
  SDL_Rect screen{0, 0, clientArea.width, clientArea.height};
  // A negative display index falls back to display 0; screen then holds that display's usable
  // area.
  SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen);
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (centred) {
    x = screen.x + (screen.w - clientArea.width) / 2;
    y = screen.y + (screen.h - clientArea.height) / 2;
  }
  // Clamping keeps the window inside the usable area: on a 1920-wide area starting at 0, an
  // 800-wide picture at x 1500 moves to 1120. The max comes last, so a picture wider than the area
  // keeps its left edge visible.
  x = std::max(std::min(x, screen.x + screen.w - clientArea.width), screen.x);
  y = std::max(std::min(y, screen.y + screen.h - clientArea.height), screen.y);
  SDL_SetWindowPosition(window_, x, y);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  DrawPictureIn(window_, shown_);
}

bool SdlViewer::take(const SDL_Event& e) {
  // Every event for the viewer's window is claimed, even ones it ignores, so none reach the
  // player.
  if (!window_ || EventWindowId(e) != SDL_GetWindowID(window_)) return false;
  const bool closed = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE;
  if (closed || e.type == SDL_MOUSEBUTTONUP) {
    SDL_HideWindow(window_);
  } else if (e.type == SDL_WINDOWEVENT &&
             (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    DrawPictureIn(window_, shown_);
  }
  return true;
}

}  // namespace ksx
