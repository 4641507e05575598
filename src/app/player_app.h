#pragma once
// What the player determines once per process: its own file, its folders, the drive
// map and the path macros documents use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/folders.h"
#include "app/path_macros.h"
#include "base/path_resolver.h"

namespace ksx {

class PlayerApp {
 public:
  // `exePath`: the player's own file (a stand-alone package carries its project
  // there); `srcDir`: the folder standing for the player's folder (empty: the folder
  // of exePath). Private folders that crashed runs left behind are removed first.
  PlayerApp(std::string exePath, std::string srcDir, const EnvLookup& env);

  PathResolver resolver;
  std::string exePath;
  std::string exeFileName;  // the part after the last '/'
  std::string lastFileName;  // "<File>": the last file chosen in a dialog
  std::string lastLink;      // the link an HTML view handed over with PM_OPENLINK
  FolderPaths folders;
  std::string systemTemp;  // where the private folder is made
  std::optional<PrivateTempFolder> privateTemp;
  // Options every player this one starts gets too: they share its drives and bounds.
  std::vector<std::string> childOptions;
  // Started by the desktop to open the document named first: a player that carries no
  // project of its own runs that document instead of refusing to start.
  bool documentStandsAlone = false;

  // Where embedded files are written; empty when no private folder could be made.
  std::string privateTempFolder() const { return privateTemp ? privateTemp->path() : std::string(); }
  // Points <SrcDir> at another folder (the command-line document's, when no package
  // runs); only before the first expansion.
  void setSourceFolder(std::string folder);
  // Relative document paths start in this folder of this machine (the document's).
  void setCurrentFolder(const std::string& folder) { resolver.setCurrentFolder(folder); }
  // Every file a document reads or writes must then lie in a mapped drive, <SrcDir>
  // or the private folder.
  void confine();
  // The text with its path macros replaced; the values are taken at the first call.
  std::string expandPath(std::string_view text);
  // A document path (macros expanded first) as a path of this machine.
  std::optional<std::string> resolve(std::string_view documentPath);
  // A path from the command line, which the user gave: a drive path resolves as a
  // document path, anything else is a path of this machine from the working folder.
  std::optional<std::string> resolveArgument(std::string_view argument);

 private:
  const PathMacros& macros();
  std::optional<PathMacros> macros_;
};

}  // namespace ksx
