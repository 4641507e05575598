#pragma once
// Playlist files as every reader and writer of the player sees them: PLS, M3U, M3L and
// plain text, at most 1,048,575 bytes, lines ending in CR LF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_resolver.h"

namespace ksx::media {

// A longer list file is refused with kListTooBigMessage.
inline constexpr uint64_t kMaxPlaylistBytes = 0xFFFFF;
inline constexpr std::string_view kListTooBigMessage = "The list file is too big";

enum class PlaylistFormat { Pls, M3u, M3l, Text };

// The format a load asks for: "M3L", "M3U", "PLS" or "TXT" in any case, else the
// three letters after the path's last ".", else plain text.
PlaylistFormat FormatFor(std::string_view type, std::string_view documentPath);

enum class ListFileStatus { Read, Unreadable, TooBig };
struct ListFileText {
  ListFileStatus status = ListFileStatus::Unreadable;
  std::string text;  // Windows-1252, cut at the first NUL as the text routines read it
};

// The whole file named by a document path, through the resolver. A file that starts
// with a UTF-16 byte order mark is read as UTF-16 and a UTF-8 mark is dropped, so
// lists saved by a "Unicode" editor still load.
ListFileText ReadListFile(const PathResolver& resolver, std::string_view documentPath);

// The lines of a text read as a list: each ends at CR LF or a lone LF, and the text
// after the last line end is one more line, empty or not (the readers always saw one
// more line end after the file's last byte).
std::vector<std::string_view> ListLines(std::string_view text);

// The entries of a list file's text. Relative entries (no ":" in them) of PLS, M3U and
// M3L lists get `folder` put in front; plain text lines are taken as they are, empty
// ones included. An M3U list without "#EXTINF:" is read as M3L.
std::vector<std::string> ParsePlaylist(std::string_view text, PlaylistFormat format, std::string_view folder);

// The folder part of a document path: up to and including its last "\".
std::string_view FolderOf(std::string_view documentPath);

// Lines joined by CR LF; with `endEachLine` the last one gets one too. Empty lines are
// written as given.
std::string JoinLines(const std::vector<std::string>& lines, bool endEachLine);

// Creates (or truncates) the file and writes `text`; false when it cannot.
bool WriteListFile(const PathResolver& resolver, std::string_view documentPath, std::string_view text);

}  // namespace ksx::media
