// Commands that reach beyond the page: starting programs, placing the window, copying
// files and installing fonts.
#include <string>
#include <string_view>
#include <utility>

#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "app/window_placement.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "script/commands.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// The mode that launch treats as starting a program with options, waiting and a working folder.
constexpr int32_t kRunProgram = 1;

CommandResult Run(CommandContext& c, PlayerContext& p) {
  if (c.objectName.empty()) return CommandResult::Continue;
  const std::string parameters = c.text();
  // The launch's result number is handed to the engine as the command's return value.
  ShowReturnValue(c.engine, p.scripts.launch(kRunProgram, c.objectName, parameters));
  return CommandResult::Continue;
}

// SysCommand's argument has at most two parts; a comma in front is no separator.
std::pair<std::string_view, std::string_view> SplitArgument(std::string_view argument) {
  const size_t comma = argument.find(',');
  // Only the first comma splits: "10,20" gives "10" and "20", and "a,b,c" gives "a" and "b,c".
  // With ",5" the whole text is the first part.
  if (comma == 0 || comma == std::string_view::npos) return {argument, {}};
  return {argument.substr(0, comma), argument.substr(comma + 1)};
}

// An absent part is 0 rather than an expression in error.
int32_t PartNumber(CommandContext& c, std::string_view part) {
  // An out-of-range value is saturated, so 5e9 gives INT32_MAX.
  return Trim(part).empty() ? 0 : SaturateTo<int32_t>(c.numberOf(part));
}

std::string PartPath(CommandContext& c, PlayerContext& p, std::string_view part) {
  // The part is first resolved as a text argument against the script's variables, and then its
  // macros are expanded.
  return p.app.expandPath(c.engine.evaluator().variables().resolveTextArgument(part));
}

void ResizeWindow(CommandContext& c, PlayerContext& p, std::string_view width, std::string_view height) {
  p.placement.resizeWindow(PartNumber(c, width), PartNumber(c, height));
}

void MoveWindow(CommandContext& c, PlayerContext& p, std::string_view x, std::string_view y) {
  p.placement.moveWindow({PartNumber(c, x), PartNumber(c, y)});
}

void CopyFile(CommandContext& c, PlayerContext& p, std::string_view from, std::string_view to) {
  const std::string source = PartPath(c, p, from), destination = PartPath(c, p, to);
  // A failed copy shows "SKIP" followed by the destination path.
  if (!p.scripts.copyFile(source, destination)) p.scripts.showMessage("SKIP" + destination);
}

using SysCommandHandler = void (*)(CommandContext&, PlayerContext&, std::string_view, std::string_view);

template <WindowCommand command>
void WindowOnly(CommandContext&, PlayerContext& p, std::string_view, std::string_view) {
  p.placement.windowCommand(command);
}

struct SysCommandRow {
  std::string_view word;
  SysCommandHandler handler;
};

constexpr SysCommandRow kSysCommands[] = {
    {"resizewindow", ResizeWindow},
    {"movewindow", MoveWindow},
    {"centerwindow", WindowOnly<WindowCommand::Center>},
    {"alwaysontop", WindowOnly<WindowCommand::AlwaysOnTop>},
    {"notalwaysontop", WindowOnly<WindowCommand::NotAlwaysOnTop>},
    {"copyfile", CopyFile},
};

CommandResult SysCommand(CommandContext& c, PlayerContext& p) {
  // The command word is taken as written, only its letter case ignored.
  const std::string word = AnsiLower(c.statement.objectArg);
  for (const SysCommandRow& row : kSysCommands) {
    // Only an exact match after lowering runs a handler; an unknown word does nothing and still
    // continues.
    if (row.word != word) continue;
    // Splits the statement's raw text; each handler evaluates its own parts.
    const auto [first, second] = SplitArgument(c.statement.text);
    row.handler(c, p, first, second);
    break;
  }
  return CommandResult::Continue;
}

CommandResult InstallFont(CommandContext& c, PlayerContext& p) {
  if (c.objectName.empty()) return CommandResult::Continue;
  const std::string path = p.app.expandPath(c.objectName);
  // Only a failed install shows a box, and it names the expanded path.
  if (!p.session.installFont(path)) p.scripts.showMessage("Error, Cannot create Font resource \n" + path);
  return CommandResult::Continue;
}

// These rows are handed out by SystemCommands as a span.
constexpr PlayerCommandRow kCommands[] = {
    {"Run", Run},
    {"SysCommand", SysCommand},
    {"InstallFont", InstallFont},
};

}  // namespace

std::span<const PlayerCommandRow> SystemCommands() { return kCommands; }

}  // namespace ksx
