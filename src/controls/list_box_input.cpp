// The user's side of the list box: selection by mouse and keys as the classic list
// view does it, and its scroll bar.
#include <algorithm>

#include "controls/list_box_view.h"
#include "platform/input_event.h"

namespace ksx::controls {
namespace {

// Rows scrolled per wheel notch.
constexpr int32_t kWheelLines = 3;
// Smallest thumb height in pixels.
constexpr int32_t kMinThumb = 8;

}  // namespace

// The scroll bar is the rightmost kListScrollBarWidth pixels of the client area. On a narrower
// client it shrinks to the client's left edge.
Rect ListBoxView::scrollBarRect() const {
  const Rect client = clientRect();
  return {std::max(client.left, client.right - kListScrollBarWidth), client.top, client.right, client.bottom};
}

// The track is the bar minus its two arrow squares. The thumb height is track × visible / rows,
// kept between kMinThumb and the track, and total is at least 1 so there is no division by zero.
// Example: a 200 px bar with 16 px arrows gives a 168 px track; with 100 rows, 20 visible, the
// thumb is 33 px. With a range of 80 and top_ 40, the offset is 135 × 40 / 80 = 67.
ListBoxView::Thumb ListBoxView::thumb() const {
  const Rect bar = scrollBarRect();
  const int64_t track = std::max<int64_t>(bar.height() - 2 * kListScrollBarWidth, 0);
  const int64_t total = std::max<int64_t>(int64_t(rows_.size()), 1);
  const int64_t height = std::clamp<int64_t>(track * int64_t(visibleRows()) / total, kMinThumb, track);
  const int64_t range = int64_t(maxTop());
  const int64_t offset = range > 0 ? (track - height) * int64_t(top_) / range : 0;
  return {int32_t(bar.top + kListScrollBarWidth + offset), int32_t(height)};
}

// Arrow squares are tested before the thumb, so they win at the ends of a short bar. The track is
// then split into above, below and on the thumb.
ListBoxView::BarPart ListBoxView::barPartAt(Point p) const {
  if (!scrollBarShown() || !scrollBarRect().contains(p)) return BarPart::None;
  const Rect bar = scrollBarRect();
  const Thumb t = thumb();
  if (p.y < bar.top + kListScrollBarWidth) return BarPart::Up;
  if (p.y >= bar.bottom - kListScrollBarWidth) return BarPart::Down;
  if (p.y < t.top) return BarPart::PageUp;
  if (p.y >= t.top + t.height) return BarPart::PageDown;
  return BarPart::Thumb;
}

// Snapshots every selected flag, runs apply, then queues a Selection event for each row that
// became selected. Rows go in index order, with the focus row queued last so current_ ends on it.
// Finally the focus row is scrolled into view and changed() is called.
void ListBoxView::userSelect(const std::function<void()>& apply) {
  std::vector<bool> before(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) before[i] = rows_[i].selected;
  apply();
  std::vector<int32_t> newlySelected;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].selected && !before[i] && int32_t(i) != focus_) newlySelected.push_back(int32_t(i));
  if (focus_ >= 0 && size_t(focus_) < rows_.size() && rows_[size_t(focus_)].selected && !before[size_t(focus_)])
    newlySelected.push_back(focus_);
  for (int32_t row : newlySelected) {
    current_ = row;
    events_.push_back({ListBoxEventKind::Selection, row, {}});
  }
  if (focus_ >= 0) ensureVisible(size_t(focus_));
  changed();
}

// An empty row clears the selection. With single selection the row alone is selected and becomes
// the anchor. With multiple selection: Shift with an anchor selects the anchor-to-row range,
// adding to the old selection when Ctrl is also held; Ctrl toggles the row and moves the anchor; a
// plain click selects the row alone. The focus always follows the click.
void ListBoxView::clickRow(std::optional<size_t> row, uint32_t modifiers) {
  const bool shift = modifiers & kModShift, ctrl = modifiers & kModCtrl;
  userSelect([&] {
    if (!row) {  // empty space below the rows clears the selection
      rows_.selectNone();
      return;
    }
    const int32_t r = int32_t(*row);
    if (!settings_.multiSelect) {
      rows_.selectOnly(*row, *row);
      anchor_ = r;
    } else if (shift && anchor_ >= 0) {
      if (!ctrl) rows_.selectNone();
      // Inclusive in either direction. For example, anchor 5 clicked at 2 selects rows 2 to 5.
      for (size_t i = size_t(std::min(anchor_, r)); i <= size_t(std::max(anchor_, r)); ++i) rows_.setSelected(i, true);
    } else if (ctrl) {
      rows_.setSelected(*row, !rows_[*row].selected);
      anchor_ = r;
    } else {
      rows_.selectOnly(*row, *row);
      anchor_ = r;
    }
    focus_ = r;
  });
}

