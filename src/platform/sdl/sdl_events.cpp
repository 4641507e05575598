/*
 * Turns SDL events into the player's InputEvent values. TranslateSdlEvent drops events addressed
 * to another SDL window and shifts mouse coordinates from the SDL window into the client area. It
 * maps keys to virtual-key codes and converts typed text from UTF-8. A key's code comes first from
 * the layout's keycode: letters, digits, function and keypad keys by range, the rest from kKeys.
 * Failing that, it comes from the key's physical position. EventWindowId lets other windows, such
 * as the viewer, claim their own events before translation.
 */
#include "platform/sdl/sdl_events.h"

#include <utility>

#include "base/ansi.h"

namespace ksx {
namespace {

// Codes the player's key routing may see beyond the ones it names itself.
namespace xvk {
// Values in the same virtual-key numbering as vk, returned unchanged to the player's key routing.
inline constexpr int32_t kPause = 0x13;
inline constexpr int32_t kCapital = 0x14;
inline constexpr int32_t kSnapshot = 0x2C;
inline constexpr int32_t kLWin = 0x5B;
inline constexpr int32_t kRWin = 0x5C;
inline constexpr int32_t kApps = 0x5D;
inline constexpr int32_t kNumpad0 = 0x60;
inline constexpr int32_t kMultiply = 0x6A;
inline constexpr int32_t kAdd = 0x6B;
inline constexpr int32_t kSubtract = 0x6D;
inline constexpr int32_t kDecimal = 0x6E;
inline constexpr int32_t kDivide = 0x6F;
inline constexpr int32_t kNumLock = 0x90;
inline constexpr int32_t kScroll = 0x91;
}  // namespace xvk

// Searched one entry at a time after the range checks in KeyFromCode. Several SDL keys share one
// code: both Shift keys give vk::kShift and all three Enter keys give vk::kReturn, so which one
// was pressed is lost.
constexpr std::pair<SDL_Keycode, int32_t> kKeys[] = {
    {SDLK_BACKSPACE, vk::kBack},       {SDLK_TAB, vk::kTab},
    {SDLK_RETURN, vk::kReturn},        {SDLK_KP_ENTER, vk::kReturn},
    {SDLK_RETURN2, vk::kReturn},       {SDLK_ESCAPE, vk::kEscape},
    {SDLK_SPACE, vk::kSpace},          {SDLK_PAGEUP, vk::kPrior},
    {SDLK_PAGEDOWN, vk::kNext},        {SDLK_END, vk::kEnd},
    {SDLK_HOME, vk::kHome},            {SDLK_LEFT, vk::kLeft},
    {SDLK_UP, vk::kUp},                {SDLK_RIGHT, vk::kRight},
    {SDLK_DOWN, vk::kDown},            {SDLK_INSERT, vk::kInsert},
    {SDLK_DELETE, vk::kDelete},        {SDLK_LSHIFT, vk::kShift},
    {SDLK_RSHIFT, vk::kShift},         {SDLK_LCTRL, vk::kControl},
    {SDLK_RCTRL, vk::kControl},        {SDLK_LALT, vk::kMenu},
    {SDLK_RALT, vk::kMenu},            {SDLK_MODE, vk::kMenu},
    {SDLK_PAUSE, xvk::kPause},         {SDLK_CAPSLOCK, xvk::kCapital},
    {SDLK_PRINTSCREEN, xvk::kSnapshot}, {SDLK_LGUI, xvk::kLWin},
    {SDLK_RGUI, xvk::kRWin},           {SDLK_APPLICATION, xvk::kApps},
    {SDLK_KP_MULTIPLY, xvk::kMultiply}, {SDLK_KP_PLUS, xvk::kAdd},
    {SDLK_KP_MINUS, xvk::kSubtract},   {SDLK_KP_PERIOD, xvk::kDecimal},
    {SDLK_KP_DIVIDE, xvk::kDivide},    {SDLK_NUMLOCKCLEAR, xvk::kNumLock},
    {SDLK_SCROLLLOCK, xvk::kScroll},
    // The punctuation keys of a US keyboard (VK_OEM_1 and its neighbours).
    {SDLK_SEMICOLON, 0xBA},            {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},                {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},               {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},            {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},            {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

// The same punctuation by position, for layouts whose symbols there are not ASCII.
constexpr std::pair<SDL_Scancode, int32_t> kPunctuationPositions[] = {
    {SDL_SCANCODE_SEMICOLON, 0xBA},  {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_COMMA, 0xBC},      {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},     {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},      {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 0xDC},  {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
};

// The range checks map runs of consecutive SDL keycodes onto consecutive codes. For example,
// SDLK_c is two past SDLK_a and gives 'C', and SDLK_F14 gives vk::kF1 + 13. Returns 0 when nothing
// matches, which callers treat as no code.
int32_t KeyFromCode(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + (key - SDLK_F1);
  // F13 to F24 continue after F12, so F13 lands twelve codes past vk::kF1.
  if (key >= SDLK_F13 && key <= SDLK_F24) return vk::kF1 + 12 + (key - SDLK_F13);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return xvk::kNumpad0 + 1 + (key - SDLK_KP_1);
  // The keypad's 0 is checked on its own because the range above covers only 1 to 9.
  if (key == SDLK_KP_0) return xvk::kNumpad0;
  for (const auto& [code, virtualKey] : kKeys) {
    if (code == key) return virtualKey;
  }
  return 0;
}

MouseButton ButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    default: return MouseButton::None;
  }
}

}  // namespace

// Events that carry no window, such as SDL_QUIT, give 0, which ForOtherWindow never treats as
// foreign.
uint32_t EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
  }
}

