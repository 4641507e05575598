// Commands that change pages, run other scripts and open other documents.
#include "document/page_manager.h"
#include "script/command_dispatch.h"
#include "script/commands.h"
#include "script/compiler.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

CommandResult ChangePage(CommandContext& c, PageStep step) {
  // The PageStep value is passed to the host as a plain int32.
  c.engine.host().changePage(int32_t(step));
  return CommandResult::Continue;
}

CommandResult GoToPage(CommandContext& c) {
  if (c.objectName.empty()) return CommandResult::Continue;
  ScriptHost& host = c.engine.host();
  // "<File>" stands for the host's last file name.
  host.goToPage(c.objectName == "<File>" ? host.lastFileName() : c.objectName);
  return CommandResult::Continue;
}

CommandResult RunScript(CommandContext& c) {
  // The run takes its own copy of the statements: the object may go while it runs.
  if (c.object) c.engine.runScript(c.object->script(2), c.object->name);
  return CommandResult::Continue;
}

CommandResult RunScriptCode(CommandContext& c) {
  if (c.objectName.empty()) return CommandResult::Continue;
  // The second argument is evaluated as a number; a nonzero value shows compile messages.
  const bool showMessages = c.numberOf(c.text()) != 0;
  Script script;
  ScriptHost& host = c.engine.host();
  compile(script, c.objectName, showMessages, [&host](const CompilerMessage& m) { host.showMessage(m.text); });
  // compile's result is not checked, so the statements it built are run, including lines kept as
  // "** Error" comments.
  c.engine.runScript(script, "");
  return CommandResult::Continue;
}

bool AsksForNewWindow(std::string_view parameters) {
  // Matches "NEW_WINDOW" alone or followed by a comma (10 is its length), so "NEW_WINDOWS" does
  // not count.
  return parameters.starts_with("NEW_WINDOW") && (parameters.size() == 10 || parameters[10] == ',');
}

CommandResult RunKsd(CommandContext& c) {
  // An empty document name ends the run.
  if (c.objectName.empty()) return CommandResult::EndRun;
  ScriptHost& host = c.engine.host();
  std::string path = host.expandPath(c.objectName);
  std::string parameters = c.text();
  if (AsksForNewWindow(parameters)) {
    // A new window gets a separate player, and this script keeps running.
    ShowReturnValue(c.engine, host.startPlayer(std::move(path), std::move(parameters)));
    return CommandResult::Continue;
  }
  // Otherwise the current page's exit script runs, all scripts stop and the document opens later;
  // the run ends here.
  if (CPageManager* pages = host.pageManager(); pages && pages->currentPage) {
    Page& page = *pages->currentPage;
    c.engine.runScript(page.exitScript, page.name);
  }
  c.engine.stopAllScripts();
  host.openDocumentLater(std::move(path), std::move(parameters));
  return CommandResult::EndRun;
}

}  // namespace

void RegisterPageCommands(CommandDispatch& d) {
  d.add("FirstPage", [](CommandContext& c) { return ChangePage(c, PageStep::First); });
  d.add("LastPage", [](CommandContext& c) { return ChangePage(c, PageStep::Last); });
  d.add("NextPage", [](CommandContext& c) { return ChangePage(c, PageStep::Next); });
  d.add("PrevPage", [](CommandContext& c) { return ChangePage(c, PageStep::Previous); });
  d.add("Page", GoToPage);
  d.add("RunScript", RunScript);
  d.add("RunScriptCode", RunScriptCode);
  d.add("RunKSD", RunKsd);
}

}  // namespace ksx
