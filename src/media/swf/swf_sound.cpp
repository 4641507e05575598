/*
 * Decodes sound tags into 16-bit interleaved samples: format bytes, definitions, playing
 * instructions with envelopes and stream heads. DecodePcmOrAdpcm is the decode entry: PCM is
 * converted sample by sample, while ADPCM goes packet by packet through DecodeAdpcm, each code
 * moving an AdpcmChannel's sample and step index. ApplySoundInfo then cuts the decoded sound to
 * the in and out points and scales it by the envelope; loop counts are left to the caller.
 */
#include "media/swf/swf_sound.h"

#include <algorithm>
#include <array>

namespace ksx::swf {
namespace {

// Indexed by a 2-bit field, so any rate code read is in range.
constexpr std::array<int32_t, 4> kRates{5512, 11025, 22050, 44100};
// Samples per channel in one packet, the raw starting sample included.
constexpr size_t kAdpcmPacketSamples = 4096;

// The step index is kept within 0 … 88 by decode, matching the 89 entries.
constexpr std::array<int32_t, 89> kAdpcmSteps{
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index changes by magnitude, for codes of 2, 3, 4 and 5 bits.
const int8_t* AdpcmIndexTable(int bits) {
  static constexpr int8_t k2[] = {-1, 2};
  static constexpr int8_t k3[] = {-1, -1, 2, 4};
  static constexpr int8_t k4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
  static constexpr int8_t k5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
  static constexpr const int8_t* kTables[] = {k2, k3, k4, k5};
  return kTables[bits - 2];
}

// The code size is read once for the whole data. Each packet starts, per channel, with a 16-bit
// raw sample and a 6-bit step index; the raw samples are output first, then up to 4095 interleaved
// codes per channel follow. Decoding stops at `wanted` samples or when the data runs out, keeping
// the samples of a cut packet.
std::vector<int16_t> DecodeAdpcm(std::span<const uint8_t> data, int channels, size_t wanted) {
  BitReader in(data);
  const int bits = int(in.ub(2)) + 2;
  std::vector<int16_t> out;
  std::array<AdpcmChannel, 2> state{};
  while (in.ok() && out.size() < wanted) {
    for (int c = 0; c < channels; ++c) {
      state[size_t(c)].sample = in.sb(16);
      state[size_t(c)].index = int32_t(in.ub(6));
    }
    if (!in.ok()) break;
    for (int c = 0; c < channels; ++c) out.push_back(int16_t(state[size_t(c)].sample));
    for (size_t i = 1; i < kAdpcmPacketSamples && out.size() < wanted; ++i) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t code = in.ub(bits);
        if (!in.ok()) return out;
        out.push_back(state[size_t(c)].decode(code, bits));
      }
    }
  }
  return out;
}

// The four fields fill exactly one byte: 4 + 2 + 1 + 1 bits.
SoundFormatInfo ReadFormatInfo(BitReader& in) {
  SoundFormatInfo f;
  f.format = uint8_t(in.ub(4));
  f.rate = kRates[in.ub(2)];
  f.sixteenBit = in.ub(1);
  f.stereo = in.ub(1);
  return f;
}

}  // namespace

// The delta starts at step >> (bits-1) and adds step, step/2, … for each magnitude bit set. With 4
// bits, index 8 (step 16) and code 0101: delta 2, plus 16 for bit 2, plus 4 for bit 0, so 22 is
// added; the index then moves by 4 to 12. The sign bit subtracts instead, and the sample is
// clamped to 16 bits.
int16_t AdpcmChannel::decode(uint32_t code, int bits) {
  const uint32_t signMask = 1u << (bits - 1);
  int32_t step = kAdpcmSteps[size_t(index)];
  int32_t delta = step >> (bits - 1);
  for (uint32_t k = signMask >> 1; k; k >>= 1) {
    if (code & k) delta += step;
    step >>= 1;
  }
  sample = std::clamp(code & signMask ? sample - delta : sample + delta, -32768, 32767);
  index = std::clamp(index + AdpcmIndexTable(bits)[code & (signMask - 1)], 0, 88);
  return int16_t(sample);
}

// The sample data is left undecoded for DecodePcmOrAdpcm or the host's MP3 decoder.
std::optional<SoundDefinition> ReadSoundDefinition(std::span<const uint8_t> body) {
  BitReader in(body);
  SoundDefinition d;
  d.info = ReadFormatInfo(in);
  d.sampleCount = in.u32();
  d.data = in.rest();
  if (!in.ok()) return std::nullopt;
  return d;
}

