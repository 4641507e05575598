#pragma once
// What the player determines once per process: its own file, its folders, the drive
// map and the path macros documents use.
#include <optional>
#include <string>
#include <string_view>

#include "app/folders.h"
#include "app/path_macros.h"
#include "base/path_resolver.h"

namespace ksx {

class PlayerApp {
 public:
  // `exePath`: the player's own file (a stand-alone package carries its project
  // there); `srcDir`: the folder standing for the player's folder (empty: the folder
  // of exePath).
  PlayerApp(std::string exePath, std::string srcDir, const EnvLookup& env);

  PathResolver resolver;
  std::string exePath;
  std::string exeFileName;  // the part after the last '/'
  std::string lastFileName;  // "<File>": the last file chosen in a dialog
  std::string lastLink;      // the link an HTML view handed over with PM_OPENLINK
  FolderPaths folders;
  std::optional<PrivateTempFolder> privateTemp;

  // Where embedded files are written; empty when no private folder could be made.
  std::string privateTempFolder() const { return privateTemp ? privateTemp->path() : std::string(); }
  // Points <SrcDir> at another folder (the command-line document's, when no package
  // runs); only before the first expansion.
  void setSourceFolder(std::string folder);
  // The text with its path macros replaced; the values are taken at the first call.
  std::string expandPath(std::string_view text);
  // A document path (macros expanded first) as a path of this machine.
  std::optional<std::string> resolve(std::string_view documentPath);

 private:
  std::optional<PathMacros> macros_;
};

}  // namespace ksx
