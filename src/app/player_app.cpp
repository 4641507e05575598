#include "app/player_app.h"

#include <filesystem>

namespace ksx {

PlayerApp::PlayerApp(std::string exe, std::string srcDir, const EnvLookup& env) : exePath(std::move(exe)) {
  const size_t slash = exePath.rfind('/');
  exeFileName = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
  const PlayerFolders found = DetermineFolders(env);
  folders.tempFolder = found.tempFolder;
  folders.windowsFolder = found.windowsFolder;
  folders.systemFolder = found.systemFolder;
  folders.cdFolder = found.cdFolder;
  privateTemp = PrivateTempFolder::Create(found.tempFolder);
  folders.embedded = privateTempFolder();
  setSourceFolder(srcDir.empty() ? std::filesystem::path(exePath).parent_path().string() : std::move(srcDir));
}

void PlayerApp::setSourceFolder(std::string folder) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
  folders.srcDir = ec ? folder : absolute.lexically_normal().string();
}

std::string PlayerApp::expandPath(std::string_view text) {
  if (!macros_) macros_ = MakePathMacros(folders, resolver);
  return ExpandPath(text, *macros_, lastFileName);
}

std::optional<std::string> PlayerApp::resolve(std::string_view documentPath) {
  return resolver.resolve(expandPath(documentPath));
}

}  // namespace ksx
