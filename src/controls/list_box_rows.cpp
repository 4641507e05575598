/*
 * Holds list box rows, storing each row's time as an id into a shared table of distinct time
 * strings. It tracks selection flags and reorders rows by reversing, sorting by text, time or
 * leading number, or shuffling. Every sort and shuffle clears all selections. clear() empties the
 * time table along with the rows.
 */
#include "controls/list_box_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/ansi.h"

namespace ksx::controls {
namespace {

// Compares lower-cased bytes as unsigned, so bytes above 127 sort after ASCII.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return uint8_t(AnsiLowerChar(x)) < uint8_t(AnsiLowerChar(y));
  });
}

// Sorts by a key made once a row rather than once a comparison.
template <class MakeKey, class Less>
void SortByKey(std::vector<ListBoxRow>& rows, MakeKey makeKey, Less less) {
  using Key = decltype(makeKey(rows.front()));
  // Pairs each key with its row index. The stable sort keeps rows with equal keys in their old
  // order, and each row is then moved exactly once.
  std::vector<std::pair<Key, size_t>> keys;
  keys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(makeKey(rows[i]), i);
  std::stable_sort(keys.begin(), keys.end(), [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
  std::vector<ListBoxRow> ordered;
  ordered.reserve(rows.size());
  for (const auto& k : keys) ordered.push_back(std::move(rows[k.second]));
  rows = std::move(ordered);
}

// The k-th of the places not taken yet, in O(log n): a Fenwick tree of what is left.
class Untaken {
 public:
  // Builds the tree in O(n): each slot starts at 1 and adds its total into its parent. top_
  // becomes the largest power of two not above n, where the descent in take starts.
  explicit Untaken(size_t n) : tree_(n + 1) {
    for (size_t i = 1; i <= n; ++i) {
      tree_[i] += 1;
      if (const size_t up = i + (i & -i); up <= n) tree_[up] += tree_[i];
    }
    while (top_ * 2 <= n) top_ *= 2;
  }
  // Descends to the largest prefix holding at most k free places, so `at` is the 0-based k-th free
  // place. Its count is then removed. With four places, take(2) gives 2, and a second take(2)
  // gives 3.
  size_t take(size_t k) {
    size_t at = 0;
    for (size_t step = top_; step > 0; step /= 2) {
      if (at + step < tree_.size() && tree_[at + step] <= k) {
        at += step;
        k -= tree_[at];
      }
    }
    for (size_t i = at + 1; i < tree_.size(); i += i & -i) --tree_[i];
    return at;
  }

 private:
  std::vector<size_t> tree_;
  size_t top_ = 1;
};

}  // namespace

// A time with at most one colon, such as "3:45", gets a leading space. The space sorts before any
// digit, so all minute times come before hour times like "1:02:03".
std::string TimeSortKey(std::string_view time) {
  std::string key = std::count(time.begin(), time.end(), ':') <= 1 ? " " : "";
  key += time;
  return key;
}

bool ListBoxRows::add(std::string_view text, std::string_view value, std::string_view time) {
  if (text.empty()) return false;
  // A time over five characters, such as "1:02:03", marks that long times are in use. Rows with
  // empty text are refused.
  if (time.size() > 5) longTimes_ = true;
  rows_.push_back({std::string(text), std::string(value), timeId(time), false});
  return true;
}

// Repeating the previous time skips the map lookup. The bounds check keeps lastTime_ from indexing
// past times_ after clear() has emptied it.
uint32_t ListBoxRows::timeId(std::string_view time) {
  if (lastTime_ < times_.size() && times_[lastTime_] == time) return lastTime_;
  const auto [at, added] = timeIds_.try_emplace(std::string(time), uint32_t(times_.size()));
  if (added) times_.emplace_back(time);
  lastTime_ = at->second;
  return lastTime_;
}

void ListBoxRows::clear() {
  rows_.clear();
  times_.clear();
  timeIds_.clear();
  longTimes_ = false;
}

size_t ListBoxRows::selectedCount() const {
  return size_t(std::count_if(rows_.begin(), rows_.end(), [](const ListBoxRow& r) { return r.selected; }));
}

// Selects the inclusive range, with the ends given in either order, and deselects all other rows.
void ListBoxRows::selectOnly(size_t from, size_t to) {
  if (from > to) std::swap(from, to);
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].selected = i >= from && i <= to;
}

void ListBoxRows::selectNone() {
  for (ListBoxRow& r : rows_) r.selected = false;
}

void ListBoxRows::sort(ListBoxSort mode) {
  if (mode == ListBoxSort::Reverse) {
    std::reverse(rows_.begin(), rows_.end());
  } else if (mode == ListBoxSort::ByText) {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const ListBoxRow& a, const ListBoxRow& b) { return LessIgnoringCase(a.text, b.text); });
  } else if (mode == ListBoxSort::ByTime) {
    SortByKey(rows_, [this](const ListBoxRow& r) { return TimeSortKey(times_[r.time]); }, LessIgnoringCase);
  } else {
    // Sorts by atof of the text, so text without a leading number counts as 0. NaN keys sort after
    // every other number.
    SortByKey(rows_, [](const ListBoxRow& r) { return std::atof(r.text.c_str()); },
              [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
  }
  selectNone();
}

void ListBoxRows::shuffle(const std::function<int32_t()>& random) {
  const size_t count = rows_.size();
  std::vector<ListBoxRow> drawn;
  drawn.reserve(count);
  Untaken untaken(count);
  for (size_t j = 0; j < count; ++j) {
    const size_t remaining = count - j;
    // random() is taken as 0 to 32767 and scaled over the rows left, then clamped. For example,
    // 16384 with 10 rows left picks the 5th free place. An empty list never enters the loop.
    const double k = std::trunc(double(random()) * (1.0 / 32767.0) * double(remaining));
    drawn.push_back(std::move(rows_[untaken.take(size_t(std::clamp(k, 0.0, double(remaining - 1))))]));
    drawn.back().selected = false;
  }
  rows_ = std::move(drawn);
}

}  // namespace ksx::controls
