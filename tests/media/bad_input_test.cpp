// Files that are not what they claim: each gives an error or a silent stop, never a
// crash, a hang or a huge allocation.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>

#include "engine_run.h"
#include "media/midi_file.h"

namespace ksx::media {
namespace {

namespace fs = std::filesystem;
using test::EngineRun;

// A Motion-JPEG AVI whose headers and every picture claim 60000 × 60000 pixels.
fs::path HugePictureAvi() {
  // Reads the counting clip, patches its size fields in place and writes the result as huge.avi in
  // the clip folder.
  const fs::path huge = test::ClipFolder() / "huge.avi";
  std::vector<uint8_t> b = test::ReadBytes(test::CountingClip("mjpeg", "avi", false));
  // The bound i + 20 < size keeps every write inside the buffer, the furthest being at + 3 = i +
  // 19; a file shorter than 21 bytes is written back unchanged.
  for (size_t i = 0; i + 20 < b.size(); ++i) {
    // The same four little-endian bytes go into both 32-bit fields.
    if (std::memcmp(b.data() + i, "strf", 4) == 0) {
      for (size_t at : {i + 12, i + 16})  // biWidth, biHeight after the chunk header and biSize
        b[at] = 0x60, b[at + 1] = 0xEA, b[at + 2] = 0, b[at + 3] = 0;
    } else if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // a picture's frame header: height, width
      // After the JPEG start-of-frame marker come a two-byte length and a precision byte, so the
      // big-endian height and width start five bytes past the marker.
      b[i + 5] = 0xEA, b[i + 6] = 0x60, b[i + 7] = 0xEA, b[i + 8] = 0x60;
    }
  }
  test::WriteBytes(huge, b);
  return huge;
}

fs::path Truncated(const fs::path& from, double fraction) {
  std::vector<uint8_t> b = test::ReadBytes(from);
  // Keeps the leading fraction of the bytes, rounded down: a 1000-byte file at 0.3 keeps 300.
  b.resize(size_t(double(b.size()) * fraction));
  // The percentage goes into the name, e.g. cut-30-name.mov for 0.3, so cuts of one file at
  // different fractions do not overwrite each other.
  const fs::path to = test::ClipFolder() / ("cut-" + std::to_string(int(fraction * 100)) + "-" + from.filename().string());
  test::WriteBytes(to, b);
  return to;
}

TEST(BadInput, RefusedAtOpen) {
  EngineRun run;
  ASSERT_TRUE(run.ready());
  const fs::path text = test::ClipFolder() / "notes.avi";
  test::WriteBytes(text, {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
  const fs::path empty = test::ClipFolder() / "empty.wav";
  test::WriteBytes(empty, {});
  const fs::path badMidi = test::ClipFolder() / "bad.mid";
  std::vector<uint8_t> midi = test::MidiNotes(2);
  midi[21] = 0xFF;  // the track claims more bytes than the file has
  test::WriteBytes(badMidi, midi);
  // Opening a pipe waits for a writer; a device never ends.
  const fs::path pipe = test::ClipFolder() / ("pipe-" + std::to_string(getpid()) + ".wav");
  // mkfifo fails if the path already exists, so a pipe left behind under the same id stops the
  // test here.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::pair<fs::path, const char*> cases[] = {
      {text, "text named like a video"},
      {empty, "an empty file"},
      {test::ClipFolder() / "no-such-file.wav", "a missing file"},
      {HugePictureAvi(), "a 60000 x 60000 picture"},
      {Truncated(test::CountingClip("mpeg4", "mov", false), 0.3), "a QuickTime file cut before its index"},
      {badMidi, "a MIDI track past the end"},
      {test::ClipFolder(), "a folder"},
      {pipe, "a pipe nobody writes to"},
      {"/dev/zero", "a device"},
  };
  for (const auto& [file, what] : cases) {
    std::string error;
    EXPECT_FALSE(run.engine().open(file.string(), &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  // Still reached after failed EXPECT checks, since those do not return.
  fs::remove(pipe);
}

TEST(BadInput, CutFilesPlayWhatTheyHoldAndStop) {
  const fs::path cases[] = {
      Truncated(test::Tone(), 0.5),
      Truncated(test::CountingClip("mpeg4", "avi", true), 0.6),
      Truncated(test::CountingClip("wmv2", "wmv", false), 0.5),
  };
  for (const fs::path& file : cases) {
    SCOPED_TRACE(file.filename().string());
    EngineRun run;
    ASSERT_TRUE(run.ready());
    std::string error;
    const std::optional<StreamId> id = run.engine().open(file.string(), &error);
    if (!id) continue;  // refusing is as good as stopping
    run.engine().play(*id);
    const auto start = std::chrono::steady_clock::now();
    run.advanceTo(4000);
    // Four virtual seconds must pass in under three wall seconds, so a decoder left waiting on
    // missing data shows up here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(run.engine().state(*id), PlayState::Ended);
    // The uncut clips last at most 2000 ms, so a cut one must not have played past 2100.
    EXPECT_LT(run.engine().positionMs(*id), 2100);
  }
}

TEST(BadInput, MidiFilesAreCheckedBeforeTheSynthesiserSeesThem) {
  std::vector<uint8_t> good = test::MidiNotes(3);
  std::optional<MidiSong> song = ReadMidi(good);
  ASSERT_TRUE(song);
  EXPECT_DOUBLE_EQ(song->lengthMs, 1500);
  // The conversions must round-trip: 750 ms maps to 720 ticks, and 720 ticks back to 750 ms.
  EXPECT_EQ(MidiMsToTicks(*song, 750), 720);
  EXPECT_DOUBLE_EQ(MidiTicksToMs(*song, 720), 750);
  // Wrapped in RIFF RMID, as .rmi files are.
  std::vector<uint8_t> rmi = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a',
                              uint8_t(good.size()), uint8_t(good.size() >> 8), 0, 0};
  rmi.insert(rmi.end(), good.begin(), good.end());
  ASSERT_TRUE(ReadMidi(rmi));
  EXPECT_EQ(ReadMidi(rmi)->smf, good);

  // Copies good and overwrites consecutive bytes with values, starting at index at.
  auto broken = [&](size_t at, std::initializer_list<uint8_t> values) {
    std::vector<uint8_t> b = good;
    for (uint8_t v : values) b[at++] = v;
    return b;
  };
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {std::vector<uint8_t>(good.begin(), good.begin() + 30), "cut inside the track"},
      {broken(12, {0, 0}), "a zero division"},
      {broken(23, {0x45}), "data before any status byte"},
      {std::vector<uint8_t>(good.begin(), good.begin() + 14), "no tracks"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0xFF, 0xFF, 0, 0}, "RMID data past the end"},
  };
  // Every case must be refused outright rather than yield a song.
  for (const auto& [bytes, what] : cases) EXPECT_FALSE(ReadMidi(bytes)) << what;
}

}  // namespace
}  // namespace ksx::media
