/*
 * Tests the translation from SDL keycodes and events to the player's key codes and InputEvent
 * values, with no display open. VirtualKeyFromSdl maps a keycode and scancode to a virtual key,
 * and KeyNameFromCode and KeyCodeFromName convert between that key and its name. TranslateSdlEvent
 * reads an EventContext holding the window id to accept, the client origin, the frame and the
 * current modifiers. It returns nullopt for events it drops.
 */
#include "platform/sdl/sdl_events.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ksx {
namespace {

TEST(SdlKeys, EveryKeyOfTheEventsFileHasItsName) {
  struct Case {
    SDL_Keycode key;
    SDL_Scancode scancode;
    const char* name;
  };
  // Each case goes from key to code to name and back, so the name tables must agree with
  // VirtualKeyFromSdl. Both Enter keys share one name and therefore one code.
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, "A"},           {SDLK_z, SDL_SCANCODE_Z, "Z"},
      {SDLK_0, SDL_SCANCODE_0, "0"},           {SDLK_9, SDL_SCANCODE_9, "9"},
      {SDLK_F1, SDL_SCANCODE_F1, "F1"},        {SDLK_F10, SDL_SCANCODE_F10, "F10"},
      {SDLK_F12, SDL_SCANCODE_F12, "F12"},     {SDLK_RETURN, SDL_SCANCODE_RETURN, "ENTER"},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, "ENTER"}, {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, "ESC"},
      {SDLK_TAB, SDL_SCANCODE_TAB, "TAB"},     {SDLK_SPACE, SDL_SCANCODE_SPACE, "SPACE"},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, "BACK"}, {SDLK_DELETE, SDL_SCANCODE_DELETE, "DELETE"},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, "INSERT"}, {SDLK_HOME, SDL_SCANCODE_HOME, "HOME"},
      {SDLK_END, SDL_SCANCODE_END, "END"},     {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, "PAGEUP"},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, "PAGEDOWN"}, {SDLK_LEFT, SDL_SCANCODE_LEFT, "LEFT"},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, "RIGHT"}, {SDLK_UP, SDL_SCANCODE_UP, "UP"},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, "DOWN"},
      // A letter key whose layout symbol is not ASCII (Cyrillic ef) keeps its place's letter.
      {SDL_Keycode(0x444), SDL_SCANCODE_A, "A"},
  };
  for (const Case& c : cases) {
    int32_t code = VirtualKeyFromSdl(c.key, c.scancode);
    EXPECT_EQ(KeyNameFromCode(code), c.name) << c.name;
    EXPECT_EQ(KeyCodeFromName(c.name), code) << c.name;
  }
}

TEST(SdlKeys, KeysBeyondTheEventsFile) {
  struct Case {
    SDL_Keycode key;
    SDL_Scancode scancode;
    int32_t code;
  };
  // Side-specific modifier keys give the generic modifier codes, and keypad 0 and 5 land five
  // apart from 0x60. A key with no mapping, such as volume up, gives 0.
  const Case cases[] = {
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, vk::kShift}, {SDLK_RCTRL, SDL_SCANCODE_RCTRL, vk::kControl},
      {SDLK_RALT, SDL_SCANCODE_RALT, vk::kMenu},      {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},           {SDLK_F13, SDL_SCANCODE_F13, 0x7C},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA}, {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
      // A German o-umlaut sits where a US keyboard has its semicolon.
      {SDL_Keycode(0xF6), SDL_SCANCODE_SEMICOLON, 0xBA},
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scancode), c.code) << c.key;
}

