#pragma once
// Documents name files the Windows way; every file access goes through this
// resolver, the one place that decides where a document path lands. Backslashes
// become '/', drive letters map to folders, and a component that does not exist as
// written is matched without regard to letter case. As on Windows, ".." stops at the
// drive's root, a path starting with a backslash is rooted at the current drive, and
// a relative one starts in the current folder (the document's folder).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

class PathResolver {
 public:
  PathResolver();  // C: maps to "/"

  // Maps a drive letter (any case) to a folder of this machine.
  void mapDrive(char letter, std::string folder);
  std::optional<std::string> driveFolder(char letter) const;

  // Where a folder of this machine lies in the drive map: the drive whose folder is
  // its longest leading part (whole components) and the components below that.
  struct DrivePlace {
    char letter = 0;
    std::vector<std::string> components;
  };
  std::optional<DrivePlace> locate(std::string_view linuxFolder) const;

  // The folder relative names start in; until set, the working folder. A folder no
  // drive holds is a root of its own: ".." does not leave it.
  void setCurrentFolder(std::string_view linuxFolder);

  // From now on a path resolves only when it lands, links followed, inside a mapped
  // drive or one of `alsoAllowed`; any other path resolves to none, as a missing
  // drive does.
  void confine(std::vector<std::string> alsoAllowed);
  bool confined() const { return confined_; }

  // A Windows-1252 document path to a UTF-8 path of this machine; none for a drive
  // letter that is not mapped, a NUL byte, or a place confinement forbids.
  // Components after the first one that does not exist are kept as written, so the
  // result also serves files that are about to be created.
  std::optional<std::string> resolve(std::string_view documentPath) const;

  // A path of this machine (from the working folder) that the user gave, its
  // components matched ignoring case as above; neither drives nor confinement apply.
  std::optional<std::string> resolveLocal(std::string_view linuxPath) const;

 private:
  bool allowed(const std::string& path) const;

  std::array<std::optional<std::string>, 26> drives_;
  std::optional<std::string> currentFolder_;
  bool confined_ = false;
  std::vector<std::string> alsoAllowed_;
};

}  // namespace ksx
