// Commands that act later or wait: the deferred page change and exit, script timers,
// and Pause.
#include <algorithm>

#include "app/page_timers.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/script_bridge.h"
#include "base/numbers.h"
#include "script/commands.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// A delay as the timer commands read it: the text as an integer, or, when that is
// below 1, the text as a number expression.
int64_t Delay(CommandContext& c, std::string_view text) {
  // A reading of 1 or more is used as written, so "250" gives 250 directly.
  const int64_t delay = TextToInteger(text);
  // Only below 1 is the text evaluated as a number expression, and that result is clamped to the
  // int32 range.
  return delay >= 1 ? delay : SaturateTo<int32_t>(c.numberOf(text));
}

// PageTimer and ExitTimer share this handler, one instantiation per pending action. An empty first
// argument does nothing, and only a page change keeps the command text as its target; an exit
// passes an empty string.
template <PendingAction action>
CommandResult Deferred(CommandContext& c, PlayerContext& p) {
  const std::string& written = c.statement.objectArg;
  if (written.empty()) return CommandResult::Continue;
  const int64_t delay = Delay(c, written);
  p.timers.setPending(action, action == PendingAction::ChangePage ? c.text() : std::string(), delay);
  return CommandResult::Continue;
}

// Nothing happens unless both the object argument and the text are present. A negative delay
// becomes 0. An object name like "a=b" takes its timer id from "a" and targets "b"; without '=',
// the id comes from an empty name and the whole name is the target.
CommandResult ScriptTimer(CommandContext& c, PlayerContext& p) {
  if (c.statement.objectArg.empty() || c.statement.text.empty()) return CommandResult::Continue;
  const int64_t delay = std::max<int64_t>(Delay(c, c.statement.text), 0);
  const std::string& target = c.objectName;
  const size_t equals = target.find('=');
  const int32_t id = equals == std::string::npos ? ScriptTimerId({}) : ScriptTimerId(std::string_view(target).substr(0, equals));
  p.timers.startScriptTimer(id, equals == std::string::npos ? target : target.substr(equals + 1), delay);
  return CommandResult::Continue;
}

CommandResult Pause(CommandContext& c, PlayerContext& p) {
  if (c.objectName.empty()) return CommandResult::Continue;
  // The object name is evaluated as a number expression, and a result of zero or below returns at
  // once without pumping.
  const int64_t wait = SaturateTo<int64_t>(c.numberOf(c.objectName));
  if (wait <= 0) return CommandResult::Continue;
  const PumpResult pumped = p.scripts.pumpFor(wait);
  // The run ends if pumping reports anything but Continue, or if a stop was requested while
  // waiting.
  return pumped == PumpResult::Continue && !c.engine.stopRequested() ? CommandResult::Continue
                                                                     : CommandResult::EndRun;
}

// Maps command names to handlers; TimingCommands hands out this table.
constexpr PlayerCommandRow kCommands[] = {
    {"PageTimer", Deferred<PendingAction::ChangePage>},
    {"ExitTimer", Deferred<PendingAction::Exit>},
    {"ScriptTimer", ScriptTimer},
    {"Pause", Pause},
};

}  // namespace

std::span<const PlayerCommandRow> TimingCommands() { return kCommands; }

}  // namespace ksx
