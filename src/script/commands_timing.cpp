// Commands that act later or wait: the deferred page change and exit, script timers,
// and Pause.
#include <algorithm>

#include "base/ansi.h"
#include "base/numbers.h"
#include "document/page_manager.h"
#include "script/command_dispatch.h"
#include "script/commands.h"
#include "script/expression_evaluator.h"
#include "script/number_text.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// A delay as the timer commands read it: the text as an integer, or, when that is
// below 1, the text as a number expression.
int64_t Delay(CommandContext& c, std::string_view text) {
  const int64_t delay = TextToInteger(text);
  // An integer reading of 0 or less makes the whole text be evaluated as an expression, saturated
  // to int32.
  return delay >= 1 ? delay : SaturateTo<int32_t>(c.numberOf(text));
}

CommandResult Deferred(CommandContext& c, DeferredAction action) {
  const std::string& written = c.statement.objectArg;
  // The delay is the first argument; only the page change passes the second argument, as its
  // target, and Exit passes an empty text.
  if (written.empty()) return CommandResult::Continue;
  const int64_t delay = Delay(c, written);
  c.engine.host().setDeferredAction(action, action == DeferredAction::ChangePage ? c.text() : std::string(), delay);
  return CommandResult::Continue;
}

CommandResult ScriptTimer(CommandContext& c) {
  if (c.statement.objectArg.empty() || c.statement.text.empty()) return CommandResult::Continue;
  // A negative delay is clamped to 0.
  const int64_t delay = std::max<int64_t>(Delay(c, c.statement.text), 0);
  const std::string& target = c.objectName;
  const size_t equals = target.find('=');
  // "timerA=DoIt" takes its id from "timerA" and runs "DoIt"; with no '=' the default slot is used
  // and the whole name is the target.
  const int32_t id = equals == std::string::npos ? ScriptTimerId({}) : ScriptTimerId(std::string_view(target).substr(0, equals));
  c.engine.host().startScriptTimer(id, equals == std::string::npos ? target : target.substr(equals + 1), delay);
  return CommandResult::Continue;
}

CommandResult Pause(CommandContext& c) {
  if (c.objectName.empty()) return CommandResult::Continue;
  const int64_t wait = SaturateTo<int64_t>(c.numberOf(c.objectName));
  // A wait of 0 or less returns at once, without pumping.
  if (wait <= 0) return CommandResult::Continue;
  const PumpResult pumped = c.engine.host().pumpFor(wait);
  // As in MoveTo, a pump result other than Continue, or a stop request, ends the run.
  return pumped == PumpResult::Continue && !c.engine.stopRequested() ? CommandResult::Continue
                                                                     : CommandResult::EndRun;
}

}  // namespace

// Lower-cases the selector. "timera" to "timerc" give 1001 to 1003 and "timer5" gives 1005, so
// "timer1" and "timera" share 1001; anything else, including "timer0" and "timer1001", gives slot
// 4.
int32_t ScriptTimerId(std::string_view selector) {
  constexpr int32_t kSlot0 = 4;
  const std::string name = AnsiLower(selector);
  if (!name.starts_with("timer")) return kSlot0;
  const std::string_view rest = std::string_view(name).substr(5);
  if (rest == "a" || rest == "b" || rest == "c") return 1001 + (rest[0] - 'a');
  const int64_t n = TextToInteger(rest);
  return n >= 1 && n <= 1000 ? int32_t(1000 + n) : kSlot0;
}

void RegisterTimingCommands(CommandDispatch& d) {
  d.add("PageTimer", [](CommandContext& c) { return Deferred(c, DeferredAction::ChangePage); });
  d.add("ExitTimer", [](CommandContext& c) { return Deferred(c, DeferredAction::Exit); });
  d.add("ScriptTimer", ScriptTimer);
  d.add("Pause", Pause);
}

}  // namespace ksx
