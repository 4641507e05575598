#pragma once
// Documents name files the Windows way; every file access goes through this
// resolver: backslashes become '/', drive letters map to folders, and a component
// that does not exist as written is matched without regard to letter case.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

class PathResolver {
 public:
  PathResolver();  // C: maps to "/"

  // Maps a drive letter (any case) to a folder of this machine.
  void mapDrive(char letter, std::string folder);
  std::optional<std::string> driveFolder(char letter) const;

  // A Windows-1252 document path to a UTF-8 path of this machine. Relative paths
  // stay relative to the working folder. None for a drive letter that is not mapped.
  // Components after the first one that does not exist are kept as written, so the
  // result also serves files that are about to be created.
  std::optional<std::string> resolve(std::string_view documentPath) const;

 private:
  std::array<std::optional<std::string>, 26> drives_;
};

}  // namespace ksx
