// The speech commands: the engine starts with InitTTS, and until then nothing speaks.
// InstallTTS runs no installer; it only tells when speech cannot work here.
#include "app/media_host.h"
#include "app/player_commands.h"
#include "app/player_context.h"
#include "base/numbers.h"
#include "document/page_object.h"
#include "media/speech.h"

namespace ksx {
namespace {

CommandResult InstallTts(CommandContext&, PlayerContext& p) {
  p.media.checkSpeech();
  return CommandResult::Continue;
}

CommandResult InitTts(CommandContext&, PlayerContext& p) {
  p.media.startSpeech();
  return CommandResult::Continue;
}

CommandResult Say(CommandContext& c, PlayerContext& p) {
  // Speaks the object name as the text itself; an empty name speaks nothing.
  if (!c.objectName.empty()) p.media.say(c.objectName);
  return CommandResult::Continue;
}

CommandResult SpeakText(CommandContext& c, PlayerContext& p) {
  // Speaks the named object's caption, and does nothing when no object was found.
  if (c.object) p.media.say(c.object->caption);
  return CommandResult::Continue;
}

template <void (media::Speech::*action)()>
CommandResult Control(CommandContext&, PlayerContext& p) {
  // While speech() gives null, as it does before InitTTS, these commands do nothing.
  if (media::Speech* speech = p.media.speech()) (speech->*action)();
  return CommandResult::Continue;
}

template <bool (media::Speech::*set)(int32_t)>
CommandResult Voice(CommandContext& c, PlayerContext& p) {
  // The evaluated number is saturated into int32_t before it reaches the setter, whose result is
  // ignored.
  if (media::Speech* speech = p.media.speech()) (speech->*set)(SaturateTo<int32_t>(c.numberOf(c.objectName)));
  return CommandResult::Continue;
}

// Each template instance binds one Speech member, so the pitch and speed rows share one body.
constexpr PlayerCommandRow kCommands[] = {
    {"InstallTTS", InstallTts},
    {"InitTTS", InitTts},
    {"Say", Say},
    {"SpeakText", SpeakText},
    {"StopTTS", Control<&media::Speech::stop>},
    {"PauseTTS", Control<&media::Speech::pause>},
    {"ResumeTTS", Control<&media::Speech::resume>},
    {"PitchTTS", Voice<&media::Speech::setPitch>},
    {"SpeedTTS", Voice<&media::Speech::setSpeed>},
};

}  // namespace

std::span<const PlayerCommandRow> SpeechCommands() { return kCommands; }

}  // namespace ksx
