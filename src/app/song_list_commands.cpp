// The song list commands: they fill the player's song list, shuffle it, load it from a
// playlist, save it or a list box's rows to one, let the user edit it, and fill it with
// the files found under a folder.
#include <string>
#include <vector>

#include "app/list_box_host.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/player_song_list.h"
#include "app/script_bridge.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "controls/list_box_view.h"
#include "document/document.h"
#include "document/page_object.h"
#include "media/playlist_file.h"
#include "platform/dialogs.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

constexpr std::string_view kSongListMarker = "<List>";
constexpr std::string_view kLastFileMacro = "<File>";
constexpr std::string_view kDefaultSearchFolder = "<SrcDir>";

media::SongList& Songs(PlayerContext& p) { return p.songs.list(); }

CommandResult Reset(CommandContext&, PlayerContext& p) {
  Songs(p).reset();
  return CommandResult::Continue;
}

CommandResult Add(CommandContext& c, PlayerContext& p) {
  if (c.statement.objectArg.empty()) return CommandResult::Continue;
  // The name is macro-expanded only when it is exactly "<File>"; any other name goes into the list
  // as written. An empty raw argument adds nothing.
  Songs(p).add(c.objectName == kLastFileMacro ? p.app.expandPath(c.objectName) : c.objectName);
  return CommandResult::Continue;
}

CommandResult Delete(CommandContext& c, PlayerContext& p) {
  // The number comes from evaluating the statement's object argument.
  Songs(p).remove(c.numberOf(c.statement.objectArg));
  return CommandResult::Continue;
}

CommandResult Load(CommandContext& c, PlayerContext& p) {
  // The playlist path is macro-expanded, then resolved by the song list through the app's
  // resolver.
  const std::string path = p.app.expandPath(c.objectName);
  Songs(p).load(p.app.resolver, path, c.text());
  return CommandResult::Continue;
}

// The lines a list box saves: its values with their macros expanded, empty ones left out.
std::vector<std::string> ListBoxLines(PlayerContext& p, const controls::ListBoxView& view) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < view.rows().size(); ++i) {
    // Each row's value, or its text, is expanded; rows that expand to nothing are dropped.
    std::string line = p.app.expandPath(view.rows()[i].valueOrText());
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

CommandResult Save(CommandContext& c, PlayerContext& p) {
  const std::string& source = c.objectName;
  // An empty source, or one starting with "<List>", saves the song list. Any other source must be
  // a list box object that has a view.
  const bool fromSongList = source.empty() || source.starts_with(kSongListMarker);
  const controls::ListBoxView* view =
      !fromSongList && c.object && c.object->kind == ObjectKind::ListBox ? p.lists.view(*c.object) : nullptr;
  // A source that is neither the song list nor a list box with a view does nothing.
  if (!fromSongList && !view) return CommandResult::Continue;
  std::string path = c.fileName();
  // With no file name, the save dialog asks for one, titled with the document's title; cancelling
  // saves nothing.
  if (path.empty()) {
    std::optional<std::string> chosen = p.services.dialogs.chooseSaveFile({p.doc.settings.title, {}, {}});
    if (!chosen) return CommandResult::Continue;
    path = std::move(*chosen);
  }
  if (fromSongList)
    Songs(p).save(p.app.resolver, path);
  else
    media::WriteListFile(p.app.resolver, path, media::JoinLines(ListBoxLines(p, *view), false));
  return CommandResult::Continue;
}

CommandResult Shuffle(CommandContext& c, PlayerContext& p) {
  // The order is drawn from the evaluator's random source, so it follows the same random draws as
  // the scripts.
  Songs(p).shuffle([&c] { return c.engine.evaluator().drawRandom(); });
  return CommandResult::Continue;
}

CommandResult Edit(CommandContext&, PlayerContext& p) {
  media::SongList& songs = Songs(p);
  const std::optional<ListEditAnswer> answer = p.services.dialogs.editList({p.doc.settings.title, songs.entries()});
  // No answer from the dialog is traced as unsupported and leaves the list unchanged.
  if (!answer) {
    p.scripts.unsupported("SongListEdit");
    return CommandResult::Continue;
  }
  // Accepting replaces the entries with the edited ones, and cancelling refreshes the list.
  if (answer->accepted)
    songs.replace(answer->entries);
  else
    songs.refresh();
  return CommandResult::Continue;
}

CommandResult SearchForFiles(CommandContext& c, PlayerContext& p) {
  const std::string_view folder = Trim(c.objectName);
  // A blank or all-space folder searches the "<SrcDir>" macro's folder instead.
  const std::string expanded = p.app.expandPath(folder.empty() ? kDefaultSearchFolder : folder);
  // The window stays alive while the search goes on; only the player's end stops it.
  Songs(p).searchForFiles(p.app.resolver, expanded, c.text(),
                          [&p] { return p.scripts.pumpMessages() != PumpResult::Quit; });
  return CommandResult::Continue;
}

// Maps each script command word to its handler; SongListCommands hands the table out as a span.
constexpr PlayerCommandRow kCommands[] = {
    {"SongListReset", Reset}, {"SongListAdd", Add},         {"SongListDel", Delete},
    {"SongListLoad", Load},   {"SongListSave", Save},       {"SongListRND", Shuffle},
    {"SongListEdit", Edit},   {"SearchForFiles", SearchForFiles},
};

}  // namespace

std::span<const PlayerCommandRow> SongListCommands() { return kCommands; }

}  // namespace ksx
