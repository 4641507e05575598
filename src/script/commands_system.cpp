// Commands that reach beyond the page: starting programs, placing the window, copying
// files and installing fonts.
#include <string>
#include <string_view>
#include <utility>

#include "base/ansi.h"
#include "base/numbers.h"
#include "script/command_dispatch.h"
#include "script/commands.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

constexpr int32_t kRunProgram = 1;

CommandResult Run(CommandContext& c) {
  if (c.objectName.empty()) return CommandResult::Continue;
  const std::string parameters = c.text();
  // The launch result is shown through ShowReturnValue.
  ShowReturnValue(c.engine, c.engine.host().launch(kRunProgram, c.objectName, parameters));
  return CommandResult::Continue;
}

// SysCommand's argument has at most two parts; a comma in front is no separator.
std::pair<std::string_view, std::string_view> SplitArgument(std::string_view argument) {
  const size_t comma = argument.find(',');
  // Splits at the first comma: "10,20" gives "10" and "20", "a,b,c" gives "a" and "b,c", and ",5"
  // stays whole as the first part.
  if (comma == 0 || comma == std::string_view::npos) return {argument, {}};
  return {argument.substr(0, comma), argument.substr(comma + 1)};
}

// An absent part is 0 rather than an expression in error.
int32_t PartNumber(CommandContext& c, std::string_view part) {
  return Trim(part).empty() ? 0 : SaturateTo<int32_t>(c.numberOf(part));
}

std::string PartPath(CommandContext& c, std::string_view part) {
  // Variables are resolved first and the result is then path-expanded.
  return c.engine.host().expandPath(c.engine.evaluator().variables().resolveTextArgument(part));
}

void ResizeWindow(CommandContext& c, std::string_view width, std::string_view height) {
  // "640," gives width 640 and height 0, since an empty part counts as 0.
  c.engine.host().resizeWindow(PartNumber(c, width), PartNumber(c, height));
}

void MoveWindow(CommandContext& c, std::string_view x, std::string_view y) {
  c.engine.host().moveWindow({PartNumber(c, x), PartNumber(c, y)});
}

void CopyFile(CommandContext& c, std::string_view from, std::string_view to) {
  const std::string source = PartPath(c, from), destination = PartPath(c, to);
  ScriptHost& host = c.engine.host();
  // A failed copy shows "SKIP" followed by the destination, and the script carries on.
  if (!host.copyFile(source, destination)) host.showMessage("SKIP" + destination);
}

using SysCommandHandler = void (*)(CommandContext&, std::string_view, std::string_view);

template <WindowCommand command>
void WindowOnly(CommandContext& c, std::string_view, std::string_view) {
  c.engine.host().windowCommand(command);
}

struct SysCommandRow {
  std::string_view word;
  SysCommandHandler handler;
};

// Matched against the lower-cased command word, so every entry must be written in lower case.
constexpr SysCommandRow kSysCommands[] = {
    {"resizewindow", ResizeWindow},
    {"movewindow", MoveWindow},
    {"centerwindow", WindowOnly<WindowCommand::Center>},
    {"alwaysontop", WindowOnly<WindowCommand::AlwaysOnTop>},
    {"notalwaysontop", WindowOnly<WindowCommand::NotAlwaysOnTop>},
    {"copyfile", CopyFile},
};

CommandResult SysCommand(CommandContext& c) {
  // The command word is taken as written, only its letter case ignored.
  const std::string word = AnsiLower(c.statement.objectArg);
  for (const SysCommandRow& row : kSysCommands) {
    // The first matching row runs and the loop stops; an unknown word does nothing.
    if (row.word != word) continue;
    const auto [first, second] = SplitArgument(c.statement.text);
    row.handler(c, first, second);
    break;
  }
  return CommandResult::Continue;
}

CommandResult InstallFont(CommandContext& c) {
  if (c.objectName.empty()) return CommandResult::Continue;
  ScriptHost& host = c.engine.host();
  const std::string path = host.expandPath(c.objectName);
  // A font that cannot be installed is reported with its path, and the script carries on.
  if (!host.installFont(path)) host.showMessage("Error, Cannot create Font resource \n" + path);
  return CommandResult::Continue;
}

}  // namespace

void RegisterSystemCommands(CommandDispatch& d) {
  d.add("Run", Run);
  d.add("SysCommand", SysCommand);
  d.add("InstallFont", InstallFont);
}

}  // namespace ksx
