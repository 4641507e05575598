#pragma once
// What SDL does not offer for an X11 window. Kept apart because Xlib's macros (None,
// Bool, Status...) clash with the player's names. Each does nothing on other video
// drivers.
#include <cstdint>

struct SDL_Window;

namespace ksx {

// The X11 window id (dialogs attach to it); 0 when the window is not an X11 window.
uint64_t NativeWindowId(SDL_Window* window);

// The title bar's boxes and the window's allowed actions, as a window-manager hint:
// managers that honour Motif hints drop the boxes and actions the player removed.
void SetWindowManagerHints(SDL_Window* window, bool caption, bool sizing, bool minimizeBox,
                           bool maximizeBox);

// Bottom of the stacking order, without activating the window.
void LowerWindow(SDL_Window* window);

// Whether a window manager runs (it honours full-screen requests; without one, the
// window must cover the screen by itself).
bool HasWindowManager(SDL_Window* window);
// Moves and sizes the system window directly, for desktops without a window manager.
void PlaceWindow(SDL_Window* window, int x, int y, int width, int height);

// Shows and hides a pop-up without giving it the keyboard focus, which SDL hands every
// window it shows when no window manager runs. Other video drivers go through SDL.
void ShowWithoutFocus(SDL_Window* window);
void HidePopupWindow(SDL_Window* window);

}  // namespace ksx
