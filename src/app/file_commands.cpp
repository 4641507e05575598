// Files, saved variables and the clipboard: FileExist, FileString, SaveVariable,
// LoadVariable and Clipboard.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "document/document.h"
#include "platform/clipboard.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"
#include "script/variable_profile.h"

namespace ksx {
namespace {

VariableStore& Variables(CommandContext& c) { return c.engine.evaluator().variables(); }

// The variable named by the second argument is set to 1 or 0. An expanded name longer than 250
// characters counts as absent, and so does a name that does not resolve. A filesystem error also
// counts as absent, because the error_code overload reports it instead of throwing.
CommandResult FileExist(CommandContext& c, PlayerContext& p) {
  if (c.objectName.empty() || c.statement.text.empty()) return CommandResult::Continue;
  constexpr size_t kLongestName = 250;
  const std::string name = p.app.expandPath(c.objectName);
  std::error_code error;
  const std::optional<std::string> path = name.size() > kLongestName ? std::nullopt : p.app.resolve(name);
  const bool exists = path && std::filesystem::exists(*path, error);
  Variables(c).setNumber(c.statement.text, exists ? 1 : 0);
  return CommandResult::Continue;
}

CommandResult FileString(CommandContext& c, PlayerContext& p) {
  if (c.statement.text.empty()) return CommandResult::Continue;
  const std::string& last = p.app.lastFileName;
  // The result is -1 when no file has been chosen yet. Otherwise it is 1 when the object name
  // occurs anywhere in the last chosen path, ignoring case: "REPORT" in "C:\docs\report.txt" gives
  // 1.
  const double found = last.empty() ? -1 : AnsiLower(last).find(AnsiLower(c.objectName)) != std::string::npos ? 1 : 0;
  Variables(c).setNumber(c.statement.text, found);
  return CommandResult::Continue;
}

// Saved and loaded variables are kept under the document's profile section name.
std::string_view Section(PlayerContext& p) { return ProfileSectionName(p.doc.settings.profileSection); }

// Both SaveVariable and LoadVariable need a variable name in the second argument, and an empty one
// does nothing.
CommandResult SaveVariableCommand(CommandContext& c, PlayerContext& p) {
  if (!c.statement.text.empty())
    SaveVariable(c.engine.evaluator(), p.services.profile, Section(p), c.statement.objectArg, c.statement.text);
  return CommandResult::Continue;
}

CommandResult LoadVariableCommand(CommandContext& c, PlayerContext& p) {
  if (!c.statement.text.empty())
    LoadVariable(c.engine.evaluator(), p.services.profile, Section(p), c.statement.objectArg, c.statement.text);
  return CommandResult::Continue;
}

// Another program may hold the clipboard for a moment: the attempt is repeated up to
// ten more times, 101 ms apart, while the window goes on handling its messages. None
// when the run must end meanwhile.
std::optional<bool> WithRetries(CommandContext& c, PlayerContext& p, const std::function<bool()>& attempt) {
  // This allows eleven attempts in all, with ten waits of about 1.01 s together before giving up.
  constexpr int kRetries = 10;
  constexpr int64_t kWaitMs = 101;
  for (int i = 0;; ++i) {
    if (attempt()) return true;
    if (i == kRetries) return false;
    // Stops early when the message pump says the run should end or the script is asked to stop;
    // nullopt tells the caller to end the run.
    if (p.scripts.pumpFor(kWaitMs) != PumpResult::Continue || c.engine.stopRequested()) return std::nullopt;
  }
}

CommandResult Clipboard(CommandContext& c, PlayerContext& p) {
  const std::string& argument = c.statement.text;
  if (c.objectName.empty() || argument.empty()) return CommandResult::Continue;
  ksx::Clipboard& clipboard = p.services.clipboard;
  // A variable name ending in $ carries text. Otherwise the value is a number, which is sent as
  // the text of its int32-saturated value.
  const bool named$ = argument.back() == '$';
  std::optional<bool> done;
  // Only "send", in any case and with blanks trimmed, writes the clipboard; any other first
  // argument reads it.
  if (AnsiLower(Trim(c.objectName)) == "send") {
    const std::string text = named$ ? c.text() : std::to_string(SaturateTo<int32_t>(c.number()));
    done = WithRetries(c, p, [&] { return clipboard.setText(text); });
  } else {
    std::string text;
    // Reading always reports success, so it is tried once and never waits.
    done = WithRetries(c, p, [&] {
      text = clipboard.text();
      return true;
    });
    // An empty clipboard leaves the variable unchanged. A text that is not a number still stores
    // what strtod gives, which is 0 for "abc".
    if (done && *done && !text.empty()) {
      if (named$)
        Variables(c).setText(argument, text);
      else
        Variables(c).setNumber(argument, std::strtod(text.c_str(), nullptr));
    }
  }
  // Failing after every retry still lets the script continue; only an interrupted wait ends the
  // run.
  return done ? CommandResult::Continue : CommandResult::EndRun;
}

constexpr PlayerCommandRow kCommands[] = {
    {"FileExist", FileExist},
    {"FileString", FileString},
    {"SaveVariable", SaveVariableCommand},
    {"LoadVariable", LoadVariableCommand},
    {"Clipboard", Clipboard},
};

}  // namespace

std::span<const PlayerCommandRow> FileCommands() { return kCommands; }

}  // namespace ksx
