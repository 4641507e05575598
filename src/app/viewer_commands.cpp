// ViewImage: the picture in the viewer window, resampled to fit the screen.
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "render/picture_viewer.h"

namespace ksx {
namespace {

// The object name, with macros expanded, is resolved to a file. An empty or unresolved name passes
// an empty path to LoadViewerPicture along with the name.
CommandResult ViewImage(CommandContext& c, PlayerContext& p) {
  const std::string name = p.app.expandPath(c.objectName);
  const auto file = name.empty() ? std::nullopt : p.app.resolve(name);
  auto picture = LoadViewerPicture(file.value_or(std::string()), name);
  // A load failure comes back as text and is shown as a message, and the script still continues.
  if (const auto* failed = std::get_if<std::string>(&picture)) {
    p.scripts.showMessage(*failed);
    return CommandResult::Continue;
  }
  Display& display = p.services.display;
  const WindowSize screen = display.screenSize();
  // The viewer opens only if a client area is computed for this screen size; text exactly "CENTER"
  // sets showViewer's flag.
  if (auto client = ViewerClientArea(std::get<PixelBuffer>(picture), screen.width, screen.height))
    display.showViewer(*client, c.text() == "CENTER");
  return CommandResult::Continue;
}

constexpr PlayerCommandRow kCommands[] = {{"ViewImage", ViewImage}};

}  // namespace

std::span<const PlayerCommandRow> ViewerCommands() { return kCommands; }

}  // namespace ksx
