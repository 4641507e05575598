/*
 * Reads, parses and writes the player's list files. ReadListFile resolves a document path, reads
 * at most kMaxPlaylistBytes and turns text that starts with a UTF-16 or UTF-8 mark into ANSI.
 * ListLines splits that text, and ParsePlaylist picks entries by the format FormatFor chose, using
 * FolderOf's prefix for relative entries. JoinLines and WriteListFile go the other way: they build
 * CR LF text and write it through the same resolver.
 */
#include "media/playlist_file.h"

#include <array>

#include "base/ansi.h"
#include "base/file_access.h"

namespace ksx::media {
namespace {

struct NamedFormat {
  std::string_view name;
  PlaylistFormat format;
};
constexpr std::array<NamedFormat, 4> kTypeNames{{
    {"M3L", PlaylistFormat::M3l},
    {"M3U", PlaylistFormat::M3u},
    {"PLS", PlaylistFormat::Pls},
    {"TXT", PlaylistFormat::Text},
}};

std::string DecodeText(const std::vector<uint8_t>& bytes) {
  const auto starts = [&bytes](std::initializer_list<uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
  };
  std::string text;
  // Either UTF-16 mark is accepted, and the first byte tells the order: after FF FE, the bytes 41
  // 00 give the unit 0x0041.
  if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF})) {
    const bool little = bytes[0] == 0xFF;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Reading starts past the two-byte mark and needs two bytes for each unit, so a file of odd
    // length loses its last byte.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units.push_back(char16_t(little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]));
    text = Utf16ToAnsi(units);
  } else if (starts({0xEF, 0xBB, 0xBF})) {
    // The three mark bytes are skipped. starts() has already made sure there are at least three.
    text = Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3));
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  // Everything from the first NUL on is dropped, so every later reader sees the text end there.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace

PlaylistFormat FormatFor(std::string_view type, std::string_view documentPath) {
  for (const NamedFormat& n : kTypeNames)
    if (AnsiEqualsIgnoreCase(type, n.name)) return n.format;
  const size_t dot = documentPath.rfind('.');
  if (dot == std::string_view::npos) return PlaylistFormat::Text;
  // At most three letters are compared. "list.m3u8" yields "m3u" and is read as M3U, while "a.mp"
  // yields "mp" and falls through to Text.
  const std::string_view extension = documentPath.substr(dot + 1, 3);
  for (const NamedFormat& n : kTypeNames)
    if (n.format != PlaylistFormat::Text && AnsiEqualsIgnoreCase(extension, n.name)) return n.format;
  return PlaylistFormat::Text;
}

ListFileText ReadListFile(const PathResolver& resolver, std::string_view documentPath) {
  ListFileText result;
  const std::optional<std::string> path = resolver.resolve(documentPath);
  if (!path) return result;
  FileBytes file = ReadWholeFile(*path, kMaxPlaylistBytes);
  // TooBig is recorded before the general failure check returns. The caller can then tell an
  // oversized file from one that could not be read; both come back with empty text.
  if (file.error == FileError::TooLarge) result.status = ListFileStatus::TooBig;
  if (!file) return result;
  result.status = ListFileStatus::Read;
  result.text = DecodeText(file.bytes);
  return result;
}

std::vector<std::string_view> ListLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
    // A CR is dropped only when it sits directly before the LF. The lf > start test keeps an empty
    // line from reading the character before its own start, which at the very beginning would be
    // index −1.
    const size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  // "a\r\nb\r\n" gives three lines: "a", "b" and an empty one taken after the final LF.
  lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> ParsePlaylist(std::string_view text, PlaylistFormat format, std::string_view folder) {
  constexpr std::string_view kExtInf = "#EXTINF:";
  // Under the M3U rule, a text with no "#EXTINF:" would yield no entries at all, so it is read
  // line by line as M3L instead.
  if (format == PlaylistFormat::M3u && text.find(kExtInf) == std::string_view::npos) format = PlaylistFormat::M3l;
  const std::vector<std::string_view> lines = ListLines(text);
  std::vector<std::string> entries;
  const auto add = [&](std::string_view entry) {
    if (entry.empty()) return;  // an empty name is no file, not the list's folder
    // Any ":" marks an entry as absolute, so "C:\a.mp3" stays as it is while "a.mp3" becomes
    // folder followed by "a.mp3".
    std::string full = entry.find(':') == std::string_view::npos ? std::string(folder) : std::string();
    full += entry;
    entries.push_back(std::move(full));
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    switch (format) {
      case PlaylistFormat::Pls: {
        // Any line containing "File" counts. The entry is whatever follows the first "=" after it,
        // so "File1=song.mp3" adds "song.mp3".
        const size_t file = line.find("File");
        if (file == std::string_view::npos) break;
        const std::string_view rest = line.substr(file + 4);
        if (const size_t eq = rest.find('='); eq != std::string_view::npos) add(rest.substr(eq + 1));
        break;
      }
      case PlaylistFormat::M3u:
        // The line after each "#EXTINF:" line is the entry, and ++i skips it so it is never itself
        // tested. An "#EXTINF:" on the last line adds nothing.
        if (line.find(kExtInf) != std::string_view::npos && i + 1 < lines.size()) add(lines[++i]);
        break;
      case PlaylistFormat::M3l:
        add(line);
        break;
      case PlaylistFormat::Text:
        entries.emplace_back(line);
        break;
    }
  }
  return entries;
}

std::string_view FolderOf(std::string_view documentPath) {
  const size_t slash = documentPath.rfind('\\');
  // The trailing backslash is kept, so the folder and a name join directly into a path. A path
  // with no backslash gives an empty folder, and relative entries stay unprefixed.
  return slash == std::string_view::npos ? std::string_view() : documentPath.substr(0, slash + 1);
}

std::string JoinLines(const std::vector<std::string>& lines, bool endEachLine) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    // With endEachLine false, "a" and "b" give "a\r\nb"; with it true they give "a\r\nb\r\n". An
    // empty vector gives empty text either way.
    if (endEachLine || i + 1 < lines.size()) text += "\r\n";
  }
  return text;
}

bool WriteListFile(const PathResolver& resolver, std::string_view documentPath, std::string_view text) {
  const std::optional<std::string> path = resolver.resolve(documentPath);
  if (!path) return false;
  // Truncate mode replaces any earlier contents. The result is true only when the file opened and
  // WriteAll reports success.
  const UniqueFd fd = OpenForWriting(*path, WriteMode::Truncate);
  return fd && WriteAll(fd.get(), text);
}

}  // namespace ksx::media
