#include "platform/sdl/sdl_video.h"

#include <SDL.h>

namespace ksx {

bool AcquireSdlVideo(std::string* error) {
  // The player decides what its signals do (the exit guard restores the desktop).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The screen saver stays on unless kiosk mode asks otherwise.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Closing the window is a request the player may refuse (CBK_EXIT), never a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click that activates the window is still a click, and a full-screen mode
  // survives losing the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window surface stays plain shared memory: an accelerated one would re-create
  // the system window (dialogs attached to it would lose it) and buys nothing for
  // copying finished frames.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

void ReleaseSdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

}  // namespace ksx
