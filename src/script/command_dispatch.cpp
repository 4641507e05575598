/*
 * Implements the command context's argument forms on top of the engine's evaluator and variable
 * store, the table of handlers by id, and the two flow commands. Handlers sit in a fixed array
 * indexed by command id. Registering by name first finds the id in the command table, and find
 * returns null for ids out of range or without a handler.
 */
#include "script/command_dispatch.h"

#include "script/command_table.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {

namespace {
constexpr int32_t kReturn = 31;
constexpr int32_t kBreak = 239;
}  // namespace

// The whole second argument is resolved through the variable store, so any variable named in it is
// replaced.
std::string CommandContext::text() const {
  return engine.evaluator().variables().resolveTextArgument(statement.text);
}

double CommandContext::number() const { return numberOf(statement.text); }

double CommandContext::numberOf(std::string_view expression) const {
  return engine.evaluator().evaluateStatement(expression);
}

std::string CommandContext::fileName() const { return engine.host().expandPath(text()); }

std::vector<std::string> CommandContext::list(size_t maxParts) const { return SplitList(text(), maxParts); }

// "a,b,c" with maxParts 2 gives "a" and "b". Empty text gives one empty part, "a," gives "a" and
// "", and maxParts 0 gives none.
std::vector<std::string> SplitList(std::string_view text, size_t maxParts) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (parts.size() < maxParts) {
    const size_t comma = text.find(',', from);
    parts.emplace_back(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return parts;
}

void CommandContext::addDirty(const Rect& rect) const { engine.addDirty(rect); }

void CommandDispatch::add(int32_t id, CommandHandler handler) {
  if (id < 0 || id > kMaxId) return;
  handlers_[size_t(id)] = std::move(handler);
}

bool CommandDispatch::add(std::string_view name, CommandHandler handler) {
  const CommandRow* row = CommandTable::FindByName(name);
  if (!row) return false;
  add(row->id, std::move(handler));
  return true;
}

const CommandHandler* CommandDispatch::find(int32_t id) const {
  // An empty std::function counts as no handler.
  if (id < 0 || id > kMaxId || !handlers_[size_t(id)]) return nullptr;
  return &handlers_[size_t(id)];
}

void RegisterFlowCommands(CommandDispatch& dispatch) {
  // Return shows what the run changed so far and ends it, and with it every loop and
  // run around it up to the one the script was started in.
  dispatch.add(kReturn, [](CommandContext& context) {
    context.engine.invalidateDirty(0);
    // EndRun stops the run at once, after the dirty area has been shown.
    return CommandResult::EndRun;
  });
  dispatch.add(kBreak, [](CommandContext& context) {
    // Break records the request with the engine and lets the run go on with the next statement.
    context.engine.requestBreak();
    return CommandResult::Continue;
  });
}

}  // namespace ksx
