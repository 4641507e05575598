#pragma once
// The key router: the names keys have for `Script` objects (their key field holds
// them), the modifier state a binding asks for, and which script a key press runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/page_manager.h"
#include "document/page_object.h"

namespace ksx {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// The state of an input event's modifier bits (kModShift, kModCtrl, kModAlt).
KeyModifiers ModifiersOf(uint32_t eventModifiers);

// Which arrow keys are down. A held arrow names every key pressed meanwhile.
struct HeldArrows {
  bool down = false;
  bool up = false;
  bool left = false;
  bool right = false;
};

// Follows a key going down or up; other keys leave `held` alone.
void TrackHeldArrow(HeldArrows& held, int32_t virtualKey, bool isDown);

// The router's name for a key press: the key's own character (letters and digits name
// themselves; F2–F12 and the keypad operators their labels), replaced by the last held
// arrow of DOWN, UP, LEFT, RIGHT, replaced in turn by the named keys (BACK, TAB, ENTER,
// ESC, SPACE, PAGEUP, PAGEDOWN, END, HOME, INSERT, DELETE, keypad digits, F1); upper
// case. Empty for control codes. An arrow being pressed counts as held.
std::string RouterKeyName(int32_t virtualKey, const HeldArrows& held = {});

// The key a name stands for: the key that carries the name without any arrow held;
// none for names no key has. Names compare exactly (they are upper case).
std::optional<int32_t> RouterKeyCode(std::string_view name);

// Whether `object` is a `Script` bound to the key `name` with exactly these modifiers.
bool IsKeyScriptFor(const PageObject& object, std::string_view name, KeyModifiers modifiers);

// The first bound `Script` in drawing order on the current page, else on the master
// layer; none without a current page or an empty name.
PageObject* FindKeyScript(CPageManager& pages, std::string_view name, KeyModifiers modifiers);

struct KeyPress {
  int32_t virtualKey = 0;
  KeyModifiers modifiers;
  HeldArrows held;
};

// The `Script` a key-down (repeats included) runs, or none.
PageObject* RouteKey(CPageManager& pages, const KeyPress& press);

}  // namespace ksx
