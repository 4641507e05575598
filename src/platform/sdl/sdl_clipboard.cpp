/*
 * Holds a share of the SDL video subsystem for its lifetime and converts clipboard text between
 * the player's ANSI strings and SDL's UTF-8.
 */
#include "platform/sdl/sdl_clipboard.h"

#include <SDL.h>

#include "base/ansi.h"
#include "platform/sdl/sdl_video.h"

namespace ksx {

std::unique_ptr<SdlClipboard> SdlClipboard::Open(std::string* error) {
  if (!AcquireSdlVideo(error)) return nullptr;
  return std::unique_ptr<SdlClipboard>(new SdlClipboard());
}

SdlClipboard::~SdlClipboard() { ReleaseSdlVideo(); }

std::string SdlClipboard::text() {
  char* utf8 = SDL_GetClipboardText();
  // A null result from SDL counts as an empty clipboard.
  if (!utf8) return {};
  std::string ansi = Utf8ToAnsi(utf8);
  SDL_free(utf8);
  return ansi;
}

bool SdlClipboard::setText(std::string_view ansi) {
  return SDL_SetClipboardText(AnsiToUtf8(ansi).c_str()) == 0;
}

}  // namespace ksx
