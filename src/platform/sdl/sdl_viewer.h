#pragma once
// The desktop's picture viewer: a window of its own over the player, made on first use,
// kept on the screen, hidden by a button release in it or by its close box.
#include <SDL.h>

#include "base/pixels.h"

namespace ksx {

class SdlViewer {
 public:
  SdlViewer() = default;
  ~SdlViewer() { destroy(); }
  SdlViewer(const SdlViewer&) = delete;
  SdlViewer& operator=(const SdlViewer&) = delete;

  // A malformed picture shows nothing.
  void show(const Surface32& clientArea, bool centred);
  // True when the event was the viewer's: the player's window never sees it.
  bool take(const SDL_Event& event);
  // Before SDL's video goes away.
  void destroy();
  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  Surface32 shown_;  // drawn again when the system lost it
};

}  // namespace ksx
