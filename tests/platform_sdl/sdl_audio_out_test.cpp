/*
 * Tests SdlAudioOut without a sound card, using SDL's dummy driver, which plays in real time, and
 * its disk driver, which writes to a file. The driver is chosen through the environment before
 * each Open. The tests check format and frame checks, frame counting, pausing and clearing, and
 * whether queued samples reach the output byte for byte.
 */
#include "platform/sdl/sdl_audio_out.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace ksx {
namespace {

// Audio tests need no sound card: SDL's dummy driver plays in real time into nothing,
// its disk driver into a file.
std::unique_ptr<SdlAudioOut> OpenWith(const char* driver) {
  // Overwrites the variable so each test gets the driver it names, whatever an earlier test set.
  setenv("SDL_AUDIODRIVER", driver, 1);
  std::string error;
  std::unique_ptr<SdlAudioOut> out = SdlAudioOut::Open(&error);
  EXPECT_TRUE(out) << driver << ": " << error;
  return out;
}

// Polls every 10 ms and returns false only once the deadline has passed. A condition already true
// on entry returns true at once.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(SdlAudio, RefusesFormatsAndPartialFrames) {
  std::unique_ptr<SdlAudioOut> out = OpenWith("dummy");
  ASSERT_TRUE(out);
  // Refused here: 0 and 9 channels, rates of 0 and below, and 500000 Hz.
  const AudioFormat refused[] = {{44100, 0}, {44100, 9}, {0, 2}, {-8000, 1}, {500000, 2}};
  for (const AudioFormat& f : refused) EXPECT_FALSE(out->openStream(f)) << f.sampleRate << " " << f.channels;
  std::unique_ptr<AudioStream> stream = out->openStream({22050, 2});
  ASSERT_TRUE(stream);
  std::vector<int16_t> samples(3, 100);
  // Three samples on two channels make one and a half frames.
  EXPECT_FALSE(stream->queue(samples)) << "half a stereo frame";
  EXPECT_TRUE(stream->queue(std::span(samples).first(2)));
  // An empty queue call is accepted.
  EXPECT_TRUE(stream->queue({}));
}

TEST(SdlAudio, QueuedFramesPlayPauseAndClear) {
  std::unique_ptr<SdlAudioOut> out = OpenWith("dummy");
  ASSERT_TRUE(out);
  std::unique_ptr<AudioStream> stream = out->openStream({8000, 2});
  ASSERT_TRUE(stream);
  stream->setPaused(true);
  // 4800 samples on two channels make 2400 frames, which at 8000 Hz is 0.3 s; pendingFrames counts
  // frames, not samples.
  std::vector<int16_t> samples(2 * 2400, 1000);  // 0.3 s
  ASSERT_TRUE(stream->queue(samples));
  EXPECT_EQ(stream->pendingFrames(), 2400);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(stream->pendingFrames(), 2400) << "paused streams keep their frames";
  stream->clear();
  EXPECT_EQ(stream->pendingFrames(), 0);
  ASSERT_TRUE(stream->queue(samples));
  stream->setPaused(false);
  EXPECT_TRUE(WaitUntil([&] { return stream->pendingFrames() == 0; }, 30000)) << "played in real time";
}

TEST(SdlAudio, SamplesReachTheDeviceUnchanged) {
  // The process id in the name keeps parallel runs from sharing one file.
  std::string file = "/tmp/ksx-audio-" + std::to_string(getpid()) + ".raw";
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  std::vector<int16_t> ramp(2 * 1000);
  // For small i the unsigned math wraps, and the int16 conversion brings it back. For example, i =
  // 0 gives -9000 and i = 1999 gives 16987, so the values run from -9000 to 16987.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i * 13 - 9000);
  {
    std::unique_ptr<SdlAudioOut> out = OpenWith("disk");
    ASSERT_TRUE(out);
    std::unique_ptr<AudioStream> stream = out->openStream({16000, 2});
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->queue(ramp));
    ASSERT_TRUE(WaitUntil([&] { return stream->pendingFrames() == 0; }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last buffer is written
  }
  // The stream and output were closed at the end of the block above, before the file is read.
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(file.c_str());
  const char* wanted = reinterpret_cast<const char*>(ramp.data());
  // The ramp's bytes must appear as one unbroken run anywhere in the file, so output written
  // before or after it does not matter.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), wanted, wanted + ramp.size() * 2), bytes.end())
      << "the ramp is in the device's output of " << bytes.size() << " bytes";
}

}  // namespace
}  // namespace ksx
