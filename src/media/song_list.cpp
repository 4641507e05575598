/*
 * Keeps the song list's entries and current item and reports them to the host. Each change except
 * shuffle, and except a load that fails, ends in refresh, which publishes the current item and the
 * count and clears the two total variables. Loading goes through the playlist file routines, with
 * the list file's own folder as the prefix for relative entries. Searching fills the list through
 * FindFiles, one file at a time.
 */
#include "media/song_list.h"

#include <algorithm>
#include <cmath>

#include "base/ansi.h"
#include "media/file_search.h"
#include "media/playlist_file.h"

namespace ksx::media {
namespace {

// A draw of rand() × (1 / 32767) × n, truncated and kept inside 0..n − 1.
size_t Draw(const RandomSource& random, size_t n) {
  // When rand() returns 32767 the product is n, which the clamp pulls back to n − 1. With n = 3, a
  // draw of 16384 gives trunc(1.50) = 1.
  const double at = std::trunc(double(random()) * (1.0 / 32767.0) * double(n));
  return size_t(std::clamp(at, 0.0, double(n - 1)));
}

}  // namespace

std::string_view SongList::entry(int64_t number) const {
  if (number < 1 || uint64_t(number) > entries_.size()) return {};
  return entries_[size_t(number - 1)];
}

void SongList::refresh() {
  // The current item and the count are published as numbers along with their decimal captions.
  // Both totals are cleared: the first becomes empty text, the second 0.
  host_.publish("CBK_CurItemList", currentItem_, std::to_string(currentItem_));
  host_.publish("CBK_NumInList", double(entries_.size()), std::to_string(entries_.size()));
  host_.publish("CBK_TotalList", std::nullopt, "");
  host_.publish("CBK_TotalListSec", 0, "");
}

void SongList::reset() {
  entries_.clear();
  currentItem_ = 0;
  refresh();
}

void SongList::add(std::string_view text) {
  if (text.empty()) return;
  entries_.emplace_back(text);
  refresh();
}

void SongList::remove(double number) {
  const double n = std::trunc(number);
  // The negated range test also rejects NaN, so NaN removes nothing. 2.9 truncates to 2 and
  // removes the second entry.
  if (!(n >= 1 && n <= double(entries_.size()))) return;
  entries_.erase(entries_.begin() + ptrdiff_t(n - 1));
  refresh();
}

void SongList::load(const PathResolver& resolver, std::string_view path, std::string_view type) {
  if (path.empty()) return;
  // Clearing first is what leaves the list empty after a failed read. That path returns before
  // refresh, so the published count keeps its old value.
  entries_.clear();
  const ListFileText file = ReadListFile(resolver, path);
  if (file.status == ListFileStatus::TooBig) host_.message(kListTooBigMessage);
  if (file.status != ListFileStatus::Read) return;
  entries_ = ParsePlaylist(file.text, FormatFor(type, path), FolderOf(path));
  refresh();
}

bool SongList::save(const PathResolver& resolver, std::string_view path) const {
  return WriteListFile(resolver, path, JoinLines(entries_, false));
}

void SongList::shuffle(const RandomSource& random) {
  const size_t n = entries_.size();
  if (n < 1) return;
  // Each swap uses two draws, and there are 2n swaps: a list of 3 takes 6 swaps and 12 draws. When
  // i equals j the step changes nothing.
  for (size_t k = 0; k < 2 * n; ++k) {
    const size_t i = Draw(random, n);
    const size_t j = Draw(random, n);
    std::swap(entries_[i], entries_[j]);
  }
}

void SongList::append(const std::vector<std::string>& values) {
  entries_.insert(entries_.end(), values.begin(), values.end());
  refresh();
}

void SongList::searchForFiles(const PathResolver& resolver, std::string_view folder, std::string_view extensions,
                              const std::function<bool()>& pump) {
  entries_.clear();
  const std::string_view list = Trim(extensions);
  // Blank or whitespace-only extensions fall back to kDefaultSearchExtensions.
  const ExtensionFilter filter = ParseExtensions(list.empty() ? kDefaultSearchExtensions : list);
  FindFiles(resolver, Trim(folder), filter, [&](const std::string& path) {
    // Each path found is published at once, and then pump runs. Its result goes back to FindFiles
    // as the callback's answer.
    entries_.push_back(path);
    refresh();
    return pump();
  });
  // The current item becomes 1 once the search ends, whether it finished or was stopped, and even
  // when nothing was found.
  currentItem_ = 1;
  refresh();
}

void SongList::replace(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  currentItem_ = 1;
  refresh();
}

}  // namespace ksx::media
