/*
 * Translates virtual-key codes into the names that `Script` objects are bound to, maps names back
 * to codes, and finds the script a key press runs. `RouteKey` names the key with `RouterKeyName`,
 * then `FindKeyScript` scans the current page and then the master layer. Each object is tested
 * with `IsKeyScriptFor`, which needs an equal name and equal modifiers. The caller keeps
 * `HeldArrows` up to date with `TrackHeldArrow` on key-down and key-up, and that state decides
 * whether an arrow name replaces a key's own name.
 */
#include "input/key_names.h"

#include <array>
#include <utility>

#include "base/ansi.h"
#include "document/object_fields/script_fields.h"
#include "platform/input_event.h"

namespace ksx {
namespace {

// The keypad digits are taken as kNumpad0 + 0 through + 9. The codes from kMultiply to kDivide
// span six keys, one for each character of kKeypadOperators.
constexpr int32_t kNumpad0 = 0x60;
constexpr int32_t kMultiply = 0x6A;  // the keypad operators follow in this order
constexpr int32_t kDivide = 0x6F;

using NamedKey = std::pair<int32_t, std::string_view>;

// Names that replace whatever the key would otherwise be called, held arrows included.
constexpr std::array<NamedKey, 22> kNamedKeys = {{
    {vk::kBack, "BACK"},      {vk::kTab, "TAB"},        {vk::kReturn, "ENTER"},
    {vk::kEscape, "ESC"},     {vk::kSpace, "SPACE"},    {vk::kPrior, "PAGEUP"},
    {vk::kNext, "PAGEDOWN"},  {vk::kEnd, "END"},        {vk::kHome, "HOME"},
    {vk::kInsert, "INSERT"},  {vk::kDelete, "DELETE"},  {kNumpad0 + 0, "0"},
    {kNumpad0 + 1, "1"},      {kNumpad0 + 2, "2"},      {kNumpad0 + 3, "3"},
    {kNumpad0 + 4, "4"},      {kNumpad0 + 5, "5"},      {kNumpad0 + 6, "6"},
    {kNumpad0 + 7, "7"},      {kNumpad0 + 8, "8"},      {kNumpad0 + 9, "9"},
    {vk::kF1, "F1"},
}};

// Their codes are lower-case letters, so their own characters would name them after
// letter keys (F2 would run the scripts of Q); they keep their labels instead.
constexpr std::array<std::string_view, 11> kFunctionKeys = {"F2", "F3", "F4",  "F5",  "F6", "F7",
                                                            "F8", "F9", "F10", "F11", "F12"};
// Indexed by the code minus kMultiply, so kMultiply + 3 is named "-".
constexpr std::string_view kKeypadOperators = "*+,-./";

std::string OwnName(int32_t v) {
  // The index counts from the code after kF1, so kF1 + 1 picks "F2" at index 0. F1 itself never
  // reaches this, because kNamedKeys names it first.
  if (v > vk::kF1 && v <= vk::kF12) return std::string(kFunctionKeys[size_t(v - vk::kF1 - 1)]);
  if (v >= kMultiply && v <= kDivide) return std::string(1, kKeypadOperators[size_t(v - kMultiply)]);
  // Codes outside 32–255 have no character of their own and give an empty name, which
  // FindKeyScript never matches.
  if (v < 32 || v > 255) return {};
  return std::string(1, char(v));
}

// The last held one wins, in this order.
std::string_view HeldArrowName(const HeldArrows& held) {
  if (held.right) return "RIGHT";
  if (held.left) return "LEFT";
  if (held.up) return "UP";
  if (held.down) return "DOWN";
  return {};
}

}  // namespace

KeyModifiers ModifiersOf(uint32_t m) {
  return {(m & kModShift) != 0, (m & kModCtrl) != 0, (m & kModAlt) != 0};
}

void TrackHeldArrow(HeldArrows& held, int32_t v, bool isDown) {
  switch (v) {
    case vk::kDown: held.down = isDown; break;
    case vk::kUp: held.up = isDown; break;
    case vk::kLeft: held.left = isDown; break;
    case vk::kRight: held.right = isDown; break;
    default: break;
  }
}

std::string RouterKeyName(int32_t v, const HeldArrows& held) {
  for (const auto& [code, name] : kNamedKeys)
    if (code == v) return std::string(name);
  // The arrow is marked on a copy, so the caller's state stays as it was. An arrow pressed while
  // nothing is held therefore names itself.
  HeldArrows arrows = held;
  TrackHeldArrow(arrows, v, true);
  if (const std::string_view arrow = HeldArrowName(arrows); !arrow.empty()) return std::string(arrow);
  // Upper case, because names are compared exactly in RouterKeyCode and IsKeyScriptFor.
  return AnsiUpper(OwnName(v));
}

std::optional<int32_t> RouterKeyCode(std::string_view name) {
  // Without this check, an empty name would match the first control code, since control codes are
  // named with an empty string.
  if (name.empty()) return std::nullopt;
  // Only codes 0–255 are searched, with no arrow held. When several codes share a name, the lowest
  // one wins.
  for (int32_t v = 0; v <= 255; ++v)
    if (RouterKeyName(v) == name) return v;
  return std::nullopt;
}

bool IsKeyScriptFor(const PageObject& o, std::string_view name, KeyModifiers m) {
  const ScriptFields f{o};
  // A nonzero field counts as set. Each modifier must match both ways, so a binding without Ctrl
  // does not fire on Ctrl+key, and a Ctrl binding does not fire without Ctrl.
  return o.kind == ObjectKind::Script && f.keyTrigger() != 0 && !name.empty() && f.keyName() == name &&
         (f.shift() != 0) == m.shift && (f.ctrl() != 0) == m.ctrl && (f.alt() != 0) == m.alt;
}

PageObject* FindKeyScript(CPageManager& pages, std::string_view name, KeyModifiers m) {
  if (!pages.currentPage || name.empty()) return nullptr;
  // The current page is searched before the master layer, and a missing master layer is skipped.
  for (const Page* page : {pages.currentPage, pages.masterLayer.get()}) {
    if (!page) continue;
    for (const auto& o : page->objects)
      if (IsKeyScriptFor(*o, name, m)) return o.get();
  }
  return nullptr;
}

PageObject* RouteKey(CPageManager& pages, const KeyPress& press) {
  return FindKeyScript(pages, RouterKeyName(press.virtualKey, press.held), press.modifiers);
}

}  // namespace ksx
