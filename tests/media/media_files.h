#pragma once
// Test media, made on first use by Debian's ffmpeg and sox (and MIDI files written
// here) into one folder of the build, shared by the tests of a run.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/pixels.h"
#include "cli/run_program.h"
#include "codecs/codec_test_support.h"

namespace ksx::media::test {

namespace fs = std::filesystem;

inline fs::path ClipFolder() {
  static const fs::path folder = [] {
    fs::path f = fs::path(KSX_BINARY_DIR) / "media-clips";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// Makes `name` with `program` unless it is there; the output path stands in the
// arguments as "{out}", or at their end. Parallel test programs each write their own
// file and rename it into place.
inline fs::path Made(const std::string& name, const fs::path& program, std::vector<std::string> args) {
  const fs::path target = ClipFolder() / name;
  if (fs::exists(target)) return target;
  const fs::path partial = ClipFolder() / (std::to_string(getpid()) + "-" + name);
  auto out = std::find(args.begin(), args.end(), "{out}");
  if (out != args.end()) *out = partial.string();
  else args.push_back(partial.string());
  const ksx::test::ProgramRun run = ksx::test::RunProgram(program, args, ClipFolder());
  EXPECT_EQ(run.status, 0) << program << " making " << name << ": " << run.err;
  fs::rename(partial, target);
  return target;
}

inline fs::path Ffmpeg(const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
  // Containers like AVI are told by the name of the output; the partial name keeps it.
  return Made(name, "/usr/bin/ffmpeg", std::move(args));
}

// One second of a 440 Hz sine, 22,050 Hz mono: the resampler has work to do.
inline fs::path Tone() {
  return Made("tone.wav", "/usr/bin/sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", "{out}", "synth", "1", "sine", "440"});
}

// Pictures whose grey level tells their index: frame N has luma 16 + kLumaStep N
// (10 a frame at 10 frames a second, 4 at 25), so N is the decoded grey level over
// the step scaled to full range.
inline int LumaStep(int fps) { return fps <= 10 ? 10 : 4; }

// 2 s at `fps` frames a second (10 unless the codec needs a standard rate), 64 × 48,
// with a 2 s 440 Hz tone when `withSound`.
inline fs::path CountingClip(const std::string& codec, const std::string& container, bool withSound, int fps = 10) {
  const std::string name =
      "count-" + codec + "-" + std::to_string(fps) + (withSound ? "-sound" : "") + "." + container;
  std::vector<std::string> args = {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=" + std::to_string(fps) + ":d=2"};
  if (withSound) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=2"});
  args.insert(args.end(), {"-vf", "geq=lum='16+" + std::to_string(LumaStep(fps)) + "*N':cb=128:cr=128", "-pix_fmt",
                           "yuv420p", "-c:v", codec, "-q:v", "2", "-g", "5"});
  if (withSound) args.insert(args.end(), {"-c:a", container == "avi" ? "pcm_s16le" : "aac", "-shortest"});
  return Ffmpeg(name, args);
}

// The mean green level tells it, whatever dithering a codec adds.
inline int FrameNumberOfStep(const Surface32& s, int lumaStep) {
  double sum = 0;
  for (uint32_t p : s.pixels) sum += double((p >> 8) & 0xFF);
  const double grey = s.pixels.empty() ? 0 : sum / double(s.pixels.size());
  return int(std::lround(grey * 219.0 / 255.0 / lumaStep));
}
inline int FrameNumber(const Surface32& s, int fps = 10) { return FrameNumberOfStep(s, LumaStep(fps)); }

// 10 s of counting pictures (luma step 2) at 10 frames a second, whose 440 Hz sound
// starts only at 8 s: the file keeps 80 pictures before its first sound.
inline fs::path LaggingSoundClip() {
  return Ffmpeg("lagging-sound.mov",
                {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=10:d=10", "-itsoffset", "8", "-f", "lavfi", "-i",
                 "sine=frequency=440:sample_rate=22050:duration=2", "-vf", "geq=lum='16+2*N':cb=128:cr=128",
                 "-pix_fmt", "yuvj420p", "-c:v", "mjpeg", "-q:v", "2", "-c:a", "pcm_s16le"});
}

using ksx::testing::ReadBytes;
using ksx::testing::WriteBytes;

// A one-track MIDI file: `notes` quarter notes of middle C at 120 beats a minute
// (500 ms each), 480 ticks a quarter, on a piano.
inline std::vector<uint8_t> MidiNotes(int notes) {
  std::vector<uint8_t> track;
  auto put = [](std::vector<uint8_t>& to, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) to.push_back(b);
  };
  put(track, {0x00, 0xC0, 0x00});  // program change: piano
  for (int i = 0; i < notes; ++i) {
    put(track, {0x00, 0x90, 60, 100});         // note on at once
    put(track, {0x83, 0x60, 0x80, 60, 0x40});  // note off 480 ticks later
  }
  put(track, {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file;
  put(file, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0});
  put(file, {'M', 'T', 'r', 'k', 0, 0, uint8_t(track.size() >> 8), uint8_t(track.size())});
  for (uint8_t b : track) file.push_back(b);
  return file;
}

inline fs::path MidiFile(int notes) {
  const fs::path p = ClipFolder() / ("notes-" + std::to_string(notes) + ".mid");
  if (!fs::exists(p)) WriteBytes(p, MidiNotes(notes));
  return p;
}

// Root mean square of samples [from, to) of interleaved stereo.
inline double Rms(const std::vector<int16_t>& stereo, size_t fromFrame, size_t toFrame) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = fromFrame * 2; i < std::min(toFrame * 2, stereo.size()); ++i, ++n) sum += double(stereo[i]) * stereo[i];
  return n ? std::sqrt(sum / double(n)) : 0;
}

}  // namespace ksx::media::test
