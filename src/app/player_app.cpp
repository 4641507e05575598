/*
 * Sets up per-process player state: the executable's name, the folders, a new private temporary
 * folder, the source folder and the resolver's working folder. Path macros are built on the first
 * expansion and cached, so later changes to folders or drives do not reach them.
 */
#include "app/player_app.h"

#include <filesystem>

namespace ksx {

PlayerApp::PlayerApp(std::string exe, std::string srcDir, const EnvLookup& env) : exePath(std::move(exe)) {
  const size_t slash = exePath.rfind('/');
  // Without a slash the whole path is the file name.
  exeFileName = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
  const PlayerFolders found = DetermineFolders(env);
  systemTemp = found.systemTemp;
  folders.windowsFolder = found.windowsFolder;
  folders.systemFolder = found.systemFolder;
  folders.cdFolder = found.cdFolder;
  RemoveStalePrivateFolders(systemTemp);
  privateTemp = PrivateTempFolder::Create(systemTemp);
  folders.embedded = privateTempFolder();
  folders.tempFolder = found.tempFolder;
  // Without a safe folder of this user's, temporary files stay inside this run's own.
  if (folders.tempFolder.empty() && privateTemp && EnsureFolder(privateTempFolder() + "/temp"))
    folders.tempFolder = privateTempFolder() + "/temp";
  // Without srcDir, the executable's folder is used; setSourceFolder makes it absolute.
  setSourceFolder(srcDir.empty() ? std::filesystem::path(exePath).parent_path().string() : std::move(srcDir));
  setCurrentFolder(folders.srcDir);
}

void PlayerApp::setSourceFolder(std::string folder) {
  std::error_code ec;
  // An empty folder means the working folder; if making it absolute fails, the text is kept as
  // given.
  const auto absolute = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
  folders.srcDir = ec ? folder : absolute.lexically_normal().string();
}

void PlayerApp::confine() { resolver.confine({folders.srcDir, privateTempFolder()}); }

const PathMacros& PlayerApp::macros() {
  if (macros_) return *macros_;
  // "<Embedded>" must lead to the private folder; when no mapped drive holds it, it
  // gets a letter of its own, the last one free.
  const std::string embedded = privateTempFolder();
  // Only when no mapped drive holds the folder. Letters run from Z down to D; if all are taken,
  // nothing is mapped, <Embedded> comes back empty and MakePathMacros turns that into "C:".
  if (!embedded.empty() && !resolver.locate(embedded)) {
    for (char letter = 'Z'; letter >= 'D'; --letter) {
      if (resolver.driveFolder(letter)) continue;
      resolver.mapDrive(letter, embedded);
      break;
    }
  }
  macros_ = MakePathMacros(folders, resolver);
  return *macros_;
}

std::string PlayerApp::expandPath(std::string_view text) { return ExpandPath(text, macros(), lastFileName); }

std::optional<std::string> PlayerApp::resolve(std::string_view documentPath) {
  return resolver.resolve(expandPath(documentPath));
}

std::optional<std::string> PlayerApp::resolveArgument(std::string_view argument) {
  // A colon as the second character marks a drive path, as in "D:\a" or "C:x".
  const bool drivePath = argument.size() >= 2 && argument[1] == ':';
  if (drivePath) return resolve(argument);
  return resolver.resolveLocal(argument);
}

}  // namespace ksx
