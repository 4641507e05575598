#pragma once
// File names in documents and scripts may hold path macros ("<SrcDir>\data\a.jpg")
// so that a project runs from any folder. Their values are document paths (Windows
// form); the path resolver turns the expanded text into a path of this machine.
#include <optional>
#include <string>
#include <string_view>

#include "base/path_resolver.h"

namespace ksx {

// Values of every macro except "<File>", taken once by their owner at the first
// expansion and kept for the whole run. Folders carry no trailing backslash.
struct PathMacros {
  std::string srcDir;         // "<SrcDir>": the player's own folder
  std::string srcDrive;       // "<SrcDrive>": srcDir up to its first backslash
  std::string cdDrive;        // "<CD>": empty without optical media
  std::string embedded;       // "<Embedded>": the private temporary folder
  std::string windowsFolder;  // "<Windows>"
  std::string systemFolder;   // "<System>"
  std::string tempFolder;     // "<Temp>"
};

// `text` with the macros replaced. "<File>" is read afresh each time, so the last
// chosen file name is passed in rather than captured.
std::string ExpandPath(std::string_view text, const PathMacros& macros, std::string_view lastFileName);

// The document form of a path of this machine: the drive whose mapped folder is the
// longest leading part of `linuxPath` (whole components only), then the rest with
// backslashes, e.g. "/home/u/demo" -> "C:\home\u\demo" while C: maps to "/". A drive
// root keeps its backslash ("C:\"). Relative paths are taken from the working folder.
// None when no drive holds the path.
std::optional<std::string> ToDocumentPath(std::string_view linuxPath, const PathResolver& drives);

// Linux folders the player determined at start-up.
struct FolderPaths {
  std::string srcDir;      // the player's own folder (--srcdir)
  std::string cdFolder;    // mount point of optical media, empty when none
  std::string embedded;    // private temporary folder, empty when it could not be made
  std::string windowsFolder;
  std::string systemFolder;
  std::string tempFolder;
};

// The macro values for these folders in document form. A folder no drive holds
// gives an empty value, except the two temporary folders, which then read "C:".
PathMacros MakePathMacros(const FolderPaths& folders, const PathResolver& drives);

}  // namespace ksx
