#pragma once
// SDL's events in the terms of the player's window: virtual-key codes, client
// coordinates, Windows-1252 text.
#include <SDL.h>

#include <optional>

#include "base/geometry.h"
#include "platform/display.h"
#include "platform/input_event.h"

namespace ksx {

// The virtual-key code of a key; 0 for keys the player has no code for. Letters and
// digits follow the keyboard layout; other keys whose layout symbol is no ASCII
// character are named by their position.
int32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
uint32_t ModifiersFromSdl(uint16_t keyMods);

struct EventContext {
  uint32_t windowId = 0;  // events of other windows are dropped; 0 takes all
  Point clientOrigin;     // where the client area sits inside the SDL window
  FrameExtents frame;     // added back to report the outer position of a move
  uint16_t keyMods = 0;   // modifier state for mouse events, which carry none
};

// The window an input or window event is for; 0 for other events.
uint32_t EventWindowId(const SDL_Event& event);

// None for events the player has no use for.
std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& event, const EventContext& context);

}  // namespace ksx