// The target is clamped to the rows, so -1 becomes 0 and anything past the end becomes the last
// row. Shift keeps the anchor, setting it from the old focus when there is none. Any move without
// Shift selects the target alone and makes it the anchor.
void ListBoxView::moveFocus(int64_t row, uint32_t modifiers) {
  if (rows_.empty()) return;
  const int32_t r = int32_t(std::clamp<int64_t>(row, 0, int64_t(rows_.size()) - 1));
  const bool shift = modifiers & kModShift, ctrl = modifiers & kModCtrl;
  userSelect([&] {
    if (settings_.multiSelect && ctrl && !shift) {
      focus_ = r;  // Ctrl moves the focus alone; Ctrl+Space then selects
      return;
    }
    if (settings_.multiSelect && shift) {
      if (anchor_ < 0) anchor_ = focus_ >= 0 ? focus_ : r;
      rows_.selectOnly(size_t(anchor_), size_t(r));
    } else {
      rows_.selectOnly(size_t(r), size_t(r));
      anchor_ = r;
    }
    focus_ = r;
  });
}

// Presses on the scroll bar scroll and never select. A press on the thumb records where it was
// gripped, so a drag keeps that point under the pointer.
void ListBoxView::mouseDown(Point p, uint32_t modifiers) {
  const BarPart part = barPartAt(p);
  const int64_t page = int64_t(visibleRows());
  switch (part) {
    case BarPart::Up: scrollTo(int64_t(top_) - 1); return;
    case BarPart::Down: scrollTo(int64_t(top_) + 1); return;
    case BarPart::PageUp: scrollTo(int64_t(top_) - page); return;
    case BarPart::PageDown: scrollTo(int64_t(top_) + page); return;
    case BarPart::Thumb: dragOffset_ = p.y - thumb().top; return;
    case BarPart::None: break;
  }
  if (!clientRect().contains(p)) return;
  clickRow(rowAt(p), modifiers);
}

// Maps the thumb top back to a top row, rounded to nearest. With travel 135 and maxTop 80, a thumb
// at 67 gives (67×80 + 67) / 135 = 40.
void ListBoxView::mouseMove(Point p) {
  if (!dragOffset_) return;
  const Rect bar = scrollBarRect();
  const Thumb t = thumb();
  const int64_t travel = bar.height() - 2 * kListScrollBarWidth - t.height;
  if (travel <= 0) return;
  const int64_t at = int64_t(p.y) - *dragOffset_ - (bar.top + kListScrollBarWidth);
  scrollTo((at * int64_t(maxTop()) + travel / 2) / travel);
}

void ListBoxView::mouseUp(Point) { dragOffset_.reset(); }

// A double click on the scroll bar acts as another press. On a row it first clicks as usual, then
// reports DoubleClick for current_ if anything is selected.
void ListBoxView::doubleClick(Point p, uint32_t modifiers) {
  if (barPartAt(p) != BarPart::None) {
    mouseDown(p, modifiers);
    return;
  }
  if (!clientRect().contains(p)) return;
  clickRow(rowAt(p), modifiers);
  if (rows_.selectedCount() > 0) events_.push_back({ListBoxEventKind::DoubleClick, current_, p});
}

// Positive notches move towards the first row.
void ListBoxView::wheel(int32_t notches) { scrollTo(int64_t(top_) - int64_t(notches) * kWheelLines); }

// With no focus row, focus is -1. Both Down (via -1 + 1) and Up then go to row 0.
void ListBoxView::keyDown(int32_t key, uint32_t modifiers) {
  if (rows_.empty()) return;
  const int64_t focus = focus_ >= 0 ? focus_ : -1;
  const int64_t page = int64_t(visibleRows());
  const int64_t last = int64_t(rows_.size()) - 1;
  const int64_t pageTop = int64_t(top_), pageBottom = std::min(int64_t(top_) + page - 1, last);
  switch (key) {
    case vk::kUp: moveFocus(focus < 0 ? 0 : focus - 1, modifiers); break;
    case vk::kDown: moveFocus(focus + 1, modifiers); break;
    case vk::kHome: moveFocus(0, modifiers); break;
    case vk::kEnd: moveFocus(last, modifiers); break;
    // The first press goes to the edge of the page shown, the next a page further.
    case vk::kPrior: moveFocus(focus == pageTop ? focus - (page - 1) : pageTop, modifiers); break;
    // Example: 10 rows shown from row 20, so pageBottom is 29. From focus 25 the key goes to 29,
    // and from 29 to 38.
    case vk::kNext: moveFocus(focus == pageBottom ? focus + (page - 1) : pageBottom, modifiers); break;
    // With multiple selection, Ctrl+Space toggles the focus row. Otherwise Space selects the focus
    // row alone, but only if it is not already selected, so an existing multiple selection that
    // includes it survives.
    case vk::kSpace:
      if (focus >= 0)
        userSelect([&] {
          const size_t r = size_t(focus);
          if (settings_.multiSelect && (modifiers & kModCtrl)) rows_.setSelected(r, !rows_[r].selected);
          else if (!rows_[r].selected) rows_.selectOnly(r, r);
        });
      break;
    default: break;
  }
}

// On gaining focus with no focus row, the focus row is taken from current_.
void ListBoxView::setFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  if (focused && focus_ < 0 && current_ >= 0) focus_ = current_;
  changed();
}

}  // namespace ksx::controls
