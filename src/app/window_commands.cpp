// Commands that talk to the player window: closing, window state, message boxes and
// repainting now.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "app/window_placement.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "document/document.h"
#include "script/commands.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// Style bits that Message passes with every box; MessageEx takes its style from its own argument
// instead.
constexpr uint32_t kWarningIcon = 0x30;

// The box text is the object name; a non-empty second part adds a line, which is the text of that
// variable when the part names a text variable, or otherwise the part, " : " and its number. The
// caption is the document title.
CommandResult Message(CommandContext& c, PlayerContext& p) {
  std::string text = c.objectName;
  const std::string& second = c.statement.text;
  if (!second.empty()) {
    if (NamesTextVariable(c.engine.evaluator().variables(), second)) {
      text += "\n" + c.text();
    } else {
      const double value = c.number();
      char formatted[64];
      // A fractional value prints with up to 12 significant digits, so 2.5 gives "2.5"; a whole
      // value goes through SaturateTo<int32_t> and prints with a trailing space, so 3.0 gives "3
      // ".
      if (value != std::trunc(value)) {
        std::snprintf(formatted, sizeof formatted, "%.12g", value);
      } else {
        std::snprintf(formatted, sizeof formatted, "%d ", SaturateTo<int32_t>(value));
      }
      text += "\n" + second + " : " + formatted;
    }
  }
  p.scripts.messageBox({p.doc.settings.title, std::move(text), kWarningIcon, 0});
  return CommandResult::Continue;
}

// Gives at most maxParts pieces, and anything after the last kept piece is dropped: "a,b,c,d" with
// 3 gives "a", "b", "c". Text without a comma gives one piece, empty text gives one empty piece,
// and "a," gives "a" and "".
std::vector<std::string> SplitAtCommas(std::string_view text, size_t maxParts) {
  std::vector<std::string> parts;
  while (parts.size() < maxParts) {
    const size_t comma = text.find(',');
    parts.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

// The argument is a message, then up to two numbers: the box style and a timeout. The box result
// goes back to the script.
CommandResult MessageEx(CommandContext& c, PlayerContext& p) {
  const std::string argument = c.text();
  std::string message;
  std::vector<std::string> numbers;
  // A quoted message may hold commas. For "Hi, you",16,5000 the closing quote is at 7, so the
  // message is Hi, you and the numbers are 16 and 5000; any text between the quote and the next
  // comma is skipped. A leading quote with no closing quote falls back to the plain split.
  const size_t close = argument.starts_with('"') ? argument.find('"', 1) : std::string::npos;
  if (close != std::string::npos) {
    message = argument.substr(1, close - 1);
    const size_t comma = argument.find(',', close);
    if (comma != std::string::npos) numbers = SplitAtCommas(std::string_view(argument).substr(comma + 1), 2);
  } else {
    std::vector<std::string> parts = SplitAtCommas(argument, 3);
    message = parts[0];
    numbers.assign(parts.begin() + 1, parts.end());
  }
  VariableStore& variables = c.engine.evaluator().variables();
  // A missing style or timeout counts as 0.
  auto numberAt = [&](size_t i) { return i < numbers.size() ? variables.resolveNumberArgument(numbers[i]) : 0.0; };
  ScriptMessageBox box;
  box.caption = c.objectName;
  box.text = std::move(message);
  box.style = uint32_t(SaturateTo<int64_t>(numberAt(0)));
  // A negative timeout becomes 0.
  box.timeoutMs = std::max<int64_t>(SaturateTo<int64_t>(numberAt(1)), 0);
  const int32_t result = p.scripts.messageBox(box);
  // The result goes to the number variable CBK_MsgEx and is also passed to ShowInObject under that
  // name.
  variables.setNumber("CBK_MsgEx", result);
  ShowInObject(c.engine, "CBK_MsgEx", std::to_string(result));
  return CommandResult::Continue;
}

// With the object name FORCED (matched ignoring case), the whole window is invalidated; any other
// name invalidates only the engine's dirty areas. Pending messages are then pumped, and any pump
// result other than Continue ends the run.
CommandResult Refresh(CommandContext& c, PlayerContext&) {
  ScriptHost& host = c.engine.host();
  if (AnsiEqualsIgnoreCase(c.objectName, "FORCED")) {
    host.invalidateWindow();
  } else {
    c.engine.invalidateDirty(1);
  }
  return host.pumpMessages() == PumpResult::Continue ? CommandResult::Continue : CommandResult::EndRun;
}

// Each instantiation is a plain function, so the command table can hold it like the other
// handlers.
template <WindowCommand command>
CommandResult SetWindowState(CommandContext&, PlayerContext& p) {
  p.placement.windowCommand(command);
  return CommandResult::Continue;
}

CommandResult Exit(CommandContext&, PlayerContext& p) {
  p.session.CloseNow();
  return CommandResult::Continue;
}

// Maps script command names to their handlers; WindowCommands hands this table out.
constexpr PlayerCommandRow kCommands[] = {
    {"Exit", Exit},
    {"Maximize", SetWindowState<WindowCommand::Maximize>},
    {"Minimize", SetWindowState<WindowCommand::Minimize>},
    {"Restore", SetWindowState<WindowCommand::Restore>},
    {"Message", Message},
    {"MessageEx", MessageEx},
    {"Refresh", Refresh},
};

}  // namespace

std::span<const PlayerCommandRow> WindowCommands() { return kCommands; }

}  // namespace ksx
