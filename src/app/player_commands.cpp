/*
 * Binds every player command family's rows to the dispatch, with the player context bound into
 * each handler.
 */
#include "app/player_commands.h"

#include "script/commands.h"

namespace ksx {

void AddPlayerCommands(CommandDispatch& dispatch, PlayerContext& player, std::span<const PlayerCommandRow> rows) {
  // The context is captured by reference and must outlive the dispatch; only the handler pointer
  // is copied.
  for (const PlayerCommandRow& row : rows)
    dispatch.add(row.name, [&player, handler = row.handler](CommandContext& c) { return handler(c, player); });
}

void RegisterPlayerCommands(CommandDispatch& dispatch, PlayerContext& player) {
  // Flow commands come first, then the families in this order, then audio, image and create
  // commands.
  RegisterFlowCommands(dispatch);
  for (std::span<const PlayerCommandRow> family :
       {ObjectCommands(), ObjectParamCommands(), DialogCommands(), FileCommands(), PageCommands(), WindowCommands(),
        TimingCommands(), SystemCommands(), MediaCommands(), FlashCommands(), SpeechCommands(), VideoCommands(),
        PrintCommands(), ViewerCommands(), ListBoxCommands(), SongListCommands()})
    AddPlayerCommands(dispatch, player, family);
  RegisterAudioCommands(dispatch);
  RegisterImageCommands(dispatch, player);
  RegisterCreateCommands(dispatch, player);
}

}  // namespace ksx
