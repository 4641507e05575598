// Event sounds of PCM and ADPCM data reaching the host's sound output, decoded.
#include <cmath>

#include "swf_test_support.h"

namespace ksx::swf {
namespace {

using test::Code;

// One recorded startSound call: the sound id, the decoded sound handed over, and its loop count.
struct Started {
  uint16_t id;
  std::shared_ptr<const PcmSound> sound;
  int32_t loops;
};

// An output that decodes and plays nothing: it keeps each start and stop call in order so the
// tests can check what the player sent, and drops stream blocks.
class RecordingOutput : public SoundOutput {
 public:
  void startSound(uint16_t id, std::shared_ptr<const PcmSound> sound, int32_t loops) override {
    started.push_back({id, std::move(sound), loops});
  }
  void stopSound(uint16_t id) override { stopped.push_back(id); }
  void stopAllSounds() override { ++stopAll; }
  void streamBlock(uintptr_t, const PcmSound&) override {}

  std::vector<Started> started;
  std::vector<uint16_t> stopped;
  int stopAll = 0;
};

// A DefineSound body: id, format, rate, sample size and channels, sample count, data.
std::vector<uint8_t> SoundTag(uint16_t id, int format, int rateIndex, bool sixteen, bool stereo, uint32_t count,
                              const std::vector<uint8_t>& data) {
  // A 16-bit id, then 4, 2, 1 and 1 bits that fill one byte, then a 32-bit sample count and the
  // raw data.
  BitWriter w;
  w.u16(id);
  w.ub(4, uint32_t(format));
  w.ub(2, uint32_t(rateIndex));
  w.ub(1, sixteen);
  w.ub(1, stereo);
  w.u32(count);
  w.raw(data);
  return w.bytes;
}

// The sound tag must use id 1, the id the first frame starts; loops passes through to the output
// unchanged.
std::vector<uint8_t> MovieStarting(const std::vector<uint8_t>& soundTag, uint16_t loops = 1) {
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  w.rawTag(14, soundTag);
  w.timeline().startSound(1, loops).showFrame();
  return w.finish();
}

// A tag to play, with the rate, channel count and samples the output must receive.
struct DecodeCase {
  const char* name;
  std::vector<uint8_t> tag;
  int32_t rate, channels;
  std::vector<int16_t> samples;
};

std::vector<DecodeCase> DecodeCases() {
  // 4-bit ADPCM from sample 0 at step index 0: codes 7, 7, then 7 negated (15) give
  // 0 + 11, + 30 (the step grew to 16), - 63 (to 34) by the standard step table.
  BitWriter adpcm;
  // Packet header: the code-size field, a 16-bit starting sample of 0 and a 6-bit step index of 0,
  // then the three 4-bit codes; align pads the last byte with zero bits.
  adpcm.ub(2, 2);
  adpcm.sb(16, 0);
  adpcm.ub(6, 0);
  adpcm.ub(4, 7);
  adpcm.ub(4, 7);
  adpcm.ub(4, 15);
  adpcm.align();
  // Rate indexes 0 to 3 give 5512, 11025, 22050 and 44100 Hz. 8-bit bytes map as (b − 128) × 256,
  // so 0xFF gives 32512 and 0x00 gives −32768. The count is per channel, so 2 in stereo reads four
  // values. ADPCM yields its starting sample before the three codes, four samples in all.
  return {
      {"16-bit little-endian PCM", SoundTag(1, 3, 2, true, false, 3, {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80}), 22050, 1,
       {1, -1, -32768}},
      {"8-bit PCM is unsigned around 128", SoundTag(1, 0, 1, false, false, 3, {0x80, 0xFF, 0x00}), 11025, 1,
       {0, 127 * 256, -128 * 256}},
      {"stereo PCM keeps its channels interleaved",
       SoundTag(1, 3, 3, true, true, 2, {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00}), 44100, 2,
       {16, 32, 48, 64}},
      {"the sample count cuts the data", SoundTag(1, 3, 0, true, false, 1, {0x05, 0x00, 0x06, 0x00}), 5512, 1, {5}},
      {"ADPCM", SoundTag(1, 1, 3, true, false, 4, adpcm.bytes), 44100, 1, {0, 11, 41, -22}},
  };
}

TEST(SwfSound, EventSoundsReachTheOutputDecoded) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    RecordingOutput out;
    test::Recorded r;
    auto player = test::Play(MovieStarting(c.tag), r, &out);
    ASSERT_TRUE(player);
    ASSERT_EQ(out.started.size(), 1u);
    EXPECT_EQ(out.started[0].id, 1);
    EXPECT_EQ(out.started[0].loops, 1);
    EXPECT_EQ(out.started[0].sound->rate, c.rate);
    EXPECT_EQ(out.started[0].sound->channels, c.channels);
    EXPECT_EQ(out.started[0].sound->samples, c.samples);
    EXPECT_TRUE(r.unsupported.empty());
  }
}

