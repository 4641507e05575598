/*
 * Works on the X11 window behind an SDL window for things SDL does not offer: Motif decoration
 * hints, lowering, placing, showing without focus and a window-manager check. Each function first
 * asks X11Of for the display and window. On other video drivers that pair is empty, and the
 * function then does nothing, falls back to SDL or returns a default.
 */
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace ksx {
namespace {

struct X11Window {
  ::Display* display = nullptr;
  ::Window window = 0;
};

X11Window X11Of(SDL_Window* window) {
  if (!window) return {};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Any failure, or a subsystem other than X11, yields a null display, which the callers test.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// The Motif hint record: five longs, as the property format 32 carries them.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};

constexpr unsigned long kHintFunctions = 1, kHintDecorations = 2;
constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16,
                        kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16,
                        kDecorMinimize = 32, kDecorMaximize = 64;

}  // namespace

// 0 when the window is not an X11 window.
uint64_t NativeWindowId(SDL_Window* window) { return X11Of(window).window; }

void SetWindowManagerHints(SDL_Window* window, bool caption, bool sizing, bool minimizeBox,
                           bool maximizeBox) {
  X11Window x = X11Of(window);
  if (!x.display) return;
  // Resizing is offered only together with a caption.
  bool resizable = caption && sizing;
  MotifHints hints{};
  hints.flags = kHintFunctions | kHintDecorations;
  // Moving and closing are always allowed. Without a caption, decorations stay 0, so no title or
  // border is asked for.
  hints.functions = kFuncMove | kFuncClose | (resizable ? kFuncResize : 0) |
                    (minimizeBox ? kFuncMinimize : 0) | (maximizeBox ? kFuncMaximize : 0);
  if (caption) {
    hints.decorations = kDecorBorder | kDecorTitle | kDecorMenu | (resizable ? kDecorResizeHandle : 0) |
                        (minimizeBox ? kDecorMinimize : 0) | (maximizeBox ? kDecorMaximize : 0);
  }
  Atom atom = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
  // With format 32, Xlib reads each element as a long, so the count is the five fields of
  // MotifHints.
  XChangeProperty(x.display, x.window, atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);
  XFlush(x.display);
}

void LowerWindow(SDL_Window* window) {
  X11Window x = X11Of(window);
  if (!x.display) return;
  XLowerWindow(x.display, x.window);
  XFlush(x.display);
}

bool HasWindowManager(SDL_Window* window) {
  X11Window x = X11Of(window);
  // Without X11 access, a window manager is assumed present.
  if (!x.display) return true;
  ::Window root = DefaultRootWindow(x.display);
  Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // A manager counts as running only when the root window's property holds exactly one window.
  bool found = XGetWindowProperty(x.display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                  &after, &data) == Success &&
               data && count == 1;
  if (data) XFree(data);
  return found;
}

void PlaceWindow(SDL_Window* window, int x, int y, int width, int height) {
  X11Window w = X11Of(window);
  if (!w.display || width <= 0 || height <= 0) return;
  // Sizes are checked above because the request takes unsigned values. XSync waits until the
  // server has handled the move and the raise.
  XMoveResizeWindow(w.display, w.window, x, y, unsigned(width), unsigned(height));
  XRaiseWindow(w.display, w.window);
  XSync(w.display, False);
}

void ShowWithoutFocus(SDL_Window* window) {
  X11Window x = X11Of(window);
  if (!x.display) {
    SDL_ShowWindow(window);
    return;
  }
  // Mapped and raised directly through X rather than through SDL_ShowWindow. XSync makes the map
  // take effect before the caller draws into the window.
  XMapRaised(x.display, x.window);
  XSync(x.display, False);
}

void HidePopupWindow(SDL_Window* window) {
  X11Window x = X11Of(window);
  if (!x.display) {
    SDL_HideWindow(window);
    return;
  }
  // SDL learns of the map only when it next reads events, so it might think the
  // window hidden still.
  XUnmapWindow(x.display, x.window);
  XSync(x.display, False);
}

}  // namespace ksx
