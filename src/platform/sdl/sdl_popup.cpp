/*
 * Shows bubble-help pictures in one pop-up window, created on the first valid show and reused,
 * mapped and unmapped through the X11 helpers.
 */
#include "platform/sdl/sdl_popup.h"

#include <algorithm>

#include "platform/sdl/window_picture.h"
#include "platform/sdl/x11_window.h"

namespace ksx {

void SdlPopup::destroy() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlPopup::show(const Surface32& picture, Point screenTopLeft) {
  // A picture whose pixel count differs from width times height counts as no picture and hides the
  // pop-up.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
    hide();
    return;
  }
  if (!window_) {
    window_ = SDL_CreateWindow("", screenTopLeft.x, screenTopLeft.y, picture.width, picture.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_TOOLTIP |
                                   SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
    // If creation fails nothing is shown; the next show tries again.
    if (!window_) return;
  }
  // The window is reused, so each show resizes and moves it to fit the new picture.
  SDL_SetWindowSize(window_, picture.width, picture.height);
  SDL_SetWindowPosition(window_, screenTopLeft.x, screenTopLeft.y);
  ShowWithoutFocus(window_);
  DrawPictureIn(window_, picture);
}

void SdlPopup::hide() {
  if (window_) HidePopupWindow(window_);
}

}  // namespace ksx
