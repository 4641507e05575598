#pragma once
// What an opened medium holds, and the one sound format everything is mixed into.
#include <cstdint>

namespace ksx::media {

// Every stream is mixed into 44.1 kHz 16-bit stereo, the format of the sound device
// and of headless WAV output.
inline constexpr int32_t kMixRate = 44100;
inline constexpr int32_t kMixChannels = 2;

struct StreamInfo {
  bool hasAudio = false;
  bool hasVideo = false;
  bool isMidi = false;
  int64_t durationMs = 0;  // 0: unknown (a stream without an end)
  double frameRate = 0;    // video frames a second
  int64_t frameCount = 0;
  int32_t width = 0;  // picture size, 0 without video
  int32_t height = 0;
  // The file's own sound format, for the byte and sample time formats.
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int32_t bitsPerSample = 0;
};

}  // namespace ksx::media
