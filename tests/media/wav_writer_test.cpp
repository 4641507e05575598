/*
 * Writes a short 16-bit stereo WAV and reads its bytes back to check the 44-byte header against
 * what was written. It also checks that open refuses a missing folder and a zero rate or channel
 * count, and that write fails with nothing open.
 */
#include "media/wav_writer.h"

#include <gtest/gtest.h>

#include "media_files.h"

namespace ksx::media {
namespace {

// Reads a little-endian 32-bit number at offset at, as WAV headers store them.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(WavWriter, HeaderCountsWhatWasWritten) {
  const auto path = test::ClipFolder() / ("writer-" + std::to_string(getpid()) + ".wav");
  {
    WavWriter wav;
    ASSERT_TRUE(wav.open(path.string(), 44100, 2));
    ASSERT_TRUE(wav.write(std::vector<int16_t>{1, -2, 300, -32768}));
    ASSERT_TRUE(wav.write(std::vector<int16_t>{32767, 0}));
    // Six samples over two channels make three frames.
    EXPECT_EQ(wav.framesWritten(), 3);
  }  // closing completes the header
  const std::vector<uint8_t> b = test::ReadBytes(path);
  // Removed before the checks, so a failing assertion leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size counts all bytes after its first 8: 36 header bytes plus 12 data bytes (6
  // samples × 2).
  EXPECT_EQ(Le32(b, 4), 36u + 12u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 24), 44100u);
  // Byte rate is the rate times the block align of 2 channels × 2 bytes.
  EXPECT_EQ(Le32(b, 28), 44100u * 4);
  EXPECT_EQ(b[32], 4);   // block align
  EXPECT_EQ(b[34], 16);  // bits
  EXPECT_EQ(Le32(b, 40), 12u);
  // Samples are stored little-endian: 1 is 01 00, -2 is FE FF, 300 is 2C 01.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.begin() + 50), (std::vector<uint8_t>{1, 0, 0xFE, 0xFF, 0x2C, 0x01}));
}

TEST(WavWriter, RefusesWhatItCannotWrite) {
  WavWriter wav;
  EXPECT_FALSE(wav.open("/nonexistent-folder/x.wav", 44100, 2));
  EXPECT_FALSE(wav.write(std::vector<int16_t>{1, 2}));
  EXPECT_FALSE(wav.open((test::ClipFolder() / "bad.wav").string(), 0, 2));
  EXPECT_FALSE(wav.open((test::ClipFolder() / "bad.wav").string(), 44100, 0));
}

}  // namespace
}  // namespace ksx::media
