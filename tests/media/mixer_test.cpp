/*
 * Checks the mixer's cycle of calls: begin sets a block length in frames, each add sums an
 * interleaved stereo stream into it at a volume from a starting frame, and finish returns the
 * block clipped to 16 bits. The tests also check that a block nothing was added to is silence,
 * whatever came before.
 */
#include "media/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ksx::media {
namespace {

TEST(Mixer, SumsStreamsAtTheirVolumesAndClips) {
  struct Case {
    std::vector<int16_t> a;
    int32_t volumeA;
    std::vector<int16_t> b;
    int32_t volumeB;
    std::vector<int16_t> want;
  };
  // Volume 1000 is unity: 1000+200 and -1000+300 give 1200 and -700. At 500 the stream halves to
  // ±500. 30000+30000 stops at 32767 instead of wrapping. 2000 counts as 1000, so {7, 7} passes
  // unchanged.
  const Case cases[] = {
      {{1000, -1000}, 1000, {200, 300}, 1000, {1200, -700}},
      {{1000, -1000}, 500, {}, 1000, {500, -500}},
      {{30000, -30000}, 1000, {30000, -30000}, 1000, {32767, -32768}},  // clipped, not wrapped
      {{1000, 1000}, 0, {7, 7}, 2000, {7, 7}},                          // volumes clamp to 0..1000
      {{32767, -32768}, 1000, {}, 0, {32767, -32768}},
  };
  Mixer mixer;
  for (const Case& c : cases) {
    // One frame, so each case gives two samples.
    mixer.begin(1);
    mixer.add(c.a, c.volumeA);
    mixer.add(c.b, c.volumeB);
    const auto out = mixer.finish();
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()), c.want) << c.a[0] << " at " << c.volumeA;
  }
}

TEST(Mixer, AddsFromAFrameAndDropsWhatPassesTheBlock) {
  Mixer mixer;
  mixer.begin(3);
  const std::vector<int16_t> four{1, 2, 3, 4, 5, 6, 7, 8};
  // Offset 1 puts the stream's first two frames into block frames 1 and 2. Frame 0 stays zero, and
  // the stream's last two frames fall past the 3-frame block and are dropped.
  mixer.add(four, kFullVolume, 1);
  mixer.add(four, kFullVolume, 9);  // past the end: nothing
  const auto out = mixer.finish();
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()), (std::vector<int16_t>{0, 0, 1, 2, 3, 4}));
}

TEST(Mixer, ABlockNothingWasAddedToIsSilence) {
  Mixer mixer;
  const std::vector<int16_t> loud{9000, -9000, 9000, -9000, 9000, -9000};
  mixer.begin(3);
  mixer.add(loud, kFullVolume);
  mixer.finish();
  // Blocks shorter and longer than the loud one before, each given only a muted add, must come out
  // zero over their whole length.
  for (int32_t frames : {3, 2, 5}) {  // what a louder block before left must not linger
    mixer.begin(frames);
    mixer.add(loud, 0);
    const auto out = mixer.finish();
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()), std::vector<int16_t>(size_t(frames) * 2, 0)) << frames;
  }
  mixer.begin(2);
  // A one-frame slice placed at frame 1 fills only that frame.
  mixer.add(std::span(loud).first(2), kFullVolume, 1);
  const auto out = mixer.finish();
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()), (std::vector<int16_t>{0, 0, 9000, -9000}));
}

}  // namespace
}  // namespace ksx::media
