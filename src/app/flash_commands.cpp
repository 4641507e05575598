// The Flash commands: each acts on the movie of a `Flash` object with a host and does
// nothing without one or without its second argument.
#include <cstdio>
#include <string>

#include "app/flash_host.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "media/swf/swf_player.h"
#include "script/script_engine.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

// The object's host when the command may act on it.
bool Usable(const CommandContext& c, PlayerContext& p) {
  return c.object && !c.statement.text.empty() && p.flash.hosted(*c.object);
}

// "name,value" pairs must have exactly two parts.
std::optional<std::pair<std::string, std::string>> Pair(const CommandContext& c) {
  std::vector<std::string> parts = c.list(3);
  if (parts.size() != 2) return std::nullopt;
  return std::pair{std::move(parts[0]), std::move(parts[1])};
}

CommandResult Flash(CommandContext& c, PlayerContext& p) {
  if (Usable(c, p)) p.flash.act(*c.object, c.text());
  return CommandResult::Continue;
}

CommandResult FlashSetVar(CommandContext& c, PlayerContext& p) {
  if (!Usable(c, p)) return CommandResult::Continue;
  const auto pair = Pair(c);
  swf::SwfPlayer* movie = p.flash.movie(*c.object);
  if (!pair || !movie) return CommandResult::Continue;
  movie->setVariable(pair->first, p.variables.resolveTextArgument(pair->second));
  p.flash.repaint(*c.object);
  return CommandResult::Continue;
}

CommandResult FlashGetVar(CommandContext& c, PlayerContext& p) {
  if (!Usable(c, p)) return CommandResult::Continue;
  const auto pair = Pair(c);
  if (!pair) return CommandResult::Continue;
  swf::SwfPlayer* movie = p.flash.movie(*c.object);
  const std::string value = movie ? movie->getVariable(pair->first) : std::string();
  // A text that starts as a number is kept as one, in single precision as it was read.
  float number = 0;
  if (std::sscanf(value.c_str(), "%f", &number) == 1)
    p.variables.setNumber(pair->second, double(number));
  else
    p.variables.setText(pair->second, value);
  return CommandResult::Continue;
}

CommandResult FlashSetFrame(CommandContext& c, PlayerContext& p) {
  if (!Usable(c, p)) return CommandResult::Continue;
  if (swf::SwfPlayer* movie = p.flash.movie(*c.object)) {
    movie->setFrameNum(int32_t(c.number()));
    p.flash.repaint(*c.object);
  }
  return CommandResult::Continue;
}

CommandResult FlashGetFrame(CommandContext& c, PlayerContext& p) {
  if (!Usable(c, p)) return CommandResult::Continue;
  swf::SwfPlayer* movie = p.flash.movie(*c.object);
  const int32_t frame = movie ? movie->frameNum() : 0;
  const std::string& name = c.statement.text;
  if (name.ends_with('$'))
    p.variables.setText(name, std::to_string(frame));
  else
    p.variables.setNumber(name, frame);
  return CommandResult::Continue;
}

CommandResult FlashGetProp(CommandContext& c, PlayerContext& p) {
  if (!Usable(c, p)) return CommandResult::Continue;
  if (const auto pair = Pair(c)) p.variables.setText(pair->second, p.flash.property(*c.object, pair->first));
  return CommandResult::Continue;
}

constexpr PlayerCommandRow kCommands[] = {
    {"Flash", Flash},
    {"FlashSetVar", FlashSetVar},
    {"FlashGetVar", FlashGetVar},
    {"FlashSetFrame", FlashSetFrame},
    {"FlashGetFrame", FlashGetFrame},
    {"FlashGetProp", FlashGetProp},
};

}  // namespace

std::span<const PlayerCommandRow> FlashCommands() { return kCommands; }

}  // namespace ksx
