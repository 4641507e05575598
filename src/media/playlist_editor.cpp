/*
 * Edits a private copy of the song list's entries, which the constructor takes from the list.
 * Removals, additions, moves and loads act on that copy alone. Nothing reaches the song list until
 * accept hands the copy over.
 */
#include "media/playlist_editor.h"

#include "media/playlist_file.h"

namespace ksx::media {

void PlaylistEditor::removeAt(size_t index) {
  if (index < entries_.size()) entries_.erase(entries_.begin() + ptrdiff_t(index));
}

void PlaylistEditor::add(const std::vector<std::string>& paths) {
  for (const std::string& p : paths)
    if (!p.empty()) entries_.push_back(p);
}

bool PlaylistEditor::move(size_t from, size_t to) {
  if (from >= entries_.size() || to >= entries_.size()) return false;
  std::string moving = std::move(entries_[from]);
  entries_.erase(entries_.begin() + ptrdiff_t(from));
  // The insert position counts after the erase: moving from 0 to 2 in a, b, c, d erases a to give
  // b, c, d, then inserts at 2 to give b, c, a, d.
  entries_.insert(entries_.begin() + ptrdiff_t(to), std::move(moving));
  return true;
}

void PlaylistEditor::load(const PathResolver& resolver, std::string_view path, int filterIndex,
                          SongListHost& host) {
  const ListFileText file = ReadListFile(resolver, path);
  if (file.status == ListFileStatus::TooBig) host.message(kListTooBigMessage);
  if (file.status != ListFileStatus::Read) return;
  // Only filter 2 asks for M3U. The empty folder keeps relative entries exactly as the file wrote
  // them, with no prefix.
  entries_ = ParsePlaylist(file.text, filterIndex == 2 ? PlaylistFormat::M3u : PlaylistFormat::M3l, "");
}

bool PlaylistEditor::save(const PathResolver& resolver, std::string_view path) const {
  // The check on the copy comes first, so an empty copy returns false before any file is created
  // or truncated.
  return !entries_.empty() && WriteListFile(resolver, path, JoinLines(entries_, true));
}

}  // namespace ksx::media
