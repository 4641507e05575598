/*
 * Turns Windows-style document paths into paths of this machine. resolve converts the text to
 * UTF-8 and swaps backslashes, picks a root and starting components from the drive map and the
 * current folder through locate, folds '.' and '..' lexically, then MatchParts rebuilds the path
 * one folder at a time, fixing letter case against the disk. When confined, allowed then checks
 * the result by real path against the mapped drives and the extra folders. Stored folders are
 * normalised by NormalFolder, which the prefix tests rely on.
 */
#include "base/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "base/ansi.h"

namespace ksx {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  // lstat rather than stat: a link counts as existing even when its target is missing.
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring letter case, if any.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name) {
  // An empty folder means the working folder. The first matching entry wins, so of two names that
  // differ only in case, readdir order picks one.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  const std::string wanted = AnsiLower(Utf8ToAnsi(name));
  std::optional<std::string> found;
  while (dirent* e = ::readdir(dir)) {
    if (AnsiLower(Utf8ToAnsi(e->d_name)) == wanted) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Absolute (from the working folder), lexically normal, without a trailing '/'
// except for the root.
std::string NormalFolder(std::string_view path) {
  std::error_code ec;
  std::string out =
      std::filesystem::absolute(std::filesystem::path(path.empty() ? "." : path), ec).lexically_normal().string();
  if (ec) return {};
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Whether normal folder `folder` is `path` itself or one of its parents.
bool Holds(const std::string& folder, const std::string& path) {
  // The root holds every absolute path; otherwise the prefix must end at a component boundary, so
  // /home holds /home/a but not /homework.
  if (folder == "/") return !path.empty() && path.front() == '/';
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  // Empty components, from repeated, leading or trailing slashes, are dropped: "/a//b/" gives {a,
  // b}.
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// `root` and `parts`, each part matched ignoring case while the folders exist.
std::string MatchParts(std::string root, const std::vector<std::string>& parts) {
  std::string out = std::move(root);
  bool matching = true;
  for (const std::string& part : parts) {
    std::string next = Join(out, part);
    // Once one part is neither present nor matched, the later parts are appended as written, since
    // there is no folder left to search.
    if (matching && !Exists(next)) {
      if (auto other = FindIgnoringCase(out, part)) {
        next = Join(out, *other);
      } else {
        matching = false;
      }
    }
    out = std::move(next);
  }
  return out;
}

std::optional<std::string> RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  // realpath follows every link and needs the path to exist; none otherwise.
  if (!::realpath(path.c_str(), buffer)) return std::nullopt;
  return std::string(buffer);
}

}  // namespace

PathResolver::PathResolver() { drives_[2] = "/"; }

void PathResolver::mapDrive(char letter, std::string folder) {
  const int c = std::toupper(static_cast<unsigned char>(letter));
  // Letters outside A–Z are ignored; an empty folder maps to the root rather than to the working
  // folder.
  if (c >= 'A' && c <= 'Z') drives_[size_t(c - 'A')] = folder.empty() ? "/" : NormalFolder(folder);
}

std::optional<std::string> PathResolver::driveFolder(char letter) const {
  const int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return std::nullopt;
  return drives_[size_t(c - 'A')];
}

std::optional<PathResolver::DrivePlace> PathResolver::locate(std::string_view linuxFolder) const {
  const std::string path = NormalFolder(linuxFolder);
  if (path.empty()) return std::nullopt;
  std::optional<DrivePlace> best;
  size_t bestSize = 0;
  for (size_t i = 0; i < drives_.size(); ++i) {
    if (!drives_[i] || !Holds(*drives_[i], path)) continue;
    // Only a strictly longer drive folder replaces the best so far, so among drives mapped to the
    // same folder the earliest letter wins.
    if (best && drives_[i]->size() <= bestSize) continue;
    bestSize = drives_[i]->size();
    // The components come from the path after the drive folder: drive D at /data and the path
    // /data/a/b give D with {a, b}.
    best = DrivePlace{char('A' + i), Components(std::string_view(path).substr(bestSize))};
  }
  return best;
}

void PathResolver::setCurrentFolder(std::string_view linuxFolder) { currentFolder_ = NormalFolder(linuxFolder); }

void PathResolver::confine(std::vector<std::string> alsoAllowed) {
  confined_ = true;
  alsoAllowed_ = std::move(alsoAllowed);
}

std::optional<std::string> PathResolver::resolve(std::string_view documentPath) const {
  if (documentPath.find('\0') != std::string_view::npos) return std::nullopt;
  std::string path = AnsiToUtf8(documentPath);
  for (char& c : path)
    if (c == '\\') c = '/';

  // The current drive's root and the current folder's components below it.
  const std::string current = currentFolder_ ? *currentFolder_ : NormalFolder(".");
  const std::optional<DrivePlace> place = locate(current);
  // When locate finds no drive, place is none, so relative names start at the current folder with
  // no components and '..' stops there.
  const std::string currentRoot = place ? *driveFolder(place->letter) : current;

  std::string root = currentRoot;
  std::vector<std::string> parts;
  std::string_view rest = path;
  const bool drive = rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]));
  if (drive) {
    const std::optional<std::string> folder = driveFolder(rest[0]);
    if (!folder) return std::nullopt;
    rest.remove_prefix(2);
    // "C:name" is relative to the drive's current folder, which only the current drive has.
    const bool onCurrent = place && place->letter == std::toupper(static_cast<unsigned char>(path[0]));
    root = *folder;
    // With the current folder /home/u/doc on C: mapped to "/", "C:x" starts from {home, u, doc},
    // while "C:/x" and "D:x" (D mapped) start from the drive's root.
    if (onCurrent && (rest.empty() || rest.front() != '/')) parts = place->components;
    if (rest.empty()) parts.clear();  // "C:" alone is the drive's root
  } else if (rest.empty() || rest.front() != '/') {
    if (place) parts = place->components;
  }
  for (const std::string& part : Components(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      // A '..' at the root is dropped, so "C:/../x" lands at C:'s x.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }

  std::string out = MatchParts(root, parts);
  // A trailing slash in the input is kept, so callers can still tell that a folder was meant.
  if (!path.empty() && path.back() == '/' && !out.empty() && out.back() != '/') out += '/';
  if (!allowed(out)) return std::nullopt;
  return out;
}

std::optional<std::string> PathResolver::resolveLocal(std::string_view linuxPath) const {
  if (linuxPath.empty() || linuxPath.find('\0') != std::string_view::npos) return std::nullopt;
  std::string out = MatchParts("/", Components(NormalFolder(linuxPath)));
  if (linuxPath.back() == '/' && out.back() != '/') out += '/';
  return out;
}

bool PathResolver::allowed(const std::string& path) const {
  if (!confined_) return true;
  // The deepest part that exists, with every link in it followed, decides; what
  // follows it does not exist yet and holds no "..".
  std::string existing = path;
  while (existing.size() > 1 && !Exists(existing)) existing.erase(std::max<size_t>(existing.rfind('/'), 1));
  const std::optional<std::string> real = RealPath(existing);
  if (!real) return false;
  // Roots go through realpath too, so a link in a drive folder's own path does not make its
  // contents look outside it.
  std::vector<std::string> roots = alsoAllowed_;
  for (const auto& folder : drives_)
    if (folder) roots.push_back(*folder);
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    if (const std::optional<std::string> realRoot = RealPath(root); realRoot && Holds(*realRoot, *real)) return true;
  }
  return false;
}

}  // namespace ksx
