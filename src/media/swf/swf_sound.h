#pragma once
// Movie sounds: definitions, playing instructions, stream blocks, and the decoding of
// PCM and ADPCM data; MP3 data is decoded by whoever the sound output hands it to.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "media/swf/swf_bits.h"

namespace ksx::swf {

enum class SoundFormat : uint8_t { PcmNative = 0, Adpcm = 1, Mp3 = 2, PcmLittle = 3 };

struct SoundFormatInfo {
  uint8_t format = 0;  // SoundFormat, or another coder's number
  int32_t rate = 44100;
  bool sixteenBit = true;
  bool stereo = false;
};

struct SoundDefinition {
  SoundFormatInfo info;
  uint32_t sampleCount = 0;  // per channel
  std::span<const uint8_t> data;
};

struct SoundEnvelopePoint {
  uint32_t position44 = 0;  // in samples at 44.1 kHz
  uint16_t left = 32768, right = 32768;
};

struct SoundInfo {
  bool stop = false;        // stop the sound instead of starting it
  bool noMultiple = false;  // do not start it while it plays
  std::optional<uint32_t> inPoint, outPoint;  // 44.1 kHz samples
  uint16_t loops = 1;
  std::vector<SoundEnvelopePoint> envelope;
};

struct StreamHead {
  SoundFormatInfo info;
  uint16_t samplesPerBlock = 0;
};

struct PcmSound {
  int32_t rate = 44100;
  int32_t channels = 1;
  std::vector<int16_t> samples;  // interleaved

  double seconds() const { return channels > 0 && rate > 0 ? double(samples.size()) / channels / rate : 0; }
};

// Where a movie's sounds go: the host connects it to its mixer.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // An event sound starts; `id` (its character) names it for stopSound. loops ≥ 1.
  virtual void startSound(uint16_t id, std::shared_ptr<const PcmSound> sound, int32_t loops) = 0;
  virtual void stopSound(uint16_t id) = 0;
  virtual void stopAllSounds() = 0;
  // The next block of a timeline's stream sound; `stream` tells timelines apart.
  virtual void streamBlock(uintptr_t stream, const PcmSound& block) = 0;
  // MP3 frames to PCM by the host's decoder; none while it has none.
  virtual std::optional<PcmSound> decodeMp3(std::span<const uint8_t> /*frames*/) { return std::nullopt; }
};

std::optional<SoundDefinition> ReadSoundDefinition(std::span<const uint8_t> body);  // after the id
SoundInfo ReadSoundInfo(BitReader& in);
std::optional<StreamHead> ReadStreamHead(std::span<const uint8_t> body);

// One ADPCM channel's running state: decoding a code moves the sample and step index.
struct AdpcmChannel {
  int32_t sample = 0;
  int32_t index = 0;
  int16_t decode(uint32_t code, int bits);
};

bool IsPcmFormat(uint8_t format);
// PCM or ADPCM data to 16-bit samples: at most `sampleCount` per channel (0 = all).
std::optional<PcmSound> DecodePcmOrAdpcm(const SoundFormatInfo& info, std::span<const uint8_t> data,
                                         uint32_t sampleCount);
// The part between the in and out points, shaped by the envelope.
PcmSound ApplySoundInfo(const PcmSound& sound, const SoundInfo& info);

}  // namespace ksx::swf
