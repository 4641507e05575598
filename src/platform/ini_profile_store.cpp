/*
 * Reads and writes a profile made of [section] headers and key=value lines. Every read parses the
 * whole file again and takes the first section and key that match without letter case, falling
 * back to the caller's default; nothing is cached. Every write locks the profile's folder,
 * re-reads and parses the file, updates or appends one entry, formats the whole model again, and
 * replaces the file through a temporary. Text is escaped UTF-8 on disk and Windows-1252 for
 * callers.
 */
#include "platform/ini_profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "base/ansi.h"
#include "base/file_access.h"

namespace ksx {
namespace {

// Saved variables can be long texts; no profile of ours comes near this.
constexpr uint64_t kMaxProfileBytes = 256ull << 20;

struct Entry {
  std::string key;  // Windows-1252
  std::string value;
};

// Sections and entries keep file order, and duplicate names are kept as read.
struct Section {
  std::string name;
  std::vector<Entry> entries;
};

using IniModel = std::vector<Section>;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Stripping '\r' as well lets files with CRLF line ends parse like LF ones.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (IsSpace(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (IsSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Lines that are neither a section nor a key=value pair, and pairs before the first
// section, are dropped: a damaged file still gives every readable setting.
IniModel ParseIni(std::string_view text) {
  IniModel model;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, end));
    // A last line without '\n' is still parsed, because text becomes empty only after it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // "[]" gives a section with an empty name.
      if (line.back() != ']' || line.size() < 2) continue;
      model.push_back({UnescapeIniText(TrimBlanks(line.substr(1, line.size() - 2))), {}});
      continue;
    }
    size_t eq = line.find('=');
    // The first '=' splits the pair, so a hand-written "k=a=b" gives the value "a=b". A line
    // starting with '=' has no key and is skipped.
    if (eq == std::string_view::npos || eq == 0 || model.empty()) continue;
    model.back().entries.push_back(
        {UnescapeIniText(TrimBlanks(line.substr(0, eq))), UnescapeIniText(TrimBlanks(line.substr(eq + 1)))});
  }
  return model;
}

std::string FormatIni(const IniModel& model) {
  std::string out;
  for (const Section& s : model) {
    // A blank line separates sections, which ParseIni skips when reading.
    if (!out.empty()) out += '\n';
    out += '[' + EscapeIniText(s.name) + "]\n";
    for (const Entry& e : s.entries) out += EscapeIniText(e.key) + '=' + EscapeIniText(e.value) + '\n';
  }
  return out;
}

// Only a regular file is a profile: a device or a pipe at its place is neither read
// (it could block or never end) nor replaced.
std::optional<std::string> ReadProfileText(const std::string& path) {
  const FileBytes file = ReadWholeFile(path, kMaxProfileBytes);
  // Any read failure reported by ReadWholeFile yields nullopt, which readers treat like a missing
  // profile.
  if (!file) return std::nullopt;
  return std::string(file.bytes.begin(), file.bytes.end());
}

bool ReplaceableFile(const std::string& path) {
  struct stat st{};
  // A missing file may be created, but any other lstat error refuses the write. lstat inspects a
  // link itself, and the later rename replaces the link with a regular file instead of writing
  // through it.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

const std::string* Find(const IniModel& model, std::string_view section, std::string_view key) {
  for (const Section& s : model) {
    if (!AnsiEqualsIgnoreCase(s.name, section)) continue;
    for (const Entry& e : s.entries) {
      if (AnsiEqualsIgnoreCase(e.key, key)) return &e.value;
    }
    return nullptr;  // the first section of a name is the one that counts
  }
  return nullptr;
}

std::string ParentFolder(const std::string& path) {
  // Examples: "a/b.ini" gives "a", "b.ini" gives ".", and "/b.ini" gives "/".
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
  struct stat st{};
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = ParentFolder(folder);
  // Recursion ends at "." or "/", whose parent is themselves. EEXIST also covers another process
  // creating the folder between stat and mkdir.
  if (parent != folder && !MakeFolders(parent)) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Temporary file in the same folder, flushed to disk, then renamed over the old one:
// a crash leaves either the old profile or the new one, never half of one.
bool ReplaceFile(const std::string& path, const std::string& folder, std::string_view content) {
  std::string tmp = path + ".XXXXXX";
  // mkostemp replaces the XXXXXX with unique characters and creates the file exclusively, so two
  // writers never share a temporary.
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The file is made owner-only, and its content reaches the disk before the rename can expose it.
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
  // close runs even after a failure, and its own error also fails the write.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself durable. A failure here is ignored because the new
  // file is already in place.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Serialises changes of several players writing the same profile.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // If the folder cannot be opened, nothing is locked.
    if (fd_ >= 0) {
      // The wait restarts after a signal, and any other error gives up without the lock. Closing
      // the descriptor in the destructor releases the lock.
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Converts to UTF-8 first, then writes every unsafe byte as \xHH, so "a=b" becomes "a\x3Db". Bytes
// of 0x80 and above pass through.
std::string EscapeIniText(std::string_view ansi) {
  std::string utf8 = AnsiToUtf8(ansi);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // A space at either end would be stripped by TrimBlanks on reading, so " x" is stored as
    // "\x20x".
    bool edgeBlank = (c == ' ') && (i == 0 || i + 1 == utf8.size());
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '=' || c == '[' || c == ']' || c == ';' ||
        c == '#' || edgeBlank) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string UnescapeIniText(std::string_view escaped) {
  std::string utf8;
  utf8.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    // A malformed escape such as "\xZZ", or one cut short at the end, is kept literally.
    if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] == 'x') {
      int hi = HexValue(escaped[i + 2]), lo = HexValue(escaped[i + 3]);
      if (hi >= 0 && lo >= 0) {
        utf8 += char(hi << 4 | lo);
        i += 3;
        continue;
      }
    }
    utf8 += escaped[i];
  }
  // Bytes are collected as UTF-8, and the whole text is converted back to Windows-1252 only once
  // all escapes are undone.
  return Utf8ToAnsi(utf8);
}

std::string IniProfileStore::DefaultPath(const std::function<const char*(const char*)>& env) {
  const char* config = env("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/ksxplayer/profile.ini";
  const char* home = env("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/ksxplayer/profile.ini";
  return {};
}

std::string IniProfileStore::getString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) {
  std::optional<std::string> text = ReadProfileText(path_);
  if (!text) return std::string(defaultValue);
  IniModel model = ParseIni(*text);
  const std::string* value = Find(model, section, key);
  return value ? *value : std::string(defaultValue);
}

int32_t IniProfileStore::getInt(std::string_view section, std::string_view key, int32_t defaultValue) {
  std::optional<std::string> text = ReadProfileText(path_);
  if (!text) return defaultValue;
  IniModel model = ParseIni(*text);
  const std::string* value = Find(model, section, key);
  if (!value) return defaultValue;
  // Only leading digits count, so "12ab" gives 12. A found but empty value gives 0, not the
  // default.
  std::string_view v = TrimBlanks(*value);
  bool negative = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  int64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    // Capping at 2^31 prevents overflow and still lets "-2147483648" through. "99999999999" clamps
    // to INT32_MAX.
    n = std::min<int64_t>(n * 10 + (c - '0'), int64_t(INT32_MAX) + 1);
  }
  if (negative) n = -n;
  return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

bool IniProfileStore::setString(std::string_view section, std::string_view key, std::string_view value) {
  // An empty path means DefaultPath found no home. An entry with an empty key would be written as
  // "=value", which ParseIni skips.
  if (path_.empty() || key.empty()) return false;
  std::string folder = ParentFolder(path_);
  if (!MakeFolders(folder)) return false;
  // The lock is taken before reading, so two writers cannot both start from the old file and lose
  // a change. It is held until ReplaceFile returns.
  FolderLock lock(folder);
  if (!ReplaceableFile(path_)) return false;
  // A missing or unreadable file starts from an empty model, which then replaces it.
  IniModel model = ParseIni(ReadProfileText(path_).value_or(std::string()));
  Section* target = nullptr;
  for (Section& s : model) {
    if (AnsiEqualsIgnoreCase(s.name, section)) {
      target = &s;
      break;
    }
  }
  // A new section goes at the end, spelled as the caller gave it.
  if (!target) target = &model.emplace_back(Section{std::string(section), {}});
  bool replaced = false;
  for (Entry& e : target->entries) {
    if (AnsiEqualsIgnoreCase(e.key, key)) {
      e.value = std::string(value);
      replaced = true;
      break;
    }
  }
  if (!replaced) target->entries.push_back({std::string(key), std::string(value)});
  return ReplaceFile(path_, folder, FormatIni(model));
}

bool IniProfileStore::setInt(std::string_view section, std::string_view key, int32_t value) {
  // The decimal text, including any '-', is what getInt parses back.
  return setString(section, key, std::to_string(value));
}

}  // namespace ksx
