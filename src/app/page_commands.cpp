// Commands that change pages, run other scripts and open other documents.
#include "app/page_change.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "document/document.h"
#include "script/commands.h"
#include "script/compiler.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

template <PageStep step>
CommandResult ChangePage(CommandContext&, PlayerContext& p) {
  // The step's value is the kind that changePage takes. No pointer is passed, because a script
  // made the change.
  p.pageChange.changePage(int32_t(step), {});
  return CommandResult::Continue;
}

CommandResult GoToPage(CommandContext& c, PlayerContext& p) {
  // An empty name does nothing. The name <File> stands for the last file name the app kept.
  if (c.objectName.empty()) return CommandResult::Continue;
  p.pageChange.goToPageByCommand(c.objectName == "<File>" ? p.app.lastFileName : c.objectName);
  return CommandResult::Continue;
}

CommandResult RunScript(CommandContext& c, PlayerContext&) {
  // The run takes its own copy of the statements: the object may go while it runs.
  if (c.object) c.engine.runScript(c.object->script(2), c.object->name);
  return CommandResult::Continue;
}

CommandResult RunScriptCode(CommandContext& c, PlayerContext& p) {
  if (c.objectName.empty()) return CommandResult::Continue;
  // The text, read as a number, turns compiler messages on when it is not 0. The object name
  // carries the code itself, which runs under an empty name.
  const bool showMessages = c.numberOf(c.text()) != 0;
  Script script;
  compile(script, c.objectName, showMessages, [&p](const CompilerMessage& m) { p.scripts.showMessage(m.text); });
  c.engine.runScript(script, "");
  return CommandResult::Continue;
}

bool AsksForNewWindow(std::string_view parameters) {
  // NEW_WINDOW,2 asks for a new window; NEW_WINDOWS does not.
  return parameters.starts_with("NEW_WINDOW") && (parameters.size() == 10 || parameters[10] == ',');
}

CommandResult RunKsd(CommandContext& c, PlayerContext& p) {
  if (c.objectName.empty()) return CommandResult::EndRun;
  std::string path = p.app.expandPath(c.objectName);
  std::string parameters = c.text();
  if (AsksForNewWindow(parameters)) {
    // Another player starts with the path and parameters, its result goes back to the script, and
    // the script goes on.
    ShowReturnValue(c.engine, p.scripts.startPlayer(std::move(path), std::move(parameters)));
    return CommandResult::Continue;
  }
  // Opening in this window leaves the page: its exit script runs, every script stops, and the
  // document opens later, so this run ends.
  if (Page* page = p.doc.pages.currentPage) c.engine.runScript(page->exitScript, page->name);
  c.engine.stopAllScripts();
  p.session.openDocumentLater(std::move(path), std::move(parameters));
  return CommandResult::EndRun;
}

constexpr PlayerCommandRow kCommands[] = {
    {"FirstPage", ChangePage<PageStep::First>},
    {"LastPage", ChangePage<PageStep::Last>},
    {"NextPage", ChangePage<PageStep::Next>},
    {"PrevPage", ChangePage<PageStep::Previous>},
    {"Page", GoToPage},
    {"RunScript", RunScript},
    {"RunScriptCode", RunScriptCode},
    {"RunKSD", RunKsd},
};

}  // namespace

std::span<const PlayerCommandRow> PageCommands() { return kCommands; }

}  // namespace ksx
