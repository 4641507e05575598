/*
 * Lists every file under a document folder whose extension passes a filter, depth first, and hands
 * each one's document path to a callback. FindFiles turns the document folder into a local folder
 * through the resolver and starts Walk at depth 0. Walk lists each folder through ListFolder,
 * reports matching files, and descends into sub-folders as they come up. Two paths are built side
 * by side: the document path joins ANSI names with "\", and the local path joins the UTF-8 names
 * with "/". A false from the callback stops every level of the walk.
 */
#include "media/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "base/ansi.h"

namespace ksx::media {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

struct FolderEntry {
  std::string name;  // UTF-8, as the file system has it
  bool folder = false;
  // The upper-case ANSI form of the name. Entries sort by it, so names that differ only in case
  // sort next to each other, and the raw name breaks ties.
  std::string sortKey;
};

// A folder's entries; links count as what they point to, except that a link to a
// folder is left out (it could lead back up the tree).
std::vector<FolderEntry> ListFolder(const std::string& linuxFolder) {
  std::vector<FolderEntry> entries;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(linuxFolder.c_str()));
  if (!dir) return entries;
  while (const dirent* e = readdir(dir.get())) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = linuxFolder + "/" + e->d_name;
    struct stat own{};
    // lstat reports a link as a link rather than as its target. Entries that vanish or cannot be
    // examined are skipped.
    if (lstat(path.c_str(), &own) != 0) continue;
    bool folder = S_ISDIR(own.st_mode);
    if (S_ISLNK(own.st_mode)) {
      struct stat target{};
      // stat follows the link, so a dangling link is dropped as well. A link to a file is kept,
      // with folder still false.
      if (stat(path.c_str(), &target) != 0 || S_ISDIR(target.st_mode)) continue;
    }
    entries.push_back({std::string(name), folder, AnsiUpper(Utf8ToAnsi(name))});
  }
  // The order Windows' own file system listed them in, the same on every machine.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.name < b.name;
  });
  return entries;
}

bool Matches(const ExtensionFilter& filter, const std::string& path) {
  if (filter.everyFile) return true;
  const std::string extension = ExtensionOf(path);
  return std::find(filter.items.begin(), filter.items.end(), extension) != filter.items.end();
}

bool Walk(const std::string& documentFolder, const std::string& linuxFolder, const ExtensionFilter& filter,
          int32_t depth, const std::function<bool(const std::string&)>& found) {
  // This avoids a doubled separator when the folder already ends in "\". For example, "C:\" gives
  // "C:\a.mp3" and "C:\Music" gives "C:\Music\a.mp3".
  const std::string prefix = documentFolder.ends_with('\\') ? documentFolder : documentFolder + "\\";
  for (const FolderEntry& e : ListFolder(linuxFolder)) {
    const std::string documentPath = prefix + Utf8ToAnsi(e.name);
    if (e.folder) {
      // The top folder is depth 0, so with kMaxSearchDepth 32 the deepest folder listed is at
      // depth 31. A false returned from below is passed up.
      if (depth + 1 < kMaxSearchDepth && !Walk(documentPath, linuxFolder + "/" + e.name, filter, depth + 1, found))
        return false;
    } else if (Matches(filter, documentPath) && !found(documentPath)) {
      return false;
    }
  }
  return true;
}

}  // namespace

ExtensionFilter ParseExtensions(std::string_view list) {
  ExtensionFilter filter;
  const std::string lower = AnsiLower(list);
  // The test runs on the whole lower-cased list, so "*.*" with spaces around it does not count as
  // every file.
  if (lower.empty() || lower == "*" || lower == "*.*") {
    filter.everyFile = true;
    return filter;
  }
  std::string_view rest = lower;
  while (!rest.empty()) {
    // The search starts at 1, so a comma at position 0 stays in the item. For example, ",mp3,ogg"
    // yields ",mp3" and "ogg".
    const size_t comma = rest.find(',', 1);
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Each character is stripped as one leading run, in this order. " *.mp3 " becomes "mp3 ", but
    // "* mp3" becomes " mp3", because the spaces were stripped before the "*".
    for (char strip : {' ', '*', '.'}) item.remove_prefix(std::min(item.find_first_not_of(strip), item.size()));
    // For an all-space item, npos + 1 wraps to 0 and the whole item goes. Empty items are kept, so
    // "mp3,,ogg" holds "". A trailing comma adds no item.
    item.remove_suffix(item.size() - std::min(item.find_last_not_of(' ') + 1, item.size()));
    filter.items.emplace_back(item);
  }
  return filter;
}

std::string ExtensionOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  // A dot at position 0 means no extension, so ".ogg" yields "".
  if (dot == std::string_view::npos || dot == 0) return {};
  return AnsiLower(path.substr(dot + 1));
}

void FindFiles(const PathResolver& resolver, std::string_view folder, const ExtensionFilter& filter,
               const std::function<bool(const std::string&)>& found) {
  // When the folder cannot be resolved, `found` is never called.
  const std::optional<std::string> linuxFolder = resolver.resolve(folder);
  if (!linuxFolder) return;
  Walk(std::string(folder), *linuxFolder, filter, 0, found);
}

}  // namespace ksx::media
