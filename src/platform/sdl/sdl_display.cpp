/*
 * Drives one SDL window for the player through SDL's window surface, and routes events for the
 * viewer and backdrop windows away from it. Title, style, outline, z-order, client size and
 * position are kept in members so createWindow can build a window, plain or shaped, and reapply
 * them, and rebuildWindow can swap one window for another without losing state. In a full-screen
 * mode (fullScreen_) the window covers the mode while the client area is drawn at clientOrigin().
 * presentedInto_ records which window surface has already been cleared and drawn, so present() and
 * exposes know when a full repaint is needed. Events are pumped in batches into pending_, where
 * rebuilds and mode changes also queue synthetic Exposed events, and desktop changes are
 * registered with the exit guard so they are undone at exit or on a fatal signal.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <vector>

#include "base/ansi.h"
#include "base/pixels.h"
#include "platform/sdl/exit_guard.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/x11_window.h"

namespace ksx {
namespace {

// The event wake() posts; registered once per process.
uint32_t WakeEventType() {
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

// Maps the player's cursor kinds to SDL's; any value outside the switch falls back to the arrow.
SDL_SystemCursor SdlCursorOf(SystemCursor cursor) {
  switch (cursor) {
    case SystemCursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

// A surface is used only when its pixel count matches width times height, so blits and cursor
// creation never read past the vector.
bool WellFormed(const Surface32& s) {
  return s.width > 0 && s.height > 0 && s.pixels.size() == size_t(s.width) * size_t(s.height);
}

InputEvent ExposedEvent() {
  InputEvent e;
  e.kind = InputKind::Exposed;
  return e;
}

// Exit-guard callback; its context is the SdlDisplay that Open registered.
void UndoForExit(void* display) { static_cast<SdlDisplay*>(display)->undoDesktopChanges(); }

}  // namespace

// On any failure the unique_ptr destroys the partial display, whose destructor releases SDL video
// only when videoAcquired_ says it was acquired.
std::unique_ptr<SdlDisplay> SdlDisplay::Open(std::string* error) {
  std::unique_ptr<SdlDisplay> display(new SdlDisplay());
  if (!AcquireSdlVideo(error)) return nullptr;
  display->videoAcquired_ = true;
  // Registered here so the event type exists before any wake() can post it.
  WakeEventType();
  if (!display->createWindow(false, error)) return nullptr;
  // When all exit-guard slots are taken this is -1; the display still works, only without the undo
  // at exit.
  display->exitUndoId_ = AddExitUndo(UndoForExit, display.get());
  return display;
}

// Desktop changes are undone and the exit undo dropped before anything is freed, so the guard can
// never call into a destroyed display.
SdlDisplay::~SdlDisplay() {
  if (window_) undoDesktopChanges();
  RemoveExitUndo(exitUndoId_);
  for (auto& [handle, cursor] : cursors_) SDL_FreeCursor(cursor);
  for (auto& [kind, cursor] : systemCursors_) SDL_FreeCursor(cursor);
  popup_.destroy();
  viewer_.destroy();
  backdrop_.destroy();
  if (window_) SDL_DestroyWindow(window_);
  if (videoAcquired_) ReleaseSdlVideo();
}

// Builds a hidden window from the stored style, z-order, client size and title; a zero size
// becomes 1 because SDL needs a positive size.
bool SdlDisplay::createWindow(bool shaped, std::string* error) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!style_.caption) flags |= SDL_WINDOW_BORDERLESS;
  if (style_.caption && style_.sizing) flags |= SDL_WINDOW_RESIZABLE;
  if (zOrder_ == ZOrder::Topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  int w = std::max(client_.width, 1), h = std::max(client_.height, 1);
  // SDL places a new shaped window off screen until its first shape; it is moved below.
  SDL_Window* window = shaped ? SDL_CreateShapedWindow(titleUtf8_.c_str(), 0, 0, w, h, flags)
                              : SDL_CreateWindow(titleUtf8_.c_str(), SDL_WINDOWPOS_CENTERED,
                                                 SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window) {
    if (error) *error = SDL_GetError();
    return false;
  }
  window_ = window;
  shaped_ = shaped;
  // Forces the next present() to blacken and fully draw the new window surface.
  presentedInto_ = nullptr;
  applyStyle();
  // A shaped window is always moved, since SDL starts it off screen.
  if (positioned_ || shaped) setPosition(position_);
  applyOutline();
  return true;
}

// Swaps in a new window, shaped or not, keeping position, full-screen mode, keyboard grab and
// shown state; if creation fails the old window stays and nothing changes.
void SdlDisplay::rebuildWindow(bool shaped) {
  SDL_Window* old = window_;
  bool wasShown = (SDL_GetWindowFlags(old) & SDL_WINDOW_SHOWN) != 0;
  if (!fullScreen_) {
    // Where the window is now, wherever the user or the system put it.
    position_ = position();
    positioned_ = true;
  }
  // createWindow assigns window_ only on success, so the old pointer is put back on failure.
  window_ = nullptr;
  if (!createWindow(shaped, nullptr)) {
    window_ = old;
    return;
  }
  // The grab is released on the old window before it is destroyed and set again on the new one
  // below.
  if (keyboardGrabbed_) SDL_SetWindowKeyboardGrab(old, SDL_FALSE);
  SDL_DestroyWindow(old);
  if (fullScreen_) {
    WindowSize mode = *fullScreen_;
    // setFullScreenMode records the mode again only when it succeeds; if the new window cannot
    // take it, the display ends up windowed.
    fullScreen_.reset();
    setFullScreenMode(mode);
  }
  if (keyboardGrabbed_) SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  if (wasShown) show();
  // What was shown lived in the old window.
  pending_.push_back(ExposedEvent());
}

// The UTF-8 title is kept so a rebuilt window gets it too.
void SdlDisplay::setTitle(std::string_view ansiTitle) {
  titleUtf8_ = AnsiToUtf8(ansiTitle);
  SDL_SetWindowTitle(window_, titleUtf8_.c_str());
}

void SdlDisplay::applyStyle() {
  // A shaped window never gets a border, even when the style has a caption.
  bool framed = style_.caption && !shaped_;
  SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(window_, framed && style_.sizing ? SDL_TRUE : SDL_FALSE);
  // SDL has no words for the title bar's boxes; the window manager gets a hint.
  SetWindowManagerHints(window_, framed, style_.sizing, style_.minimizeBox, style_.maximizeBox);
}

// Rebuilds only when the window's shaped-ness must change; otherwise border and resizability are
// changed in place.
void SdlDisplay::setStyle(const WindowStyle& style) {
  style_ = style;
  if (wantsShape() && !shaped_) {
    rebuildWindow(true);
  } else if (style_.caption && shaped_) {
    // A captioned window never keeps a shape.
    rebuildWindow(false);
  } else {
    applyStyle();
  }
}

// Frame sizes read from SDL are cached per kind (sizing or dialog) so frameExtents can answer for
// the other kind later; borderless, shaped and full-screen windows have no frame.
FrameExtents SdlDisplay::currentFrame() const {
  if (!style_.caption || shaped_ || fullScreen_) return {};
  int top = 0, left = 0, bottom = 0, right = 0;
  std::optional<FrameExtents>& known = style_.sizing ? sizingFrame_ : dialogFrame_;
  // An all-zero answer never overwrites a frame size already known.
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
      (top | left | bottom | right) != 0) {
    known = FrameExtents{left, top, right, bottom};
  }
  return known.value_or(FrameExtents{});
}

FrameExtents SdlDisplay::frameExtents(const WindowStyle& style) const {
  if (!style.caption) return {};
  // Same kind as the current window: measured live, which also refreshes the cache.
  if (style.sizing == style_.sizing && style_.caption) return currentFrame();
  // The window manager draws frames; one not seen yet counts as none.
  return (style.sizing ? sizingFrame_ : dialogFrame_).value_or(FrameExtents{});
}

void SdlDisplay::setClientSize(WindowSize size) {
  // SDL's window surface is one allocation of 32-bit pixels; past this it overflows.
  const ClientArea fit = ClampClientArea(size.width, size.height);
  // client_ keeps the clamped size the player asked for, even in full screen.
  client_ = {fit.width, fit.height};
  if (fullScreen_) {
    // The client area sits inside the mode; what surrounds it must be cleared.
    presentedInto_ = nullptr;
    applyOutline();
    pending_.push_back(ExposedEvent());
    return;
  }
  SDL_SetWindowSize(window_, std::max(client_.width, 1), std::max(client_.height, 1));
  applyOutline();
}

// Topmost sets always-on-top, Bottom lowers the window, and otherwise a shown window is raised.
void SdlDisplay::applyZOrder() {
  SDL_SetWindowAlwaysOnTop(window_, zOrder_ == ZOrder::Topmost ? SDL_TRUE : SDL_FALSE);
  if (zOrder_ == ZOrder::Bottom) {
    LowerWindow(window_);
  } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) {
    SDL_RaiseWindow(window_);
  }
}

void SdlDisplay::setZOrder(ZOrder order) {
  zOrder_ = order;
  applyZOrder();
}

// Takes the outer top-left and moves the SDL window by the frame, e.g. frame left 4 and top 24
// with outer (100,50) puts the client at (104,74).
void SdlDisplay::setPosition(Point outerTopLeft) {
  position_ = outerTopLeft;
  positioned_ = true;
  // In full screen the stored place becomes clientOrigin, so the shape is redone and a redraw
  // requested.
  if (fullScreen_) {
    presentedInto_ = nullptr;
    applyOutline();
    pending_.push_back(ExposedEvent());
    return;
  }
  FrameExtents frame = currentFrame();
  SDL_SetWindowPosition(window_, outerTopLeft.x + frame.left, outerTopLeft.y + frame.top);
}

Point SdlDisplay::position() const {
  // In full screen the window's place is where the client area is drawn inside the mode.
  if (fullScreen_) return clientOrigin();
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  FrameExtents frame = currentFrame();
  return {x - frame.left, y - frame.top};
}

WindowSize SdlDisplay::screenSize() const {
  // In full screen the mode's size counts as both screen and work area.
  if (fullScreen_) return *fullScreen_;
  int index = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(index, &mode) != 0) return {};
  return {mode.w, mode.h};
}

WindowSize SdlDisplay::workAreaSize() const {
  if (fullScreen_) return *fullScreen_;
  SDL_Rect usable{};
  // Falls back to the whole screen's size when the usable bounds cannot be read.
  if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable) != 0) return screenSize();
  return {usable.w, usable.h};
}

int32_t SdlDisplay::screenBitsPerPixel() const {
  SDL_DisplayMode mode{};
  // 32 is reported when the mode cannot be read.
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window_), 0), &mode) != 0) return 32;
  // True colour is reported as 32 bits whether or not the system counts the spare byte.
  const int bits = int(SDL_BITSPERPIXEL(mode.format));
  // E.g. a 24-bit mode reports 32, a 16-bit mode stays 16.
  return bits >= 24 ? 32 : bits;
}

Point SdlDisplay::clientOrigin() const {
  if (!fullScreen_) return {};
  // In a mode of its own the window covers the screen; the client area keeps the
  // place the player gave the window, or the middle when it gave none.
  if (positioned_) return position_;
  // E.g. a 640x480 client area in an 800x600 mode starts at (80,60); a client larger than the mode
  // gives negative offsets.
  return {(fullScreen_->width - client_.width) / 2, (fullScreen_->height - client_.height) / 2};
}

void SdlDisplay::show() {
  SDL_ShowWindow(window_);
  coverScreenIfUnmanaged();
  // A Bottom window is lowered again after every show.
  if (zOrder_ == ZOrder::Bottom) LowerWindow(window_);
}

void SdlDisplay::coverScreenIfUnmanaged() {
  // SDL asks the window manager for full screen; a bare X server (a kiosk often has
  // no manager) needs the window placed over the screen directly.
  if (!fullScreen_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) || HasWindowManager(window_)) return;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) return;
  PlaceWindow(window_, bounds.x, bounds.y, bounds.w, bounds.h);
}

void SdlDisplay::hide() { SDL_HideWindow(window_); }
void SdlDisplay::minimize() { SDL_MinimizeWindow(window_); }

void SdlDisplay::maximize() {
  // Maximising is ignored while a full-screen mode is set.
  if (fullScreen_) return;
  if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) SDL_ShowWindow(window_);
  SDL_MaximizeWindow(window_);
}

void SdlDisplay::restore() {
  if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);
}

ShowState SdlDisplay::showState() const {
  Uint32 flags = SDL_GetWindowFlags(window_);
  // Either flag alone counts as hidden.
  if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_HIDDEN)) return ShowState::Hidden;
  if (flags & SDL_WINDOW_MINIMIZED) return ShowState::Minimized;
  if (flags & SDL_WINDOW_MAXIMIZED) return ShowState::Maximized;
  return ShowState::Normal;
}

void SdlDisplay::activate() {
  if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) SDL_ShowWindow(window_);
  // A minimised window is restored before it is raised.
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

// A new outline may need a rebuild into a shaped window; otherwise the existing shape mask is
// redrawn.
void SdlDisplay::setOutline(const std::optional<Region>& outline) {
  outline_ = outline;
  if (wantsShape() && !shaped_) {
    rebuildWindow(true);
  } else {
    applyOutline();
  }
}

// Builds a window-sized mask, transparent everywhere and opaque over the visible rects moved by
// clientOrigin and clipped to the window, then binarises its alpha at 128; unshaped windows are
// skipped.
void SdlDisplay::applyOutline() {
  if (!shaped_) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return;
  SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!mask) return;
  SDL_FillRect(mask, nullptr, SDL_MapRGBA(mask->format, 0, 0, 0, 0));
  Uint32 opaque = SDL_MapRGBA(mask->format, 255, 255, 255, 255);
  Point origin = clientOrigin();
  // Without an outline the shaped window shows its whole client area.
  Region visible = outline_ && !style_.caption ? *outline_
                                               : Region(Rect{0, 0, client_.width, client_.height});
  visible = visible.offset(origin.x, origin.y);
  Rect bounds{0, 0, w, h};
  for (const Rect& r : visible.rects()) {
    Rect c = r.intersect(bounds);
    if (c.isEmpty()) continue;
    SDL_Rect fill{c.left, c.top, int(c.width()), int(c.height())};
    SDL_FillRect(mask, &fill, opaque);
  }
  SDL_WindowShapeMode mode{};
  mode.mode = ShapeModeBinarizeAlpha;
  mode.parameters.binarizationCutoff = 128;
  SDL_SetWindowShape(window_, mask, &mode);
  SDL_FreeSurface(mask);
}

void SdlDisplay::setCursor(SystemCursor cursor) {
  // System cursors are made on first use and cached by kind; a failed creation leaves null and is
  // retried next time.
  SDL_Cursor*& made = systemCursors_[cursor];
  if (!made) made = SDL_CreateSystemCursor(SdlCursorOf(cursor));
  if (!made) return;
  SDL_SetCursor(made);
  SDL_ShowCursor(SDL_ENABLE);
}

CursorHandle SdlDisplay::createCursor(const Surface32& picture, Point hotSpot) {
  // 0 means no cursor: a malformed picture or an SDL failure.
  if (!WellFormed(picture)) return 0;
  // The spare byte is the opacity, so the pixels read as ARGB words.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
      picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return 0;
  // The hot spot is clamped into the picture, e.g. (40,-3) on a 32x32 picture becomes (31,0).
  int hotX = std::clamp(hotSpot.x, 0, picture.width - 1);
  int hotY = std::clamp(hotSpot.y, 0, picture.height - 1);
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
  // The surface only borrowed the picture's pixels, so it is freed as soon as the cursor exists.
  SDL_FreeSurface(surface);
  if (!cursor) return 0;
  // Each cursor gets a new handle and lives until the destructor frees it.
  CursorHandle handle = nextCursor_++;
  cursors_[handle] = cursor;
  return handle;
}

void SdlDisplay::setCursor(CursorHandle cursor) {
  auto it = cursors_.find(cursor);
  // Unknown handles are ignored.
  if (it == cursors_.end()) return;
  SDL_SetCursor(it->second);
  SDL_ShowCursor(SDL_ENABLE);
}

Point SdlDisplay::cursorScreenPosition() const {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return {x, y};
}

void SdlDisplay::captureMouse(bool on) {
  if (on == mouseCaptured_) return;
  // mouseCaptured_ becomes true only when capture was asked for and SDL succeeded.
  mouseCaptured_ = SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE) == 0 && on;
}

// Blacks out the whole surface; present then draws the client area over it.
void SdlDisplay::fillOutsideClient(SDL_Surface* target) {
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
}

// Copies the dirty part of the client area into the window surface at clientOrigin; a surface not
// drawn into before is blackened first and pushed whole, otherwise only the copied rectangle is
// pushed.
void SdlDisplay::present(const Surface32& clientArea, const Rect& dirty) {
  if (!WellFormed(clientArea)) return;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (!target) return;
  bool fresh = target != presentedInto_;
  if (fresh) {
    // A new window surface holds nothing shown yet.
    fillOutsideClient(target);
    presentedInto_ = target;
  }
  Rect area = dirty.intersect(Rect{0, 0, clientArea.width, clientArea.height});
  if (!area.isEmpty()) {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(clientArea.pixels.data()), clientArea.width, clientArea.height, 32,
        clientArea.width * 4, SDL_PIXELFORMAT_RGB888);
    if (source) {
      SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
      Point origin = clientOrigin();
      SDL_Rect from{area.left, area.top, int(area.width()), int(area.height())};
      SDL_Rect to{area.left + origin.x, area.top + origin.y, from.w, from.h};
      // SDL_BlitSurface clips and rewrites `to`, so the update below covers only what landed on
      // the surface.
      SDL_BlitSurface(source, &from, target, &to);
      SDL_FreeSurface(source);
      if (!fresh && to.w > 0 && to.h > 0) SDL_UpdateWindowSurfaceRects(window_, &to, 1);
    }
  }
  if (fresh) SDL_UpdateWindowSurface(window_);
}

// Needs a display mode of exactly this size on the window's display; returns false with nothing
// recorded when none matches or SDL refuses.
bool SdlDisplay::setFullScreenMode(WindowSize size) {
  if (size.width <= 0 || size.height <= 0) return false;
  int index = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  // Only a mode of exactly that size will do; a near one would scale the page.
  std::optional<SDL_DisplayMode> chosen;
  for (int i = 0, n = SDL_GetNumDisplayModes(index); i < n && !chosen; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(index, i, &mode) == 0 && mode.w == size.width && mode.h == size.height) {
      chosen = mode;
    }
  }
  if (!chosen) return false;
  if (SDL_SetWindowDisplayMode(window_, &*chosen) != 0) return false;
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) return false;
  fullScreen_ = size;
  // The mode brings a new surface with the client area at clientOrigin, so everything is redrawn
  // after the queued expose.
  presentedInto_ = nullptr;
  coverScreenIfUnmanaged();
  applyOutline();
  pending_.push_back(ExposedEvent());
  return true;
}

// Leaves full screen and puts back the windowed size, frame, position and shape; without a window
// manager the window is placed and sized directly.
void SdlDisplay::restoreMode() {
  if (!fullScreen_) return;
  SDL_SetWindowFullscreen(window_, 0);
  fullScreen_.reset();
  presentedInto_ = nullptr;
  SDL_SetWindowSize(window_, std::max(client_.width, 1), std::max(client_.height, 1));
  applyStyle();
  if (positioned_) setPosition(position_);
  if (!HasWindowManager(window_)) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    PlaceWindow(window_, x, y, std::max(client_.width, 1), std::max(client_.height, 1));
  }
  applyOutline();
  pending_.push_back(ExposedEvent());
}

void SdlDisplay::grabKeyboard(bool on) {
  keyboardGrabbed_ = on;
  SDL_SetWindowKeyboardGrab(window_, on ? SDL_TRUE : SDL_FALSE);
}

void SdlDisplay::inhibitScreenSaver(bool on) {
  screenSaverInhibited_ = on;
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void SdlDisplay::undoDesktopChanges() {
  // Each step runs only when its change is in force, so repeated calls do nothing more.
  if (keyboardGrabbed_) grabKeyboard(false);
  if (screenSaverInhibited_) inhibitScreenSaver(false);
  if (fullScreen_) {
    // Only what gives the screen back; this may run inside a signal handler.
    SDL_SetWindowFullscreen(window_, 0);
    fullScreen_.reset();
    presentedInto_ = nullptr;
  }
}

uint64_t SdlDisplay::nativeWindowId() const { return NativeWindowId(window_); }

// Drains every queued SDL event at once, then handles them in order: wake events are dropped,
// viewer and backdrop events consumed, the window's own size, move and expose events filtered, and
// the rest translated into pending_.
void SdlDisplay::pumpInto() {
  SDL_PumpEvents();
  std::vector<SDL_Event> events;
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) events.push_back(e);
  uint32_t id = SDL_GetWindowID(window_);
  // SDL drops the window surface as soon as it sees a new size, so a resize anywhere
  // in this batch means an expose in it cannot be answered from the old surface.
  for (const SDL_Event& ev : events) {
    if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == id &&
        ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      presentedInto_ = nullptr;
    }
  }
  // Taken once before the loop, so every event in the batch is translated against the same origin,
  // frame and modifier state.
  EventContext context;
  context.windowId = id;
  context.clientOrigin = clientOrigin();
  context.frame = currentFrame();
  context.keyMods = uint16_t(SDL_GetModState());
  for (const SDL_Event& ev : events) {
    if (ev.type == WakeEventType() || viewer_.take(ev)) continue;
    if (const SdlBackdrop::Taken taken = backdrop_.take(ev); taken != SdlBackdrop::Taken::NotMine) {
      // A click or focus on the backdrop restores a minimised player, or else activates it.
      if (taken == SdlBackdrop::Taken::BringPlayerForward) showState() == ShowState::Minimized ? restore() : activate();
      continue;
    }
    if (ev.type == SDL_WINDOWEVENT && ev.window.windowID == id) {
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (fullScreen_) continue;  // the mode's size, not the client area's
          // A windowed resize becomes the new client size, and the shape follows it.
          client_ = {ev.window.data1, ev.window.data2};
          applyOutline();
          break;
        case SDL_WINDOWEVENT_MOVED:
          // Moves in full screen are not passed on.
          if (fullScreen_) continue;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // The window surface still holds everything last shown.
          if (presentedInto_ && SDL_GetWindowSurface(window_) == presentedInto_) {
            SDL_UpdateWindowSurface(window_);
            continue;
          }
          // Otherwise the expose reaches the player, which must draw again.
          break;
        default: break;
      }
    }
    if (std::optional<InputEvent> input = TranslateSdlEvent(ev, context)) {
      pending_.push_back(std::move(*input));
    }
  }
}

std::optional<InputEvent> SdlDisplay::pollEvent() {
  // Pumps only when nothing is queued, so synthetic Exposed events come out before newer ones.
  if (pending_.empty()) pumpInto();
  if (pending_.empty()) return std::nullopt;
  InputEvent e = std::move(pending_.front());
  pending_.pop_front();
  return e;
}

bool SdlDisplay::waitForEvent(int32_t timeoutMs) {
  if (!pending_.empty()) return true;
  pumpInto();
  if (!pending_.empty()) return true;
  // Zero only polls; a negative timeout waits with no limit.
  if (timeoutMs == 0) return false;
  int got = timeoutMs < 0 ? SDL_WaitEvent(nullptr) : SDL_WaitEventTimeout(nullptr, timeoutMs);
  if (!got) return false;
  // Whatever ended the wait (a wake() included) ends it for the caller too.
  pumpInto();
  // pending_ may still be empty here when the waking event was consumed or dropped.
  return true;
}

// Posts an empty event of the registered type to end a waitForEvent; pumpInto drops it.
void SdlDisplay::wake() {
  SDL_Event e{};
  e.type = WakeEventType();
  SDL_PushEvent(&e);
}

}  // namespace ksx
