/*
 * Decides whether a --choose start needs the open-file dialog and, if it does, stores the picked
 * path in the options.
 */
#include "cli/player/choose_document.h"

#include <optional>

#include "app/package_trailer.h"

namespace ksx {

OpenFileRequest DocumentChooserRequest() {
  return {"Open a KSD document", {{"KSD documents", {"*.ksd", "*.KSD"}}}, {}};
}

bool ChooseDocument(PlayerOptions& options, const std::string& exePath, Dialogs& chooser) {
  // No dialog is shown without --choose, when a document was already named, or when the executable
  // carries its own package.
  if (!options.choose || !options.document.empty() || ReadPackageFile(exePath).ok()) return true;
  std::optional<std::string> chosen = chooser.chooseOpenFile(DocumentChooserRequest());
  if (!chosen) return false;
  options.document = *chosen;
  return true;
}

}  // namespace ksx
