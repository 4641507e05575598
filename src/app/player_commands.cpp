#include "app/player_commands.h"

#include "script/commands.h"

namespace ksx {

void AddPlayerCommands(CommandDispatch& dispatch, PlayerContext& player, std::span<const PlayerCommandRow> rows) {
  for (const PlayerCommandRow& row : rows)
    dispatch.add(row.name, [&player, handler = row.handler](CommandContext& c) { return handler(c, player); });
}

void RegisterPlayerCommands(CommandDispatch& dispatch, PlayerContext& player) {
  RegisterFlowCommands(dispatch);
  RegisterObjectCommands(dispatch, player);
  RegisterPageCommands(dispatch, player);
  RegisterWindowCommands(dispatch, player);
  RegisterTimingCommands(dispatch, player);
  RegisterSystemCommands(dispatch, player);
  RegisterAudioCommands(dispatch);
  RegisterImageCommands(dispatch, player);
}

}  // namespace ksx