// A second of a stereo tone, packed by our writer: ADPCM packets of 4096 samples each
// start afresh, so the decoded sound must follow the tone across their boundaries.
TEST(SwfSound, ALongAdpcmSoundFollowsItsSourceAcrossPackets) {
  // One second of a 440 Hz left and 660 Hz right tone at 22050 Hz, stored interleaved: 44100
  // values.
  PcmSound tone{22050, 2, {}};
  for (int i = 0; i < 22050; ++i) {
    const double t = i / 22050.0;
    tone.samples.push_back(int16_t(12000 * std::sin(2 * M_PI * 440 * t)));
    tone.samples.push_back(int16_t(8000 * std::sin(2 * M_PI * 660 * t)));
  }
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  // The same tone packed twice: plain PCM, which must come back exactly, and ADPCM, which only has
  // to come close.
  const uint16_t pcm = w.defineSound(tone, false);
  const uint16_t adpcm = w.defineSound(tone, true);
  w.timeline().startSound(pcm, 3).startSound(adpcm).showFrame();
  RecordingOutput out;
  test::Recorded r;
  auto player = test::Play(w.finish(), r, &out);
  ASSERT_TRUE(player);
  ASSERT_EQ(out.started.size(), 2u);
  EXPECT_EQ(out.started[0].loops, 3);
  EXPECT_EQ(out.started[0].sound->samples, tone.samples);
  const PcmSound& decoded = *out.started[1].sound;
  ASSERT_EQ(decoded.samples.size(), tone.samples.size());
  double error = 0;
  // Mean absolute error over all 44100 values, both channels together; the 22050 frames fill five
  // 4096-sample packets and 1570 samples of a sixth.
  for (size_t i = 0; i < tone.samples.size(); ++i) error += std::abs(decoded.samples[i] - tone.samples[i]);
  EXPECT_LT(error / double(tone.samples.size()), 300.0);
}

TEST(SwfSound, StopSoundsReachesTheOutput) {
  SwfWriter w(6, 100, 100, 12, {255, 255, 255, 255});
  // One second of a constant mono sound; the second frame's stopSounds must reach the output as a
  // single stop-all.
  const uint16_t id = w.defineSound({44100, 1, std::vector<int16_t>(44100, 1000)}, false);
  w.timeline().startSound(id).showFrame();
  w.timeline().actions(Code("stopSounds")).showFrame();
  test::Recorded r;
  RecordingOutput out;
  auto player = test::Play(w.finish(), r, &out);
  ASSERT_TRUE(player);
  EXPECT_EQ(out.started.size(), 1u);
  // One frame time at 12 frames a second brings the second frame's script to run.
  player->advanceTo(1000.0 / 12);
  EXPECT_EQ(out.stopAll, 1);
}

TEST(SwfSound, AFormatWithoutADecoderIsReportedAndTheMovieGoesOn) {
  RecordingOutput out;  // decodes no MP3
  test::Recorded r;
  // The format the player reports as MP3 sound is dropped with that report: nothing reaches
  // startSound, and the movie still loads.
  auto player = test::Play(MovieStarting(SoundTag(1, 2, 3, true, false, 1152, {0, 0, 0xFF, 0xFB, 0x90, 0x00})), r, &out);
  ASSERT_TRUE(player);
  EXPECT_TRUE(out.started.empty());
  EXPECT_TRUE(r.reported("MP3 sound"));
}

}  // namespace
}  // namespace ksx::swf
