#pragma once
// What the window reports to the message loop. Keys carry Windows virtual-key codes,
// since the key routing and the scripts' key names are defined in those terms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

enum class InputKind {
  MouseMove,
  MouseDown,
  MouseUp,
  MouseDoubleClick,  // the second press of a double click, sent instead of MouseDown
  KeyDown,           // repeat set for auto-repeat
  KeyUp,
  Text,              // typed characters, Windows-1252
  CloseRequest,      // the window's close box or the system's close request
  Activated,         // the window became the active one
  Deactivated,       // the window lost the keyboard focus
  Resized,           // the client area changed size: width, height
  Moved,             // the window moved: x, y of its outer top-left corner
  Exposed,           // the system lost what was shown; everything must be presented again
};

enum class MouseButton { None, Left, Right };

// Modifier bits of input events.
inline constexpr uint32_t kModShift = 1;
inline constexpr uint32_t kModCtrl = 2;
inline constexpr uint32_t kModAlt = 4;

struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  MouseButton button = MouseButton::None;
  int32_t x = 0;  // client pixels for mouse events; see InputKind for the others
  int32_t y = 0;
  uint32_t modifiers = 0;
  int32_t key = 0;  // virtual-key code
  bool repeat = false;
  std::string text;
};

// Virtual-key codes the player uses. Letters and digits are their upper-case ASCII codes.
namespace vk {
inline constexpr int32_t kBack = 0x08;
inline constexpr int32_t kTab = 0x09;
inline constexpr int32_t kReturn = 0x0D;
inline constexpr int32_t kShift = 0x10;
inline constexpr int32_t kControl = 0x11;
inline constexpr int32_t kMenu = 0x12;  // Alt
inline constexpr int32_t kEscape = 0x1B;
inline constexpr int32_t kSpace = 0x20;
inline constexpr int32_t kPrior = 0x21;  // Page Up
inline constexpr int32_t kNext = 0x22;   // Page Down
inline constexpr int32_t kEnd = 0x23;
inline constexpr int32_t kHome = 0x24;
inline constexpr int32_t kLeft = 0x25;
inline constexpr int32_t kUp = 0x26;
inline constexpr int32_t kRight = 0x27;
inline constexpr int32_t kDown = 0x28;
inline constexpr int32_t kInsert = 0x2D;
inline constexpr int32_t kDelete = 0x2E;
inline constexpr int32_t kF1 = 0x70;  // F1..F12 are consecutive
inline constexpr int32_t kF12 = 0x7B;
}  // namespace vk

// The key names of the events file (A-Z, 0-9, F1-F12, ENTER, ESC, TAB, SPACE, BACK,
// DELETE, INSERT, HOME, END, PAGEUP, PAGEDOWN, LEFT, RIGHT, UP, DOWN), any letter case.
std::optional<int32_t> KeyCodeFromName(std::string_view name);
// The upper-case name of a code KeyCodeFromName knows; empty for others.
std::string KeyNameFromCode(int32_t code);

}  // namespace ksx
