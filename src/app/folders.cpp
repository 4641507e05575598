/*
 * Works out the player's folders on a POSIX system from the environment, the password database and
 * the mount table, and manages one private temporary folder per run. DetermineFolders calls the
 * single-folder helpers in order: the system temp folder comes first because the user's temp
 * folder is made inside it, then the Windows and System folders, which it creates, then the first
 * optical mount. PrivateTempFolder keeps an open descriptor to its folder with an exclusive flock
 * for its whole life. RemoveStalePrivateFolders uses that lock to tell the folders of running
 * players from abandoned ones. Both remove contents through descriptors without following links.
 */
#include "app/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <utility>
#include <vector>

#include "base/file_access.h"

namespace ksx {
namespace {

// An absent lookup function and an unset variable both give the empty string, so callers cannot
// tell unset from empty.
std::string Value(const EnvLookup& env, const char* name) {
  const char* v = env ? env(name) : nullptr;
  return v ? std::string(v) : std::string();
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// A lone "/" is kept so the root stays absolute; "/tmp//" becomes "/tmp".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// stat follows links, so a link to a folder counts as a folder here.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder(const EnvLookup& env) {
  // A relative $HOME is passed over in favour of the password entry for the real user id; the
  // result is empty when neither gives an absolute path.
  std::string home = Value(env, "HOME");
  if (IsAbsolute(home)) return home;
  // This is the scratch space getpwuid_r fills with the entry's strings; when it is too small the
  // call fails and the result is empty, with no retry.
  std::vector<char> buffer(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && IsAbsolute(found->pw_dir))
    return found->pw_dir;
  return {};
}

// Mount tables escape space, tab, newline and backslash as three octal digits.
std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // At least four characters must remain (the backslash and three digits). A shorter tail or
    // non-octal digits are copied as they are.
    if (field[i] == '\\' && field.size() - i >= 4) {
      const std::string_view digits = field.substr(i + 1, 3);
      bool octal = true;
      for (char d : digits) octal = octal && d >= '0' && d <= '7';
      if (octal) {
        // Example: "\040" gives 0*64 + 4*8 + 0 = 32, a space.
        out += char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Removes everything inside the folder open at `dirFd`, never following links.
// Nesting is bounded: the folder only holds what the player itself put there.
void RemoveContents(int dirFd, int depth) {
  // The listing runs on a duplicate because closedir closes the descriptor fdopendir took. dirFd
  // itself stays open for unlinkat and for the caller.
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  // Names are collected first and the stream is closed before anything is removed, so deleting
  // entries cannot disturb readdir.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);

  for (const std::string& name : names) {
    // Each entry is first unlinked as a file. Only EISDIR or EPERM, the errors unlink gives for a
    // folder, lead on to a descent; any other failure skips the entry.
    if (::unlinkat(dirFd, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
    // At depth 0 nested folders are left in place; the callers in this file pass 16.
    if (depth <= 0) continue;
    // With O_NOFOLLOW, a link standing where a folder was expected fails to open, so the walk
    // stays inside the tree.
    const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    RemoveContents(sub, depth - 1);
    ::close(sub);
    ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
  }
}

constexpr std::string_view kPrivatePrefix = "ksxplayer-";

// "ksxplayer-" and the six characters mkdtemp puts in place of "XXXXXX".
bool IsPrivateFolderName(std::string_view name) {
  // Example: "ksxplayer-a1B2c3" passes. "ksxplayer-temp-1000" fails on its length of 19, not 16,
  // so the per-user temp folder is never taken for a private one.
  if (!name.starts_with(kPrivatePrefix) || name.size() != kPrivatePrefix.size() + 6) return false;
  for (char c : name.substr(kPrivatePrefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// A folder of ours that nobody else can write to.
bool IsOwnClosedFolder(const struct stat& st) {
  // The 077 bits are group and other; any of them set means the folder is open to others.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

EnvLookup ProcessEnvironment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

// Example: TMPDIR="/var/tmp/" gives "/var/tmp". A relative value, a missing one, or one naming no
// folder gives "/tmp".
std::string TempFolder(const EnvLookup& env) {
  const std::string tmpdir = WithoutTrailingSlash(Value(env, "TMPDIR"));
  if (IsAbsolute(tmpdir) && IsFolder(tmpdir)) return tmpdir;
  return "/tmp";
}

std::string UserTempFolder(const std::string& systemTemp) {
  // The effective uid in the name keeps users apart, e.g. "/tmp/ksxplayer-temp-1000".
  const std::string path = WithoutTrailingSlash(systemTemp) + "/ksxplayer-temp-" + std::to_string(::geteuid());
  // An existing entry is accepted here and checked below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  // lstat, not stat: a link planted under this name is no folder, so the result is empty.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
  // Ours but opened up (by hand, or an old umask): closed again before use.
  if ((st.st_mode & 077) != 0 && (::chmod(path.c_str(), 0700) != 0 || ::lstat(path.c_str(), &st) != 0)) return {};
  // The mode is checked again after chmod, so the path is returned only for a folder owned by this
  // user with no group or other bits.
  return IsOwnClosedFolder(st) ? path : std::string();
}

std::string WindowsFolder(const EnvLookup& env) {
  // An absolute $XDG_DATA_HOME wins; trailing slashes are dropped first.
  std::string data = WithoutTrailingSlash(Value(env, "XDG_DATA_HOME"));
  if (!IsAbsolute(data)) {  // a relative value is to be ignored
    const std::string home = HomeFolder(env);
    if (home.empty()) return {};
    data = WithoutTrailingSlash(home) + "/.local/share";
  }
  // A data folder of "/" gives "/ksxplayer/windows", not "//ksxplayer/windows".
  return (data == "/" ? "" : data) + "/ksxplayer/windows";
}

std::string SystemFolder(const EnvLookup& env) {
  const std::string windows = WindowsFolder(env);
  // An empty Windows folder gives an empty System folder, never "/system32" on its own.
  return windows.empty() ? windows : windows + "/system32";
}

bool EnsureFolder(const std::string& path) {
  if (!IsAbsolute(path)) return false;
  // Each prefix that ends before a '/' after the leading one is made, then the whole path: "/a/b"
  // makes "/a", then "/a/b". An existing part of any type is accepted, so the final IsFolder check
  // decides.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(path);
}

std::string CdFolderFromMounts(std::string_view mountsText) {
  std::istringstream lines{std::string(mountsText)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    // The first three whitespace-separated fields are device, mount point and type; lines with
    // fewer are skipped.
    if (!(fields >> device >> mountPoint >> type)) continue;
    // The first iso9660 or udf line wins; "/media/my\040cd" comes back as "/media/my cd".
    if (type == "iso9660" || type == "udf") return Unescape(mountPoint);
  }
  return {};
}

std::string CdFolder(const std::string& mountsFile) {
  const FileBytes text = ReadWholeFile(mountsFile, 16u << 20);
  // An unreadable file gives an empty CD folder, the same as having no optical mount.
  if (!text) return {};
  return CdFolderFromMounts(std::string_view(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()));
}

PlayerFolders DetermineFolders(const EnvLookup& env, const std::string& mountsFile) {
  PlayerFolders f;
  f.systemTemp = TempFolder(env);
  // This may come back empty; the remaining fields are filled either way.
  f.tempFolder = UserTempFolder(f.systemTemp);
  f.windowsFolder = WindowsFolder(env);
  f.systemFolder = SystemFolder(env);
  if (!f.systemFolder.empty()) EnsureFolder(f.systemFolder);  // makes the Windows folder too
  f.cdFolder = CdFolder(mountsFile);
  return f;
}

std::optional<PrivateTempFolder> PrivateTempFolder::Create(const std::string& parent) {
  std::string pattern = WithoutTrailingSlash(parent);
  // An empty parent is refused, so the pattern is never a relative path.
  if (pattern.empty()) return std::nullopt;
  // A parent of "/" already ends in '/'.
  pattern += (pattern == "/" ? "" : "/");
  pattern += std::string(kPrivatePrefix) + "XXXXXX";
  // mkdtemp writes the real name over the XXXXXX in the buffer, so pattern then holds the folder's
  // path.
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  // mkdtemp's mode is subject to the umask; ours must be exactly 0700.
  ::chmod(pattern.c_str(), 0700);

  struct stat st;
  // The descriptor opened here becomes lockFd_, so the exclusive lock taken next lasts as long as
  // the object.
  const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Any failure removes the new folder, including a non-blocking lock that is refused, another
  // owner, or group or other bits still set after the chmod. rmdir succeeds only while the folder
  // is still empty.
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !IsOwnClosedFolder(st)) {
    if (fd >= 0) ::close(fd);
    ::rmdir(pattern.c_str());
    return std::nullopt;
  }
  return PrivateTempFolder(std::move(pattern), fd);
}

// The moved-from object is left with an empty path and -1, so its destructor removes nothing.
PrivateTempFolder::PrivateTempFolder(PrivateTempFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), lockFd_(std::exchange(other.lockFd_, -1)) {}

PrivateTempFolder& PrivateTempFolder::operator=(PrivateTempFolder&& other) noexcept {
  if (this != &other) {
    // The folder this object held is removed before it takes over the other's.
    remove();
    path_ = std::exchange(other.path_, {});
    lockFd_ = std::exchange(other.lockFd_, -1);
  }
  return *this;
}

PrivateTempFolder::~PrivateTempFolder() { remove(); }

void PrivateTempFolder::remove() {
  // An empty path marks a moved-from or already removed object, so removal happens at most once.
  if (path_.empty()) return;
  // Contents are removed through the held descriptor, then the folder by path. The descriptor is
  // closed last, which also releases the lock.
  if (lockFd_ >= 0) {
    RemoveContents(lockFd_, 16);
    ::rmdir(path_.c_str());
    ::close(lockFd_);
  }
  lockFd_ = -1;
  path_.clear();
}

int RemoveStalePrivateFolders(const std::string& systemTemp, int minAgeSeconds) {
  const std::string parent = WithoutTrailingSlash(systemTemp);
  DIR* dir = ::opendir(parent.c_str());
  if (!dir) return 0;
  // Only names of the form "ksxplayer-" plus six alphanumerics are gathered, and the listing is
  // closed before any removal.
  std::vector<std::string> candidates;
  while (dirent* e = ::readdir(dir))
    if (IsPrivateFolderName(e->d_name)) candidates.emplace_back(e->d_name);
  ::closedir(dir);

  int removed = 0;
  // The fine clock: time() runs up to a tick behind the stamps the file system writes.
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  const time_t now = clock.tv_sec;
  for (const std::string& name : candidates) {
    const std::string path = (parent == "/" ? "" : parent) + "/" + name;
    // O_NOFOLLOW: a link carrying a private folder's name is not opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // A held lock means its player still runs.
    if (::fstat(fd, &st) == 0 && IsOwnClosedFolder(st) && now - st.st_mtime >= minAgeSeconds &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // This is reached only for a folder owned by this user, closed to others, unchanged for at
      // least minAgeSeconds and not locked. With the default of 3600, a folder last changed 3599
      // seconds ago is kept.
      RemoveContents(fd, 16);
      // Only folders whose rmdir succeeded are counted; one left non-empty is not.
      removed += ::rmdir(path.c_str()) == 0;
    }
    ::close(fd);
  }
  return removed;
}

}  // namespace ksx
