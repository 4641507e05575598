#pragma once
// The playlist editor's model: a copy of the song list that the dialog edits, handed
// back on OK. The window around it shows the entries in this order.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_resolver.h"
#include "media/song_list.h"

namespace ksx::media {

// The editor's open dialog: its filters, in the order `load` numbers them from 1.
inline constexpr std::string_view kEditorOpenFilter =
    "M3L Files (*.m3l)|*.m3l|M3U Files (*.m3u)|*.m3u|All Files (*.*)|*.*||";

class PlaylistEditor {
 public:
  explicit PlaylistEditor(const SongList& list) : entries_(list.entries()) {}

  const std::vector<std::string>& entries() const { return entries_; }

  // Remove selected (an index outside the list does nothing), remove all.
  void removeAt(size_t index);
  void removeAll() { entries_.clear(); }
  // Files added or dropped on the dialog, at the end, any length.
  void add(const std::vector<std::string>& paths);
  // Moves one entry to another place, the others shifting; false when either index is
  // outside the list.
  bool move(size_t from, size_t to);
  // Load a playlist: filter 2 reads M3U (M3L when it has no "#EXTINF:"), the others
  // M3L; entries are taken as written. A file that cannot be read leaves the copy as
  // it was; one too big also says so through `host`.
  void load(const PathResolver& resolver, std::string_view path, int filterIndex, SongListHost& host);
  // Save as playlist: every entry followed by CR LF. Nothing (false) for an empty copy
  // or a file that cannot be made.
  bool save(const PathResolver& resolver, std::string_view path) const;

  // OK: the song list becomes the copy, current item 1. Cancel: unchanged. Both refresh.
  void accept(SongList& list) { list.replace(entries_); }
  static void cancel(SongList& list) { list.refresh(); }

 private:
  std::vector<std::string> entries_;
};

}  // namespace ksx::media