// Builds a button event for window 7 by default, the id the context below accepts.
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, int x, int y, Uint32 window = 7) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = window;
  e.button.button = button;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST(SdlEvents, MouseButtonsInClientPixels) {
  EventContext context;
  context.windowId = 7;
  // Positions have the client origin taken off, so (110, 65) minus (100, 50) gives (10, 15) in
  // every accepted case. A left and a right modifier bit each become the single flag.
  context.clientOrigin = {100, 50};
  context.keyMods = KMOD_LSHIFT | KMOD_RCTRL;
  struct Case {
    SDL_Event event;
    std::optional<InputKind> kind;
    MouseButton button;
  };
  // An even click count is a double click and an odd one a plain press, so 3 gives MouseDown and 4
  // gives MouseDoubleClick. A middle button, or an event for another window, is dropped.
  const Case cases[] = {
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 110, 65), InputKind::MouseDown, MouseButton::Left},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 110, 65), InputKind::MouseDoubleClick, MouseButton::Left},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 110, 65), InputKind::MouseDown, MouseButton::Left},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 4, 110, 65), InputKind::MouseDoubleClick, MouseButton::Right},
      {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 110, 65), InputKind::MouseUp, MouseButton::Right},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 110, 65), std::nullopt, MouseButton::None},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 110, 65, 8), std::nullopt, MouseButton::None},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::optional<InputEvent> e = TranslateSdlEvent(cases[i].event, context);
    ASSERT_EQ(e.has_value(), cases[i].kind.has_value()) << i;
    if (!e) continue;
    EXPECT_EQ(e->kind, *cases[i].kind) << i;
    EXPECT_EQ(e->button, cases[i].button) << i;
    EXPECT_EQ(e->x, 10) << i;
    EXPECT_EQ(e->y, 15) << i;
    EXPECT_EQ(e->modifiers, kModShift | kModCtrl) << i;
  }
}

TEST(SdlEvents, KeysTextAndWindowEvents) {
  EventContext context;
  context.windowId = 7;
  context.frame = {4, 30, 4, 4};

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = 7;
  key.key.repeat = 1;
  key.key.keysym.sym = SDLK_F5;
  key.key.keysym.scancode = SDL_SCANCODE_F5;
  key.key.keysym.mod = KMOD_LALT;
  std::optional<InputEvent> e = TranslateSdlEvent(key, context);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputKind::KeyDown);
  EXPECT_EQ(e->key, vk::kF1 + 4);
  EXPECT_TRUE(e->repeat);
  EXPECT_EQ(e->modifiers, kModAlt);
  // The same event as a release still carries a repeat field of 1, but it reports no repeat.
  key.type = SDL_KEYUP;
  e = TranslateSdlEvent(key, context);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputKind::KeyUp);
  EXPECT_FALSE(e->repeat);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = 7;
  std::strcpy(text.text.text, "\xE2\x82\xAC\xC3\xA9x");  // euro sign, e acute, x
  e = TranslateSdlEvent(text, context);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputKind::Text);
  EXPECT_EQ(e->text, "\x80\xE9x");

  struct Case {
    Uint8 event;
    int data1, data2;
    std::optional<InputKind> kind;
    int32_t x, y;
  };
  // Moves take off the frame's left and top, so (104, 130) minus (4, 30) gives (100, 100).
  // Pointer-enter has no InputEvent.
  const Case windowCases[] = {
      {SDL_WINDOWEVENT_CLOSE, 0, 0, InputKind::CloseRequest, 0, 0},
      {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, InputKind::Activated, 0, 0},
      {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, InputKind::Deactivated, 0, 0},
      {SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480, InputKind::Resized, 640, 480},
      // SDL reports the client corner; the player gets the outer one.
      {SDL_WINDOWEVENT_MOVED, 104, 130, InputKind::Moved, 100, 100},
      {SDL_WINDOWEVENT_EXPOSED, 0, 0, InputKind::Exposed, 0, 0},
      {SDL_WINDOWEVENT_ENTER, 0, 0, std::nullopt, 0, 0},
  };
  for (const Case& c : windowCases) {
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.windowID = 7;
    w.window.event = c.event;
    w.window.data1 = c.data1;
    w.window.data2 = c.data2;
    e = TranslateSdlEvent(w, context);
    ASSERT_EQ(e.has_value(), c.kind.has_value()) << int(c.event);
    if (!e) continue;
    EXPECT_EQ(e->kind, *c.kind) << int(c.event);
    EXPECT_EQ(e->x, c.x) << int(c.event);
    EXPECT_EQ(e->y, c.y) << int(c.event);
  }

  SDL_Event quit{};
  // SDL_QUIT carries no window id and still becomes a close request.
  quit.type = SDL_QUIT;
  e = TranslateSdlEvent(quit, context);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->kind, InputKind::CloseRequest);
}

}  // namespace
}  // namespace ksx
