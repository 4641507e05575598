// The video commands: each drives the `Video` object its first argument names, and
// does nothing for any other object.
#include <string>

#include "app/media_host.h"
#include "app/player_app.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "app/video_host.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "document/page_object.h"
#include "script/command_table.h"

namespace ksx {
namespace {

// This suffix is matched case-sensitively and only at the very end, so ",relative" or a trailing
// blank leaves the whole text read as an absolute number.
constexpr std::string_view kRelative = ",RELATIVE";

// The video the command is for, traced with what it asks; null for any other object.
PageObject* Target(CommandContext& c, PlayerContext& p, std::string_view command, std::string_view argument = {}) {
  // Returns null without tracing when there is no object or it is not a Video. The trace carries
  // the command and, if non-empty, its argument after one space, for example "VideoRewind 500".
  if (!c.object || c.object->kind != ObjectKind::Video) return nullptr;
  p.media.traceCommand(c.object->name, argument.empty() ? std::string(command) : std::string(command) + " " +
                                                                                  std::string(argument));
  return c.object;
}

// A number, or with the exact suffix ",RELATIVE" a change.
struct Amount {
  double value;
  bool relative;
};
Amount ReadAmount(CommandContext& c, const std::string& text) {
  const bool relative = text.ends_with(kRelative);
  // The suffix is cut off before evaluation, so "250,RELATIVE" evaluates "250" and marks the
  // amount relative.
  return {c.numberOf(relative ? text.substr(0, text.size() - kRelative.size()) : text), relative};
}

CommandResult VideoLoad(CommandContext& c, PlayerContext& p) {
  if (PageObject* video = Target(c, p, "VideoLoad", c.text())) p.videos.load(*video, c.fileName());
  return CommandResult::Continue;
}

// Handles the commands that take no argument. The traced name is looked up from the statement's
// kind and is empty if the table has no row for it. The member pointer picks which VideoHost
// method runs.
template <void (VideoHost::*op)(PageObject&)>
CommandResult Simple(CommandContext& c, PlayerContext& p) {
  const CommandRow* row = CommandTable::FindById(c.statement.kind);
  if (PageObject* video = Target(c, p, row ? row->name : "")) (p.videos.*op)(*video);
  return CommandResult::Continue;
}

CommandResult VideoRewind(CommandContext& c, PlayerContext& p) {
  const std::string text = c.text();
  PageObject* video = Target(c, p, "VideoRewind", text);
  if (!video) return CommandResult::Continue;
  const Amount a = ReadAmount(c, text);
  // The value is clamped to int64 before being passed on as milliseconds or frames.
  p.videos.seek(*video, SaturateTo<int64_t>(a.value), a.relative);
  return CommandResult::Continue;
}

CommandResult VideoSpeed(CommandContext& c, PlayerContext& p) {
  const std::string text = c.text();
  PageObject* video = Target(c, p, "VideoSpeed", text);
  if (!video) return CommandResult::Continue;
  const Amount a = ReadAmount(c, text);
  // Speeds are written in thousandths: "1000" sets rate 1.0, and "500,RELATIVE" adds 0.5 to the
  // engine's current rate.
  if (a.relative) {
    p.videos.changeRate(*video, a.value * 0.001);
  } else {
    p.videos.setRate(*video, a.value * 0.001);
  }
  return CommandResult::Continue;
}

CommandResult VideoScale(CommandContext& c, PlayerContext& p) {
  const std::string text = c.text();
  PageObject* video = Target(c, p, "VideoScale", text);
  if (!video) return CommandResult::Continue;
  const std::vector<std::string> parts = SplitList(text, 2);
  // Width and height are the first two list items; with fewer than two, nothing changes.
  if (parts.size() < 2) return CommandResult::Continue;
  p.videos.resize(*video, SaturateTo<int64_t>(c.numberOf(parts[0])), SaturateTo<int64_t>(c.numberOf(parts[1])));
  return CommandResult::Continue;
}

CommandResult VideoParam(CommandContext& c, PlayerContext& p) {
  const std::string raw = c.text();
  PageObject* video = Target(c, p, "VideoParam", raw);
  if (!video) return CommandResult::Continue;
  // Lowercased and stripped of leading blanks and tabs before matching, so "  Loop=ON" reads as
  // "loop=on".
  std::string param = AnsiLower(raw);
  param.erase(0, param.find_first_not_of(" \t"));
  // Any text ending in "on" switches on, so "loop=on" and "loop on" enable and "loop=off"
  // disables.
  const bool on = param.ends_with("on");
  if (param.starts_with("fullscreen")) {
    // "fullscreen" with no '=' toggles full screen, while "fullscreen=off" sets it off.
    p.videos.setFullScreen(*video, param.find('=') == std::string::npos ? std::nullopt : std::optional(on));
  } else if (param.starts_with("loop")) {
    p.videos.setLoop(*video, on);
  } else if (param.starts_with("mute")) {
    p.videos.setMuted(*video, on);
  } else if (param.starts_with("time")) {
    // "time" selects media-time positions and "frame" selects frame positions; any other parameter
    // is ignored.
    p.videos.setFrameFormat(*video, false);
  } else if (param.starts_with("frame")) {
    p.videos.setFrameFormat(*video, true);
  }
  return CommandResult::Continue;
}

// Four argument-free commands share the Simple template, each bound to its VideoHost member.
constexpr PlayerCommandRow kCommands[] = {
    {"VideoLoad", VideoLoad},
    {"VideoPlay", Simple<&VideoHost::play>},
    {"VideoPause", Simple<&VideoHost::pause>},
    {"VideoStop", Simple<&VideoHost::stop>},
    {"VideoClose", Simple<&VideoHost::close>},
    {"VideoRewind", VideoRewind},
    {"VideoSpeed", VideoSpeed},
    {"VideoScale", VideoScale},
    {"VideoParam", VideoParam},
};

}  // namespace

std::span<const PlayerCommandRow> VideoCommands() { return kCommands; }

}  // namespace ksx