namespace {

// An event is foreign only when both ids are known and differ. A context id of 0, or an event
// without a window, lets it through.
bool ForOtherWindow(uint32_t eventWindow, const EventContext& context) {
  return context.windowId != 0 && eventWindow != 0 && eventWindow != context.windowId;
}

// Mouse events get their modifier state from the context's keyMods. Coordinates become
// client-relative: with clientOrigin (0, 20), an SDL y of 25 becomes 5.
InputEvent MouseEvent(InputKind kind, MouseButton button, int32_t x, int32_t y,
                      const EventContext& context) {
  InputEvent e;
  e.kind = kind;
  e.button = button;
  e.x = x - context.clientOrigin.x;
  e.y = y - context.clientOrigin.y;
  e.modifiers = ModifiersFromSdl(context.keyMods);
  return e;
}

}  // namespace

int32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode) {
  // A layout keycode that maps wins, so on a layout whose A position types 'q' the key reports
  // 'Q'.
  if (int32_t code = KeyFromCode(key)) return code;
  // A letter key of a layout whose letter is not in a-z still has its place's code.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z && (key & SDLK_SCANCODE_MASK) == 0 &&
      key > 0x7F) {
    // Reached only for a non-ASCII character keycode without SDLK_SCANCODE_MASK, so keys such as
    // the arrows never come here. The letter follows the physical place: SDL_SCANCODE_A gives 'A'.
    return 'A' + (scancode - SDL_SCANCODE_A);
  }
  // Reached only when the keycode itself had no code. ASCII punctuation has already matched in
  // kKeys, so this catches layouts whose punctuation places produce other symbols.
  for (const auto& [place, virtualKey] : kPunctuationPositions) {
    if (place == scancode) return virtualKey;
  }
  return 0;
}

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and right keys, so either side sets the
// flag. GUI and lock states are not passed on.
uint32_t ModifiersFromSdl(uint16_t keyMods) {
  uint32_t mods = 0;
  if (keyMods & KMOD_SHIFT) mods |= kModShift;
  if (keyMods & KMOD_CTRL) mods |= kModCtrl;
  if (keyMods & KMOD_ALT) mods |= kModAlt;
  return mods;
}

std::optional<InputEvent> TranslateSdlEvent(const SDL_Event& event, const EventContext& context) {
  switch (event.type) {
    // SDL_QUIT carries no window and is always passed on as a close request.
    case SDL_QUIT: {
      InputEvent e;
      e.kind = InputKind::CloseRequest;
      return e;
    }
    case SDL_MOUSEMOTION:
      if (ForOtherWindow(event.motion.windowID, context)) return std::nullopt;
      return MouseEvent(InputKind::MouseMove, MouseButton::None, event.motion.x, event.motion.y, context);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ForOtherWindow(event.button.windowID, context)) return std::nullopt;
      MouseButton button = ButtonFromSdl(event.button.button);
      // Buttons other than left and right, such as the middle one, produce nothing.
      if (button == MouseButton::None) return std::nullopt;
      InputKind kind = InputKind::MouseUp;
      // Releases stay MouseUp whatever the click count. For presses, clicks of 2 and 4 become
      // MouseDoubleClick while 1 and 3 stay MouseDown.
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        // Every second press of a run of quick clicks is a double click, as on Windows.
        kind = (event.button.clicks >= 2 && event.button.clicks % 2 == 0) ? InputKind::MouseDoubleClick
                                                                           : InputKind::MouseDown;
      }
      return MouseEvent(kind, button, event.button.x, event.button.y, context);
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (ForOtherWindow(event.key.windowID, context)) return std::nullopt;
      int32_t code = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
      // Keys without a code are dropped entirely, both press and release.
      if (code == 0) return std::nullopt;
      InputEvent e;
      e.kind = event.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
      e.key = code;
      e.modifiers = ModifiersFromSdl(event.key.keysym.mod);
      // Auto-repeat is reported only on presses.
      e.repeat = event.type == SDL_KEYDOWN && event.key.repeat != 0;
      return e;
    }
    case SDL_TEXTINPUT: {
      if (ForOtherWindow(event.text.windowID, context)) return std::nullopt;
      InputEvent e;
      e.kind = InputKind::Text;
      e.text = Utf8ToAnsi(event.text.text);
      // When the conversion leaves nothing, no Text event is sent.
      if (e.text.empty()) return std::nullopt;
      return e;
    }
    case SDL_WINDOWEVENT: {
      if (ForOtherWindow(event.window.windowID, context)) return std::nullopt;
      InputEvent e;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: e.kind = InputKind::CloseRequest; return e;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = InputKind::Activated; return e;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = InputKind::Deactivated; return e;
        case SDL_WINDOWEVENT_EXPOSED: e.kind = InputKind::Exposed; return e;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          e.kind = InputKind::Resized;
          // Resized carries the new size, width in x and height in y, not a position.
          e.x = event.window.data1;
          e.y = event.window.data2;
          return e;
        case SDL_WINDOWEVENT_MOVED:
          // SDL reports where the client area went; the player thinks in outer corners.
          e.kind = InputKind::Moved;
          // Subtracting the frame gives the outer top-left: with frame.left 8 and an SDL x of 108,
          // x is 100.
          e.x = event.window.data1 - context.frame.left;
          e.y = event.window.data2 - context.frame.top;
          return e;
        // Other window events, such as shown or hidden changes, are dropped.
        default: return std::nullopt;
      }
    }
    default: return std::nullopt;
  }
}

}  // namespace ksx
