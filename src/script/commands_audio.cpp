// The audio-engine commands: wave, MIDI and module music, background music, volume,
// visualisation, the song-list player and CD audio. Documents use them, and they
// have always done nothing: they change no state, set no variable and show nothing.
#include <string_view>

#include "script/command_dispatch.h"
#include "script/commands.h"

namespace ksx {
namespace {

constexpr std::string_view kInert[] = {
    "AudioOpen",      "AudioPlay",       "AudioStop",     "AudioPause",    "AudioRewind",
    "BackgroundPlay", "BackgroundPause", "BackgroundStop", "WavePlay",     "WaveStop",
    "MidiPlay",       "MidiStop",        "ModOpen",       "ModPlay",       "ModStop",
    "PlaySound",      "StopSound",       "VolumeUp",      "VolumeDown",    "FMODConfig",
    "AudioVisualizationType", "AudioVisualizationColor", "SongListPlay", "SongListNext", "SongListPrev",
    "SongListTime",   "CDPlay",          "CDStop",        "CDPause",       "CDTrack",
    "CDForward",      "CDBackward",      "CDPlayPause",   "CDSkipForward", "CDSkipBackward",
    "WhichCDTrack",
};

}  // namespace

void RegisterAudioCommands(CommandDispatch& d) {
  for (const std::string_view name : kInert) d.add(name, [](CommandContext&) { return CommandResult::Continue; });
}

}  // namespace ksx
