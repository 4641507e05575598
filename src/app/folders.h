#pragma once
// The folders the player determines at start-up, as paths of this machine. Their
// document form (the values of the path macros) comes from ToDocumentPath.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

// Looks up an environment variable; null when unset. Tests pass their own.
using EnvLookup = std::function<const char*(const char*)>;
EnvLookup ProcessEnvironment();

// $TMPDIR when it names an existing folder by an absolute path, else "/tmp";
// without a trailing '/'.
std::string TempFolder(const EnvLookup& env);

// "<Temp>": this user's own folder "ksxplayer-temp-UID" under `systemTemp`, made
// when missing; mode 0700 and owned by this user, so no other user can plant files
// or links in it. Empty when what stands there is not such a folder.
std::string UserTempFolder(const std::string& systemTemp);

// Documents copy files into <Windows> and <System> (fonts, helper programs), so
// these are per-user stand-ins, never the machine's own system folders:
// $XDG_DATA_HOME/ksxplayer/windows (default ~/.local/share) and its "system32".
// Empty when no home folder is known.
std::string WindowsFolder(const EnvLookup& env);
std::string SystemFolder(const EnvLookup& env);

// Creates `path` and missing parents (mode 0700 for new ones); true when it is a
// folder afterwards.
bool EnsureFolder(const std::string& path);

// The mount point of the first optical medium (iso9660 or udf) in a mount table
// in the /proc/self/mounts format; empty when there is none.
std::string CdFolderFromMounts(std::string_view mountsText);
// Same, from the file (normally /proc/self/mounts); empty when it cannot be read.
std::string CdFolder(const std::string& mountsFile = "/proc/self/mounts");

struct PlayerFolders {
  std::string systemTemp;     // where private folders are made
  std::string tempFolder;     // "<Temp>", empty when no safe one could be made
  std::string windowsFolder;  // created when missing
  std::string systemFolder;   // created when missing
  std::string cdFolder;
};
PlayerFolders DetermineFolders(const EnvLookup& env, const std::string& mountsFile = "/proc/self/mounts");

// The player's own temporary folder for this run: "ksxplayer-XXXXXX" under the
// temporary folder, mode 0700, removed with everything in it when the owner goes.
// The owner holds a lock on it for its whole life, so a folder nobody holds belongs
// to a run that ended without removing it.
class PrivateTempFolder {
 public:
  // None when the folder cannot be made or is not a private folder of ours.
  static std::optional<PrivateTempFolder> Create(const std::string& parent);

  PrivateTempFolder(PrivateTempFolder&& other) noexcept;
  PrivateTempFolder& operator=(PrivateTempFolder&& other) noexcept;
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
  ~PrivateTempFolder();

  const std::string& path() const { return path_; }

 private:
  PrivateTempFolder(std::string path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}
  void remove();
  std::string path_;
  int lockFd_ = -1;
};

// Removes the private folders under `systemTemp` that are this user's, are not held
// by a running player, and have not changed for `minAgeSeconds` (a folder just made is
// not locked yet, and players before the lock never lock theirs). Returns how many went.
int RemoveStalePrivateFolders(const std::string& systemTemp, int minAgeSeconds = 3600);

}  // namespace ksx
