/*
 * Shows a picture in a borderless window without a taskbar entry, placed at the top-left of the
 * whole screen or its usable area on the player's display, and sorts SDL events into its own and
 * others'. show() creates the window once and keeps a copy of the picture so take() can repaint it
 * on expose or resize; a click or focus on it is reported so the caller brings the player forward.
 */
#include "platform/sdl/sdl_backdrop.h"

#include <algorithm>

#include "platform/sdl/sdl_events.h"
#include "platform/sdl/window_picture.h"

namespace ksx {

void SdlBackdrop::destroy() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlBackdrop::show(const Surface32& picture, bool fullScreen, SDL_Window* player) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
    return;
  // The player's display, or the first one when there is no player or SDL reports an error.
  const int display = player ? std::max(SDL_GetWindowDisplayIndex(player), 0) : 0;
  SDL_Rect area{0, 0, picture.width, picture.height};
  // When SDL cannot give the bounds, the area becomes all zeros and the window goes to 0,0.
  if (fullScreen ? SDL_GetDisplayBounds(display, &area) : SDL_GetDisplayUsableBounds(display, &area)) area = {};
  if (!window_) {
    window_ = SDL_CreateWindow("", area.x, area.y, picture.width, picture.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (!window_) return;
  }
  // Kept so later repaints in take() still have the picture.
  shown_ = picture;
  SDL_SetWindowPosition(window_, area.x, area.y);
  SDL_SetWindowSize(window_, picture.width, picture.height);
  SDL_ShowWindow(window_);
  DrawPictureIn(window_, shown_);
  // Keeps the player above the backdrop just shown.
  if (player) SDL_RaiseWindow(player);
}

SdlBackdrop::Taken SdlBackdrop::take(const SDL_Event& e) {
  // Events of other windows go back to the caller untouched.
  if (!window_ || EventWindowId(e) != SDL_GetWindowID(window_)) return Taken::NotMine;
  if (e.type == SDL_MOUSEBUTTONDOWN) return Taken::BringPlayerForward;
  if (e.type == SDL_WINDOWEVENT) {
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return Taken::BringPlayerForward;
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      DrawPictureIn(window_, shown_);
  }
  return Taken::Used;
}

}  // namespace ksx
