/*
 * Converts key names of the events file to virtual-key codes and back. Letters and digits are
 * their own upper-case ASCII codes, F1 to F9 are computed from kF1, and every other name comes
 * from one table that both directions search.
 */
#include "platform/input_event.h"

#include <array>
#include <utility>

#include "base/ansi.h"

namespace ksx {
namespace {

// F10 and F11 are offsets from kF1 because the two-character branch below covers only F1 to F9.
constexpr std::array<std::pair<std::string_view, int32_t>, 18> kNamedKeys = {{
    {"ENTER", vk::kReturn},  {"ESC", vk::kEscape},   {"TAB", vk::kTab},
    {"SPACE", vk::kSpace},   {"BACK", vk::kBack},    {"DELETE", vk::kDelete},
    {"INSERT", vk::kInsert}, {"HOME", vk::kHome},    {"END", vk::kEnd},
    {"PAGEUP", vk::kPrior},  {"PAGEDOWN", vk::kNext}, {"LEFT", vk::kLeft},
    {"RIGHT", vk::kRight},   {"UP", vk::kUp},        {"DOWN", vk::kDown},
    {"F10", vk::kF1 + 9},    {"F11", vk::kF1 + 10},  {"F12", vk::kF12},
}};

}  // namespace

std::optional<int32_t> KeyCodeFromName(std::string_view name) {
  // Upper-casing first lets "esc", "Esc" and "ESC" all match. For example, "f5" gives kF1 + 4,
  // which is 0x74.
  std::string upper = AnsiUpper(name);
  if (upper.size() == 1) {
    char c = upper[0];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return int32_t(c);
    return std::nullopt;
  }
  if (upper.size() == 2 && upper[0] == 'F' && upper[1] >= '1' && upper[1] <= '9') {
    return vk::kF1 + (upper[1] - '1');
  }
  for (const auto& [keyName, code] : kNamedKeys) {
    if (upper == keyName) return code;
  }
  return std::nullopt;
}

std::string KeyNameFromCode(int32_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, char(code));
  // F1 to F9 are computed here, and F10 to F12 fall through to the table.
  if (code >= vk::kF1 && code < vk::kF1 + 9) return "F" + std::to_string(code - vk::kF1 + 1);
  for (const auto& [keyName, keyCode] : kNamedKeys) {
    if (keyCode == code) return std::string(keyName);
  }
  return {};
}

}  // namespace ksx
