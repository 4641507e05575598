/*
 * Checks a standard MIDI file and builds its tempo map, first unwrapping the file from the "data"
 * chunk when it sits in a RIFF RMID file. ReadMidi walks each MTrk chunk through ReadTrack.
 * ReadTrack scans the events with a bounds-checked Cursor, collecting tempo changes at absolute
 * ticks and the last tick reached. The tempos are then sorted, given an entry at tick 0 and
 * stamped with their start times in milliseconds. MidiTicksToMs and MidiMsToTicks search that map,
 * except for SMPTE divisions, which skip it.
 */
#include "media/midi_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ksx::media {
namespace {

// The size test comes first, so a tag that would run past the end simply does not match.
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

// Big-endian for the chunk sizes and header fields of the MIDI file itself.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// Little-endian for the chunk sizes of the RIFF wrapper.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// The standard MIDI file inside an RMID file's "data" chunk.
std::optional<std::span<const uint8_t>> Unwrap(std::span<const uint8_t> b) {
  // Bytes that are not RIFF are handed on as they are; ReadMidi then checks them for MThd.
  if (!Tag(b, 0, "RIFF")) return b;
  if (!Tag(b, 8, "RMID")) return std::nullopt;
  // Each RIFF chunk is an 8-byte header (tag, size) and a body padded to an even length: a 5-byte
  // chunk at 12 puts the next one at 12 + 8 + 5 + 1 = 26.
  for (size_t at = 12; at + 8 <= b.size();) {
    // Kept in 64 bits so the sum checked on the next line does not wrap.
    const uint64_t size = Le32(b.data() + at + 4);
    if (at + 8 + size > b.size()) return std::nullopt;
    if (Tag(b, at, "data")) return b.subspan(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// Reads never go past the span: a short read returns 0 and clears ok for good, which ends more()
// and is reported once, at the end of the track.
struct Cursor {
  std::span<const uint8_t> b;
  size_t at = 0;
  bool ok = true;
  bool more() const { return ok && at < b.size(); }
  uint8_t byte() {
    if (at >= b.size()) {
      ok = false;
      return 0;
    }
    return b[at++];
  }
  // Seven bits a byte, high bit meaning more follow: 0x81 0x00 reads as 128; a fifth byte would be
  // needed only past 28 bits, so that fails.
  uint32_t varLength() {  // at most four bytes, as the format allows
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t c = byte();
      v = v << 7 | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  // Compared against what is left, so at + n cannot overflow; a failed skip leaves at where it
  // was.
  void skip(uint64_t n) {
    if (n > b.size() - at) ok = false;
    else at += size_t(n);
  }
};

// Data bytes after a channel status byte (0x80..0xEF).
int DataBytes(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// Ticks add up from 0 within the track, so tempos from every track of a format 1 file land on one
// shared time line; endTick only grows, giving the longest track.
bool ReadTrack(std::span<const uint8_t> track, std::vector<MidiSong::Tempo>& tempos, int64_t& endTick) {
  Cursor c{track};
  int64_t tick = 0;
  uint8_t running = 0;
  while (c.more()) {
    // The delta time before each event.
    tick += c.varLength();
    uint8_t status = c.byte();
    if (status == 0xFF) {
      const uint8_t type = c.byte();
      const uint32_t length = c.varLength();
      // A tempo counts only when its three bytes are all there; either way the skip below moves
      // past the body.
      if (type == 0x51 && length == 3 && c.at + 3 <= track.size()) {
        const uint8_t* p = track.data() + c.at;
        // A tempo of 0 would stop time; the slowest one stands for it.
        const int64_t micros = int64_t(p[0]) << 16 | p[1] << 8 | p[2];
        // The start time in milliseconds is filled in by ReadMidi once all tracks are read.
        tempos.push_back({tick, micros > 0 ? micros : 0xFFFFFF, 0});
      }
      // The end-of-track event (0x2F) ends the scan; bytes after it are ignored.
      c.skip(length);
      if (type == 0x2F) break;
    } else if (status == 0xF0 || status == 0xF7) {
      // System exclusive events carry their own length.
      c.skip(c.varLength());
    } else {
      // After a meta or system exclusive event, running is unchanged, so a later data byte reuses
      // the last channel status.
      if (status < 0x80) {  // running status: this byte is data
        if (!running) return false;
        // The byte just read is stepped back over so it is skipped as data below.
        --c.at;
        status = running;
      }
      if (status >= 0xF0) return false;  // system messages do not appear in files
      running = status;
      c.skip(size_t(DataBytes(status)));
    }
  }
  // The track's last tick, whether it ended by 0x2F or by running out of bytes.
  endTick = std::max(endTick, tick);
  // False if any read or skip went past the track.
  return c.ok;
}

}  // namespace

// RMID needs 12 bytes of head to be recognised, MThd only 4.
bool LooksLikeMidi(std::span<const uint8_t> head) {
  return Tag(head, 0, "MThd") || (Tag(head, 0, "RIFF") && Tag(head, 8, "RMID"));
}

std::optional<MidiSong> ReadMidi(std::span<const uint8_t> bytes, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<MidiSong> {
    if (error) *error = why;
    return std::nullopt;
  };
  const auto smf = Unwrap(bytes);
  if (!smf) return fail("not a MIDI file");
  const std::span<const uint8_t> b = *smf;
  // The header body must hold at least format, track count and division (6 bytes); 14 bytes
  // overall keeps b[8]..b[13] in range.
  if (!Tag(b, 0, "MThd") || b.size() < 14 || Be32(b.data() + 4) < 6) return fail("not a MIDI file");
  MidiSong song;
  song.format = b[8] << 8 | b[9];
  // Read as int16 so a set high bit gives the negative SMPTE form.
  song.division = int16_t(b[12] << 8 | b[13]);
  if (song.division == 0) return fail("MIDI file without a time division");
  std::vector<MidiSong::Tempo> tempos;
  // Chunks start after the header's own length; chunks other than MTrk are stepped over, and
  // tracks are counted as found, not taken from the header.
  for (size_t at = 8 + size_t(Be32(b.data() + 4)); at + 8 <= b.size();) {
    const uint64_t size = Be32(b.data() + at + 4);
    if (at + 8 + size > b.size()) return fail("MIDI track runs past the end of the file");
    if (Tag(b, at, "MTrk")) {
      if (!ReadTrack(b.subspan(at + 8, size), tempos, song.lengthTicks)) return fail("malformed MIDI track");
      ++song.trackCount;
    }
    // Unlike RIFF, no padding byte follows an odd-sized chunk.
    at += 8 + size;
  }
  if (song.trackCount == 0) return fail("MIDI file without tracks");
  // Stable, so tempos at the same tick keep track order; the lookups take the last of them,
  // meaning the later track's tempo governs.
  std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
  // A default Tempo (500000 µs a quarter, 120 beats a minute) at tick 0 guarantees the front entry
  // the converters start from.
  if (tempos.empty() || tempos.front().tick != 0) tempos.insert(tempos.begin(), MidiSong::Tempo{});
  song.tempos = std::move(tempos);
  song.smf.assign(b.begin(), b.end());
  // Each tempo's start time, from the one before it.
  for (size_t i = 1; i < song.tempos.size() && song.division > 0; ++i) {
    const auto& before = song.tempos[i - 1];
    song.tempos[i].ms =
        before.ms + double(song.tempos[i].tick - before.tick) * double(before.microsPerQuarter) / (1000.0 * song.division);
  }
  // Ticks past the last tempo run at that tempo.
  song.lengthMs = MidiTicksToMs(song, song.lengthTicks);
  return song;
}

// Uses the last tempo starting at or before ticks (a linear scan), then adds the ticks past it at
// that tempo; tempos must not be empty, as ReadMidi ensures.
double MidiTicksToMs(const MidiSong& song, int64_t ticks) {
  // Example: 0xE728 reads as -6360; shifting gives -25, so 25 frames a second, and the low byte
  // gives 40 ticks a frame, 1000 ticks a second.
  if (song.division < 0) {  // SMPTE: frames a second and ticks a frame
    const int fps = -(song.division >> 8);
    const int perFrame = song.division & 0xFF;
    // 0 when either field is zero.
    return fps > 0 && perFrame > 0 ? double(ticks) * 1000.0 / (fps * perFrame) : 0;
  }
  const MidiSong::Tempo* t = &song.tempos.front();
  for (const auto& tempo : song.tempos) {
    if (tempo.tick > ticks) break;
    t = &tempo;
  }
  return t->ms + double(ticks - t->tick) * double(t->microsPerQuarter) / (1000.0 * song.division);
}

// The inverse of MidiTicksToMs, rounded down to whole ticks; times at or before 0 give tick 0.
int64_t MidiMsToTicks(const MidiSong& song, double ms) {
  if (ms <= 0) return 0;
  if (song.division < 0) {
    const int fps = -(song.division >> 8);
    const int perFrame = song.division & 0xFF;
    // With 25 frames and 40 ticks a frame, 1500 ms gives 1500 ticks.
    return int64_t(std::floor(ms * fps * perFrame / 1000.0));
  }
  const MidiSong::Tempo* t = &song.tempos.front();
  for (const auto& tempo : song.tempos) {
    // Searches by start time instead of tick, with the same map.
    if (tempo.ms > ms) break;
    t = &tempo;
  }
  // Continuing the example at 141 with a second tempo of 250000 µs: 1500 ms gives 960 + floor(500
  // * 1000 * 480 / 250000) = 1920.
  return t->tick + int64_t(std::floor((ms - t->ms) * 1000.0 * song.division / double(t->microsPerQuarter)));
}

}  // namespace ksx::media
