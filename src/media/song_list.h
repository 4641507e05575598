#pragma once
// The player's one song list: file paths or free texts that scripts fill, shuffle, load
// from playlists and save, shown through list boxes and read as "<List>N". Nothing
// plays it; the player publishes its size in system variables.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_resolver.h"

namespace ksx::media {

// What the song list asks of the player around it.
class SongListHost {
 public:
  virtual ~SongListHost() = default;
  // Sets the system variable `name`: numeric to `number`, or text to "" when it has
  // none; a page object of that name then shows `caption`.
  virtual void publish(std::string_view name, std::optional<double> number, std::string_view caption) = 0;
  // A message box the user must see.
  virtual void message(std::string_view text) = 0;
};

// The scripts' random generator: 0..32767.
using RandomSource = std::function<int32_t()>;

class SongList {
 public:
  explicit SongList(SongListHost& host) : host_(host) {}

  const std::vector<std::string>& entries() const { return entries_; }
  int32_t currentItem() const { return currentItem_; }
  // The entry with this 1-based number; "" out of range.
  std::string_view entry(int64_t number) const;

  // Sets the four variables (CBK_CurItemList, CBK_NumInList, CBK_TotalList,
  // CBK_TotalListSec) and their mirrors.
  void refresh();

  // SongListReset.
  void reset();
  // SongListAdd with its resolved text (the caller has turned exactly "<File>" into
  // the last picked file); an empty text adds nothing.
  void add(std::string_view text);
  // SongListDel: the number truncated; only 1..count removes anything.
  void remove(double number);
  // SongListLoad with an expanded document path and the type word. A file that cannot
  // be read leaves the list empty, silently; one too big says so.
  void load(const PathResolver& resolver, std::string_view path, std::string_view type);
  // SongListSave of the list itself (the source "<List>"): M3L lines, CR LF between
  // them. False when the file cannot be made.
  bool save(const PathResolver& resolver, std::string_view path) const;
  // SongListRND: 2n swaps of two drawn entries. No refresh.
  void shuffle(const RandomSource& random);
  // Appends values (a list box's rows), then refreshes.
  void append(const std::vector<std::string>& values);
  // SearchForFiles with expanded folder and resolved extensions: the list becomes the
  // matching files, each published as it is found and followed by `pump` (the player
  // keeps its window alive; false stops the search). The current item is then 1.
  void searchForFiles(const PathResolver& resolver, std::string_view folder, std::string_view extensions,
                      const std::function<bool()>& pump);
  // The playlist editor closed with OK.
  void replace(std::vector<std::string> entries);

 private:
  SongListHost& host_;
  std::vector<std::string> entries_;
  int32_t currentItem_ = 0;
};

// The save dialog SongListSave shows for an empty path.
inline constexpr std::string_view kSongListSaveFilter = "M3L Files (*.m3l)|*.m3l|All Files (*.*)|*.*||";
inline constexpr std::string_view kSongListDefaultExtension = "tch";

}  // namespace ksx::media
