#pragma once
// The rows of a list box: each a text, a time text and a hidden value (normally a file
// path), with its selected state. Numbers ("1.", "2.", ...) follow the row order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ksx::controls {

// The time shown for entries added as plain text.
inline constexpr std::string_view kUnknownTime = "unkn.";

struct ListBoxRow {
  std::string text;
  std::string value;   // empty: the row's value is its text
  uint32_t time = 0;   // in the list's time texts: rows share the few there are
  bool selected = false;

  const std::string& valueOrText() const { return value.empty() ? text : value; }
};

enum class ListBoxSort { Reverse = 0, ByText = 1, ByTime = 2, ByValue = 3 };

class ListBoxRows {
 public:
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const ListBoxRow& operator[](size_t i) const { return rows_[i]; }
  const std::string& time(size_t i) const { return times_[rows_[i].time]; }
  // Set when any time text added was longer than five characters (hours shown).
  bool longTimes() const { return longTimes_; }

  // Nothing for an empty text.
  bool add(std::string_view text, std::string_view value, std::string_view time);
  void reserve(size_t n) { rows_.reserve(n); }
  void clear();
  void erase(size_t i) { rows_.erase(rows_.begin() + ptrdiff_t(i)); }
  // Exchanges what two rows show; their places (and numbers) stay.
  void swap(size_t a, size_t b) { std::swap(rows_[a], rows_[b]); }

  void setSelected(size_t i, bool on) { rows_[i].selected = on; }
  size_t selectedCount() const;
  // The rows from `from` to `to` (either order) selected, every other one not.
  void selectOnly(size_t from, size_t to);
  void selectNone();

  // Orders the rows (selection dropped, as the rows are put in anew).
  void sort(ListBoxSort mode);
  // A random order drawn with the scripts' generator (0..32767), taking k-th of the
  // rows not yet taken.
  void shuffle(const std::function<int32_t()>& random);

 private:
  uint32_t timeId(std::string_view time);

  std::vector<ListBoxRow> rows_;
  std::vector<std::string> times_;
  std::unordered_map<std::string, uint32_t> timeIds_;
  uint32_t lastTime_ = 0;
  bool longTimes_ = false;
};

// The key that sorts time texts: minutes-and-seconds before hours, as the classic list
// did by putting a space in front of any text with at most one ":".
std::string TimeSortKey(std::string_view time);

}  // namespace ksx::controls
