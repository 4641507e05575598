#pragma once
// A pop-up menu that the window runs modally over its client area: its items, where
// it lies, which item is highlighted, and what the mouse and keys do to it. It draws
// nothing; render/popup_menu_draw.h paints it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"

namespace ksx {

struct PopupMenuItem {
  int32_t id = 0;
  std::string label;  // "&" marks the access key, "&&" is a plain "&"
  bool enabled = true;
};

// What the layout needs of the menu's font.
struct PopupMenuMetrics {
  int32_t textHeight = 0;
  std::function<int32_t(std::string_view label)> labelWidth;  // the label as drawn
};

enum class PopupMenuState { Open, Dismissed, Chosen };

// The upper-case access key of a label; none without one.
std::optional<char> MenuAccessKey(std::string_view label);

class PopupMenu {
 public:
  explicit PopupMenu(std::vector<PopupMenuItem> items) : items_(std::move(items)) {}

  // Puts the menu's top-left at the pointer. Where it would pass the right or bottom
  // edge of `client` it opens to the left of or above the pointer instead, as system
  // menus do, so the release of the press that opened it lands on no item; then it
  // is moved inside `client` as far as it fits.
  void layOut(Point pointer, const Rect& client, const PopupMenuMetrics& metrics);
  const Rect& rect() const { return rect_; }
  Rect itemRect(size_t index) const;
  const std::vector<PopupMenuItem>& items() const { return items_; }
  std::optional<size_t> highlighted() const { return highlighted_; }
  // The item whose row holds `p`, enabled or not.
  std::optional<size_t> itemAt(Point p) const;

  // Input while open; each returns true when the menu looks different afterwards
  // (another highlight, or closed). Either button counts.
  bool pointerMove(Point p);
  // A press outside dismisses the menu; the caller swallows it.
  bool buttonDown(Point p);
  bool buttonUp(Point p);
  // Escape dismisses, Up and Down step over the enabled items, Enter chooses the
  // highlighted one, an access key chooses its enabled item.
  bool key(int32_t virtualKey);
  void dismiss();

  PopupMenuState state() const { return state_; }
  bool open() const { return state_ == PopupMenuState::Open; }
  // The chosen item's id; 0 unless one was chosen.
  int32_t chosen() const { return chosen_; }

 private:
  bool highlight(std::optional<size_t> index);
  bool choose(size_t index);
  bool step(int direction);
  bool close(PopupMenuState state);

  std::vector<PopupMenuItem> items_;
  Rect rect_;
  int32_t itemHeight_ = 0;
  std::optional<size_t> highlighted_;
  PopupMenuState state_ = PopupMenuState::Open;
  int32_t chosen_ = 0;
};

}  // namespace ksx
