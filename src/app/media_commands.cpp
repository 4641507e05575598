// The media commands: MCICommand sends any command string and keeps a number made of
// its reply in MCIResult; MCIObject drives one MCI object.
#include "app/media_host.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/player_app.h"
#include "media/mci_reply.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

CommandResult MciCommand(CommandContext& c, PlayerContext& p) {
  if (c.objectName.empty()) return CommandResult::Continue;
  const std::string command = media::ReplaceThisPlaceholder(p.app.expandPath(c.objectName), kPlayerWindowHandle);
  p.variables.setNumber("MCIResult", media::MciResultFromReply(p.media.send(command)));
  return CommandResult::Continue;
}

CommandResult MciObject(CommandContext& c, PlayerContext& p) {
  const std::string word = c.text();
  if (c.object && !word.empty()) p.media.operate(*c.object, word);
  return CommandResult::Continue;
}

constexpr PlayerCommandRow kCommands[] = {
    {"MCICommand", MciCommand},
    {"MCIObject", MciObject},
};

}  // namespace

std::span<const PlayerCommandRow> MediaCommands() { return kCommands; }

}  // namespace ksx