// Bits 0–3 of the flag byte say which optional fields follow, in that order; a stored loop count
// of 0 is raised to 1. Envelope reading stops at the first failed read.
SoundInfo ReadSoundInfo(BitReader& in) {
  SoundInfo s;
  const uint8_t flags = in.u8();
  s.stop = flags & 0x20;
  s.noMultiple = flags & 0x10;
  if (flags & 0x01) s.inPoint = in.u32();
  if (flags & 0x02) s.outPoint = in.u32();
  if (flags & 0x04) s.loops = std::max<uint16_t>(1, in.u16());
  if (flags & 0x08) {
    for (int n = in.u8(); n > 0 && in.ok(); --n) {
      SoundEnvelopePoint p;
      p.position44 = in.u32();
      p.left = in.u16();
      p.right = in.u16();
      s.envelope.push_back(p);
    }
  }
  return s;
}

std::optional<StreamHead> ReadStreamHead(std::span<const uint8_t> body) {
  BitReader in(body);
  in.ub(8);  // the playback format the authoring tool suggested
  StreamHead h;
  h.info = ReadFormatInfo(in);
  h.samplesPerBlock = in.u16();
  if (!in.ok()) return std::nullopt;
  return h;
}

// The formats this file decodes; every other format goes to the sound output or is reported.
bool IsPcmFormat(uint8_t format) {
  return format == uint8_t(SoundFormat::PcmNative) || format == uint8_t(SoundFormat::PcmLittle) ||
         format == uint8_t(SoundFormat::Adpcm);
}

std::optional<PcmSound> DecodePcmOrAdpcm(const SoundFormatInfo& info, std::span<const uint8_t> data,
                                         uint32_t sampleCount) {
  if (!IsPcmFormat(info.format)) return std::nullopt;
  PcmSound out;
  out.rate = info.rate;
  out.channels = info.stereo ? 2 : 1;
  // A sample count of 0 means no limit; otherwise the limit counts all channels, so 100 stereo
  // frames allow 200 samples.
  const size_t limit = sampleCount ? size_t(sampleCount) * size_t(out.channels) : SIZE_MAX;
  if (info.format == uint8_t(SoundFormat::Adpcm)) {
    out.samples = DecodeAdpcm(data, out.channels, limit);
    return out;
  }
  const size_t bytesPer = info.sixteenBit ? 2 : 1;
  const size_t count = std::min(limit, data.size() / bytesPer);
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i)
    out.samples[i] = info.sixteenBit ? int16_t(data[2 * i] | data[2 * i + 1] << 8) : int16_t((data[i] - 128) << 8);
  return out;
}

// Without in, out or envelope the sound is returned unchanged. Positions at 44.1 kHz are turned
// into frames of the sound's own rate and clamped to its length: an in point of 44100 in a 22050
// Hz sound starts at frame 22050. The end is never before the start, so crossed points give an
// empty sound.
PcmSound ApplySoundInfo(const PcmSound& sound, const SoundInfo& info) {
  if (!info.inPoint && !info.outPoint && info.envelope.empty()) return sound;
  const size_t channels = size_t(std::max(1, sound.channels));
  const size_t frames = sound.samples.size() / channels;
  const auto toFrames = [&](uint32_t at44) { return std::min<size_t>(frames, size_t(uint64_t(at44) * uint64_t(sound.rate) / 44100)); };
  const size_t from = info.inPoint ? toFrames(*info.inPoint) : 0;
  const size_t to = std::max(from, info.outPoint ? toFrames(*info.outPoint) : frames);
  PcmSound out{sound.rate, sound.channels, {}};
  out.samples.assign(sound.samples.begin() + ptrdiff_t(from * channels), sound.samples.begin() + ptrdiff_t(to * channels));
  if (info.envelope.empty()) return out;
  // Levels move in straight lines between the points, positions counted from the in point.
  for (size_t f = 0; f < to - from; ++f) {
    const double at44 = double(f) * 44100.0 / sound.rate;
    size_t k = 0;
    while (k + 1 < info.envelope.size() && info.envelope[k + 1].position44 <= at44) ++k;
    const SoundEnvelopePoint& a = info.envelope[k];
    const SoundEnvelopePoint& b = k + 1 < info.envelope.size() ? info.envelope[k + 1] : a;
    const double span = double(b.position44) - a.position44;
    const double t = span > 0 ? std::clamp((at44 - a.position44) / span, 0.0, 1.0) : 0;
    const double left = (a.left + (b.left - a.left) * t) / 32768.0;
    const double right = (a.right + (b.right - a.right) * t) / 32768.0;
    for (size_t c = 0; c < channels; ++c) {
      int16_t& s = out.samples[f * channels + c];
      s = int16_t(std::clamp(s * (c == 1 ? right : left), -32768.0, 32767.0));
    }
  }
  return out;
}

}  // namespace ksx::swf
