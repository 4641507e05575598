#pragma once
// The desktop's backdrop: a borderless window behind the player over the whole screen or
// the work area. It never takes the mouse: a click on it brings the player forward.
#include <SDL.h>

#include "base/pixels.h"

namespace ksx {

class SdlBackdrop {
 public:
  SdlBackdrop() = default;
  ~SdlBackdrop() { destroy(); }
  SdlBackdrop(const SdlBackdrop&) = delete;
  SdlBackdrop& operator=(const SdlBackdrop&) = delete;

  // Made on first use, then repainted; `player` is raised over it.
  void show(const Surface32& picture, bool fullScreen, SDL_Window* player);
  enum class Taken { NotMine, Used, BringPlayerForward };
  Taken take(const SDL_Event& event);
  void destroy();
  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  Surface32 shown_;
};

}  // namespace ksx
