/*
 * Copies a picture into a window's surface at its top-left, clipped to the window, then shows it.
 */
#include "platform/sdl/window_picture.h"

namespace ksx {

void DrawPictureIn(SDL_Window* window, const Surface32& picture) {
  SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!target) return;
  // Wraps the pixels without copying them. The blit only reads them, and blending is off so the
  // fourth byte is ignored.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.pixels.data()),
                                                           picture.width, picture.height, 32, picture.width * 4,
                                                           SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(source, nullptr, target, nullptr);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurface(window);
}

}  // namespace ksx
