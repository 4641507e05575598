#pragma once
// Standard MIDI files (and RIFF RMID files wrapping one): checked, with the tempo map
// that turns ticks into milliseconds, for lengths, positions and seeking.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ksx::media {

struct MidiSong {
  std::vector<uint8_t> smf;  // the standard MIDI file itself (unwrapped from RMID)
  int32_t format = 0;
  int32_t trackCount = 0;
  int32_t division = 0;  // ticks per quarter note; negative: SMPTE frames and ticks
  struct Tempo {
    int64_t tick = 0;
    int64_t microsPerQuarter = 500000;
    double ms = 0;  // when it starts
  };
  std::vector<Tempo> tempos;  // sorted, the first at tick 0
  int64_t lengthTicks = 0;
  double lengthMs = 0;
};

// Whether the bytes start like a MIDI or RMI file.
bool LooksLikeMidi(std::span<const uint8_t> head);
// None (with `error`) for anything malformed: a track or event running past its chunk,
// no tracks, a zero division.
std::optional<MidiSong> ReadMidi(std::span<const uint8_t> bytes, std::string* error = nullptr);
double MidiTicksToMs(const MidiSong& song, int64_t ticks);
int64_t MidiMsToTicks(const MidiSong& song, double ms);

}  // namespace ksx::media
