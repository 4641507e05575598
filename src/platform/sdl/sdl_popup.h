#pragma once
// The desktop's pop-up for bubble help: a borderless window of its own that stays
// over everything, is left out of the task bar and never takes the keyboard focus.
#include <SDL.h>

#include "base/geometry.h"
#include "base/pixels.h"

namespace ksx {

class SdlPopup {
 public:
  SdlPopup() = default;
  ~SdlPopup() { destroy(); }
  SdlPopup(const SdlPopup&) = delete;
  SdlPopup& operator=(const SdlPopup&) = delete;

  // Made on first use; a malformed picture hides the pop-up.
  void show(const Surface32& picture, Point screenTopLeft);
  void hide();
  // Before SDL's video goes away.
  void destroy();
  SDL_Window* window() const { return window_; }
  uint32_t windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

 private:
  SDL_Window* window_ = nullptr;
};

}  // namespace ksx
