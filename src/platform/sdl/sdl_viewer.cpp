#include "platform/sdl/sdl_viewer.h"

#include <algorithm>

namespace ksx {
namespace {

uint32_t WindowOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
  }
}

}  // namespace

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
  shown_ = clientArea;
  SDL_SetWindowSize(window_, clientArea.width, clientArea.height);
  SDL_Rect screen{0, 0, clientArea.width, clientArea.height};
  SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen);
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (centred) {
    x = screen.x + (screen.w - clientArea.width) / 2;
    y = screen.y + (screen.h - clientArea.height) / 2;
  }
  x = std::max(std::min(x, screen.x + screen.w - clientArea.width), screen.x);
  y = std::max(std::min(y, screen.y + screen.h - clientArea.height), screen.y);
  SDL_SetWindowPosition(window_, x, y);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  draw();
}

void SdlViewer::draw() {
  SDL_Surface* target = window_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (!target) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(shown_.pixels.data(), shown_.width, shown_.height, 32,
                                                           shown_.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window_);
}

bool SdlViewer::take(const SDL_Event& e) {
  if (!window_ || WindowOf(e) != SDL_GetWindowID(window_)) return false;
  const bool closed = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE;
  if (closed || e.type == SDL_MOUSEBUTTONUP) {
    SDL_HideWindow(window_);
  } else if (e.type == SDL_WINDOWEVENT &&
             (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
    draw();
  }
  return true;
}

}  // namespace ksx
