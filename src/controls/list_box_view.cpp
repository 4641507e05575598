/*
 * Implements the list box view: geometry comes from the frame settings and the font, scrolling is
 * clamped to the rows, and the script and drop operations change rows and selection. Each change
 * goes through rows_, then the current, focus and anchor indices and the top row are corrected,
 * and changed() marks the view dirty so a later paint shows it. Events queue in events_ until
 * takeEvents hands them over. Scripts pass 1-based row numbers, which are turned into 0-based
 * indices here, and -1 stands for every row.
 */
#include "controls/list_box_view.h"

#include <algorithm>
#include <array>
#include <utility>

#include "render/fonts/font_cache.h"

namespace ksx::controls {
namespace {

struct EventSlot {
  ListBoxEventKind kind;
  int32_t slot;
};
// ScriptSlotOf searches this table; a kind not listed here maps to slot 0.
constexpr std::array<EventSlot, 3> kEventSlots{{
    {ListBoxEventKind::Selection, 6},
    {ListBoxEventKind::DoubleClick, 5},
    {ListBoxEventKind::Drop, 1},
}};

// The text between the last "\" and the last "." of a path; all of it when either is
// missing, and all after the "\" when the "." comes before it (a dotted folder).
std::string_view ShownName(std::string_view path) {
  const size_t slash = path.rfind('\\');
  const size_t dot = path.rfind('.');
  if (slash == std::string_view::npos || dot == std::string_view::npos) return path;
  // For "C:\Music\song.mp3" the slash is at 8 and the dot at 13, giving substr(9, 4) = "song". For
  // "C:\a.b\c" the dot comes first, so the length is npos and "c" is returned.
  return path.substr(slash + 1, dot > slash ? dot - slash - 1 : std::string_view::npos);
}

}  // namespace

FontRecord ClassicListFont() {
  FontRecord f;
  f.faceName = "MS Sans Serif";
  f.height = 10;
  return f;
}

// A linear search of the three pairs; an unknown kind gives 0.
int32_t ScriptSlotOf(ListBoxEventKind kind) {
  for (const EventSlot& e : kEventSlots)
    if (e.kind == kind) return e.slot;
  return 0;
}

// The font is looked up from the parameter before settings_ takes it over. Because the row height
// is at least 1, the divisions by rowHeight_ never divide by zero.
ListBoxView::ListBoxView(FontCache& fonts, ListBoxSettings settings, int32_t width, int32_t height)
    : font_(fonts.get(settings.font.value_or(ClassicListFont()))),
      settings_(std::move(settings)),
      metrics_(MeasureListBox(font_)),
      rowHeight_(std::max(font_.height() + 1, 1)) {
  resize(width, height);
}

void ListBoxView::resize(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // A new height changes visibleRows and so maxTop; scrolling to the same top clamps it into the
  // new range.
  scrollTo(int64_t(top_));
  changed();
}

Rect ListBoxView::clientRect() const {
  // Each edge style adds its thickness on every side. For example, border plus clientEdge gives 3
  // pixels.
  const int32_t frame = (settings_.border ? 1 : 0) + (settings_.clientEdge ? 2 : 0) +
                        (settings_.staticEdge ? 1 : 0) + (settings_.modalFrame ? 3 : 0);
  const Rect inner{frame, frame, width_ - frame, height_ - frame};
  // When the frame leaves nothing inside, a zero-size rectangle at the frame's inner corner is
  // used instead of an inverted one.
  return inner.isEmpty() ? Rect{frame, frame, frame, frame} : inner;
}

// Never below 1, even when the client is shorter than one row, so paging and maxTop always move by
// at least a row. For example, a client 50 high with 14-pixel rows gives 3.
size_t ListBoxView::visibleRows() const { return size_t(std::max<int64_t>(clientRect().height() / rowHeight_, 1)); }

bool ListBoxView::scrollBarShown() const { return settings_.scrollBar && rows_.size() > visibleRows(); }

ListBoxColumns ListBoxView::columns() const {
  const Rect client = clientRect();
  // Without a scroll bar the list is two pixels wider than what shows of it.
  const int64_t width = settings_.scrollBar ? client.width() - (scrollBarShown() ? kListScrollBarWidth : 0)
                                            : client.width() + 2;
  return LayOutColumns(metrics_, {int32_t(std::max<int64_t>(width, 0)), rows_.size(), settings_.hideNumbers,
                                  settings_.hideTimes, rows_.longTimes()});
}

Rect ListBoxView::rowRect(size_t row) const {
  const Rect client = clientRect();
  const ListBoxColumns c = columns();
  // The row offset is computed in 64 bits, so rows above the top give negative positions. It is
  // clamped to half the int32 range so that adding rowHeight_ below cannot overflow.
  const int64_t top = client.top + (int64_t(row) - int64_t(top_)) * rowHeight_;
  const int32_t y = int32_t(std::clamp<int64_t>(top, INT32_MIN / 2, INT32_MAX / 2));
  return {client.left, y, client.left + c.number + c.text + c.time, y + rowHeight_};
}

std::optional<size_t> ListBoxView::rowAt(Point p) const {
  const Rect client = clientRect();
  if (!client.contains(p) || (scrollBarShown() && scrollBarRect().contains(p))) return std::nullopt;
  // The point lies inside the client, so the offset is not negative. For example, with top_ 10,
  // client.top 2, rows 14 high and p.y 30, the row is 10 + 28/14 = 12.
  const size_t row = top_ + size_t((p.y - client.top) / rowHeight_);
  if (row >= rows_.size()) return std::nullopt;
  return row;
}

size_t ListBoxView::maxTop() const {
  const size_t page = visibleRows();
  // For example, 20 rows with a page of 5 give a largest top of 15; a list that fits gives 0.
  return rows_.size() > page ? rows_.size() - page : 0;
}

void ListBoxView::scrollTo(int64_t topRow) {
  // changed() is called only when the clamped top actually moves.
  const size_t top = size_t(std::clamp<int64_t>(topRow, 0, int64_t(maxTop())));
  if (top != top_) changed();
  top_ = top;
}

// A row below the page becomes the last visible row. For example, row 12 with 5 visible rows gives
// a top of 8.
void ListBoxView::ensureVisible(size_t row) {
  if (row < top_) scrollTo(int64_t(row));
  else if (row >= top_ + visibleRows()) scrollTo(int64_t(row) - int64_t(visibleRows()) + 1);
}

// ---- Filling ----

void ListBoxView::addText(std::string_view text) { addEntry(text, "", kUnknownTime); }

void ListBoxView::addEntry(std::string_view text, std::string_view value, std::string_view time) {
  // add refuses empty text, and in that case nothing is repainted.
  if (rows_.add(text, value, time)) changed();
}

void ListBoxView::addSplit(std::string_view s, char separator) {
  // "a;b;" adds "a" and "b". In "a;;b" the empty piece is refused by add, and "b" is never added
  // because no separator follows it.
  for (size_t at = s.find(separator); at != std::string_view::npos; at = s.find(separator)) {
    addText(s.substr(0, at));
    s.remove_prefix(at + 1);
  }
}

void ListBoxView::addSongList(const std::vector<std::string>& entries, int64_t number,
                              const std::function<void()>& afterEach) {
  const auto addOne = [&](const std::string& entry) {
    addEntry(ShownName(entry), entry, kUnknownTime);
    if (settings_.repaintEach && afterEach) afterEach();
  };
  // A positive number picks that single entry, 1-based, and a number past the end adds nothing.
  // Zero or a negative number adds every entry.
  if (number >= 1) {
    if (uint64_t(number) <= entries.size()) addOne(entries[size_t(number - 1)]);
    return;
  }
  rows_.reserve(rows_.size() + entries.size());
  for (const std::string& e : entries) addOne(e);
}

media::ListFileStatus ListBoxView::loadFile(const PathResolver& resolver, std::string_view documentPath) {
  // A path without a "." is reported as unreadable and no read is attempted.
  if (documentPath.find('.') == std::string_view::npos) return media::ListFileStatus::Unreadable;
  const media::ListFileText file = media::ReadListFile(resolver, documentPath);
  if (file.status == media::ListFileStatus::Read)
    for (std::string_view line : media::ListLines(file.text)) addText(line);
  return file.status;
}

// ---- Changing rows ----

void ListBoxView::deleteRow(int64_t number) {
  if (number == -1) {
    rows_.clear();
    current_ = focus_ = anchor_ = -1;
  } else if (number >= 1 && uint64_t(number) <= rows_.size()) {
    const int32_t gone = int32_t(number - 1);
    rows_.erase(size_t(gone));
    // Indices after the removed row move up by one, and an index on the removed row becomes -1.
    // For example, removing number 3 (index 2) turns current 5 into 4 and focus 2 into -1.
    for (int32_t* index : {&current_, &focus_, &anchor_}) {
      if (*index == gone) *index = -1;
      else if (*index > gone) --*index;
    }
  } else {
    return;
  }
  // Fewer rows can lower maxTop, so the top is clamped again.
  scrollTo(int64_t(top_));
  changed();
}

void ListBoxView::select(int64_t number) { scriptSelect(number, true); }
void ListBoxView::deselect(int64_t number) { scriptSelect(number, false); }

void ListBoxView::scriptSelect(int64_t number, bool on) {
  // Selecting or deselecting all rows queues no event. A single-select list is left unchanged by a
  // select-all, yet its current row is still cleared.
  if (number == -1) {
    if (!on) rows_.selectNone();
    else if (settings_.multiSelect)
      for (size_t i = 0; i < rows_.size(); ++i) rows_.setSelected(i, true);
    current_ = -1;
    changed();
    return;
  }
  if (number < 1 || uint64_t(number) > rows_.size()) return;
  const size_t row = size_t(number - 1);
  // The row is scrolled into view even when its state is already as asked.
  ensureVisible(row);
  if (rows_[row].selected == on) return;
  if (on && !settings_.multiSelect) rows_.selectNone();
  rows_.setSelected(row, on);
  // A list that had the keyboard focus moves its focus along.
  if (focused_) focus_ = anchor_ = int32_t(row);
  current_ = int32_t(row);
  // The event carries the 0-based index, not the script's row number.
  events_.push_back({ListBoxEventKind::Selection, current_, {}});
  changed();
}

void ListBoxView::move(int64_t number) {
  // A number of 0 passes this check but becomes -1 below and is rejected there.
  if (rows_.selectedCount() != 1 || number < 0 || uint64_t(number) > rows_.size()) return;
  size_t from = 0;
  while (!rows_[from].selected) ++from;
  const int64_t to = number - 1;
  if (to < 0 || size_t(to) == from) return;
  rows_.swap(from, size_t(to));
  // The rows exchanged their contents, selection included; it stays with the moved row.
  current_ = int32_t(to);
  if (focus_ == int32_t(from)) focus_ = int32_t(to);
  ensureVisible(size_t(to));
  changed();
}

void ListBoxView::sort(ListBoxSort mode) {
  rows_.sort(mode);
  current_ = -1;
  changed();
}

void ListBoxView::shuffle(const std::function<int32_t()>& random) {
  rows_.shuffle(random);
  current_ = -1;
  changed();
}

ListBoxView::Values ListBoxView::values(char separator, bool selectedOnly) const {
  Values v;
  for (size_t i = 0; i < rows_.size(); ++i) {
    // Numbers are positions in the whole list. For example, rows "a" and "b" with only "b"
    // selected and ';' give values "b;", numbers "2;" and count 1.
    if (selectedOnly && !rows_[i].selected) continue;
    v.values += rows_[i].valueOrText();
    v.values += separator;
    v.numbers += std::to_string(i + 1);
    v.numbers += separator;
    ++v.count;
  }
  return v;
}

std::vector<std::string> ListBoxView::valuesForSongList(bool selectedOnly) const {
  std::vector<std::string> pieces;
  const std::string joined = values('#', selectedOnly).values;
  std::string_view rest = joined;
  // Empty pieces are dropped, and a value that itself contains "#" comes out as several pieces.
  for (size_t at = rest.find('#'); at != std::string_view::npos; at = rest.find('#')) {
    if (at > 0) pieces.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  return pieces;
}

void ListBoxView::setColours(ColorRef background, ColorRef text) {
  settings_.background = background;
  settings_.text = text;
  changed();
}

void ListBoxView::setHideNumbers(bool on) {
  settings_.hideNumbers = on;
  changed();
}

void ListBoxView::setHideTimes(bool on) {
  settings_.hideTimes = on;
  changed();
}

void ListBoxView::dropFiles(const std::vector<std::string>& paths) {
  if (!settings_.acceptDrops) return;
  // Dropped rows get an empty time text rather than "unkn.".
  for (const std::string& p : paths)
    if (p.find('.') != std::string::npos) addEntry(p, p, "");
  // The Drop event is queued even when no path had a "." and nothing was added; it carries the
  // current row.
  events_.push_back({ListBoxEventKind::Drop, current_, {}});
}

// Leaves the queue empty, so each event is handed over once.
std::vector<ListBoxEvent> ListBoxView::takeEvents() { return std::exchange(events_, {}); }

}  // namespace ksx::controls
