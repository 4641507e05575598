/*
 * Models a pop-up menu. `layOut` sizes the menu from text metrics and places it inside the client
 * rect, with items stacked at equal height below the frame. The pointer, button and key handlers
 * are then used while it is open. Each handler returns true when the highlight changed or the menu
 * closed, which tells the caller to repaint. Choosing an enabled item stores its id and closes the
 * menu as `Chosen`. Escape, Enter with nothing highlighted, and a press outside all close it as
 * `Dismissed`.
 */
#include "input/popup_menu.h"

#include <algorithm>
#include <cctype>

#include "base/numbers.h"
#include "platform/input_event.h"
#include "render/popup_menu_draw.h"

namespace ksx {
namespace {

// The menu's start on one axis: at the pointer, else ending at it, then inside
// [low, high) as far as it fits.
int32_t Place(int32_t pointer, int64_t size, int32_t low, int32_t high) {
  // For example, pointer 700, size 150 and range [0,800): 850 > 800 moves the start to 550, which
  // fits. A menu of size 900 ends clamped to 0 and sticks out past high.
  int64_t start = pointer;
  if (start + size > high) start = pointer - size;
  start = std::min<int64_t>(start, high - size);
  start = std::max<int64_t>(start, low);
  return SaturateTo<int32_t>(start);
}

}  // namespace

std::optional<char> MenuAccessKey(std::string_view label) {
  // The first '&' followed by another character marks the access key, so "Save &As" gives 'A'. A
  // trailing '&' is ignored because the loop stops one character early.
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] != '&') return char(std::toupper(uint8_t(label[i + 1])));
    ++i;  // "&&" shows one "&"
  }
  return std::nullopt;
}

void PopupMenu::layOut(Point pointer, const Rect& client, const PopupMenuMetrics& metrics) {
  // A negative text height counts as 0. The padding is added above and below.
  itemHeight_ = std::max(metrics.textHeight, 0) + 2 * kMenuItemPadding;
  int64_t widest = 0;
  for (const PopupMenuItem& item : items_)
    widest = std::max<int64_t>(widest, metrics.labelWidth ? metrics.labelWidth(item.label) : 0);
  const int64_t width = 2 * kMenuFrame + kMenuTextLeft + widest + kMenuTextRight;
  const int64_t height = 2 * kMenuFrame + int64_t(items_.size()) * itemHeight_;
  const int32_t left = Place(pointer.x, width, client.left, client.right);
  const int32_t top = Place(pointer.y, height, client.top, client.bottom);
  rect_ = {left, top, SaturateTo<int32_t>(left + width), SaturateTo<int32_t>(top + height)};
}

Rect PopupMenu::itemRect(size_t index) const {
  // The item's top is the menu top plus the frame plus index × itemHeight_, computed in 64 bits
  // before saturation.
  const int64_t top = int64_t(rect_.top) + kMenuFrame + int64_t(index) * itemHeight_;
  return {rect_.left + kMenuFrame, SaturateTo<int32_t>(top), rect_.right - kMenuFrame,
          SaturateTo<int32_t>(top + itemHeight_)};
}

std::optional<size_t> PopupMenu::itemAt(Point p) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (itemRect(i).contains(p)) return i;
  }
  return std::nullopt;
}

bool PopupMenu::pointerMove(Point p) {
  if (!open()) return false;
  const std::optional<size_t> at = itemAt(p);
  // Resting on a disabled item, or off all items, clears the highlight.
  return highlight(at && items_[*at].enabled ? at : std::nullopt);
}

bool PopupMenu::buttonDown(Point p) {
  if (!open()) return false;
  // A press outside the menu closes it. A press inside only moves the highlight, and the choice
  // waits for the release.
  if (!rect_.contains(p)) return close(PopupMenuState::Dismissed);
  return pointerMove(p);
}

bool PopupMenu::buttonUp(Point p) {
  if (!open()) return false;
  const std::optional<size_t> at = itemAt(p);
  // A release off every item changes nothing. A release on a disabled item returns false from
  // choose.
  return at && choose(*at);
}

bool PopupMenu::key(int32_t virtualKey) {
  if (!open()) return false;
  switch (virtualKey) {
    case vk::kEscape: return close(PopupMenuState::Dismissed);
    case vk::kUp: return step(-1);
    case vk::kDown: return step(1);
    case vk::kReturn: return highlighted_ ? choose(*highlighted_) : close(PopupMenuState::Dismissed);
    default: break;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const std::optional<char> access = MenuAccessKey(items_[i].label);
    // The first enabled item whose access character's code equals the key is chosen.
    if (access && int32_t(uint8_t(*access)) == virtualKey && items_[i].enabled) return choose(i);
  }
  return false;
}

void PopupMenu::dismiss() {
  if (open()) close(PopupMenuState::Dismissed);
}

bool PopupMenu::highlight(std::optional<size_t> index) {
  // Returns false for an unchanged highlight, so repeated moves within one item cause no repaint.
  if (highlighted_ == index) return false;
  highlighted_ = index;
  return true;
}

bool PopupMenu::choose(size_t index) {
  if (!items_[index].enabled) return false;
  chosen_ = items_[index].id;
  return close(PopupMenuState::Chosen);
}

// The next enabled item from the highlighted one, round the end; from none, the first
// (or, going up, the last).
bool PopupMenu::step(int direction) {
  const int64_t n = int64_t(items_.size());
  // Starting one before the first item or one past the last makes the first step land on the first
  // or the last item. For example, with n = 4, highlighted 3 and direction +1, ((4 % 4) + 4) % 4 =
  // 0. An empty menu never enters the loop, so it never divides by zero.
  int64_t at = highlighted_ ? int64_t(*highlighted_) : direction > 0 ? -1 : n;
  for (int64_t tries = 0; tries < n; ++tries) {
    at = ((at + direction) % n + n) % n;
    if (items_[size_t(at)].enabled) return highlight(size_t(at));
  }
  return false;
}

bool PopupMenu::close(PopupMenuState state) {
  // Closing always clears the highlight and always reports a change.
  state_ = state;
  highlighted_.reset();
  return true;
}

}  // namespace ksx
