/*
 * Converts positions between milliseconds and the text of each MCI time format. Frames, bytes and
 * samples use the stream's frame rate, sample rate, sample size and channel count, and the
 * CD-style msf and tmsf formats count 75 frames per second. kNames serves name lookup in both
 * directions. ParseMciTime splits the text into colon-separated whole numbers with ColonParts,
 * then scales them according to the format.
 */
#include "media/mci_time.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ansi.h"

namespace ksx::media {
namespace {

constexpr int kCdFramesPerSecond = 75;  // msf and tmsf count CD frames

struct Named {
  MciTimeFormat format;
  std::string_view name;
};
// A reverse lookup also passes through this table, after lowercasing, and also accepts "ms" for
// milliseconds.
constexpr std::array<Named, 7> kNames{{
    {MciTimeFormat::Milliseconds, "milliseconds"},
    {MciTimeFormat::Frames, "frames"},
    {MciTimeFormat::Hms, "hms"},
    {MciTimeFormat::Msf, "msf"},
    {MciTimeFormat::Tmsf, "tmsf"},
    {MciTimeFormat::Bytes, "bytes"},
    {MciTimeFormat::Samples, "samples"},
}};

// Sizes below 8 bits count as one byte, and zero channels count as one. For 44100 Hz, 16-bit
// stereo: 2*2 = 4 bytes, so 44100*4/1000 = 176.4 bytes per millisecond.
double BytesPerMs(const StreamInfo& info) {
  const int bytes = std::max(info.bitsPerSample, 8) / 8 * std::max(info.channels, 1);
  return double(info.sampleRate) * bytes / 1000.0;
}

// "a:b:c" parts, or none when any part is not a number.
std::optional<std::vector<int64_t>> ColonParts(std::string_view text) {
  std::vector<int64_t> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    const std::string_view part = text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // Rejects empty parts ("3::4", or a trailing colon), any non-digit, and negative values, which
    // from_chars accepts with a leading minus.
    if (ec != std::errc() || end != part.data() + part.size() || v < 0) return std::nullopt;
    parts.push_back(v);
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

}  // namespace

std::string_view MciTimeFormatName(MciTimeFormat format) {
  for (const Named& n : kNames)
    if (n.format == format) return n.name;
  // Reached only for a value outside the table.
  return "milliseconds";
}

std::optional<MciTimeFormat> MciTimeFormatFromName(std::string_view name) {
  const std::string lower = AnsiLower(name);
  if (lower == "ms") return MciTimeFormat::Milliseconds;
  for (const Named& n : kNames)
    if (n.name == lower) return n.format;
  return std::nullopt;
}

std::string FormatMciTime(double ms, MciTimeFormat format, const StreamInfo& info) {
  // Negative positions write as 0, and the fraction of a millisecond is dropped.
  const int64_t whole = int64_t(std::floor(std::max(ms, 0.0)));
  const int64_t seconds = whole / 1000;
  char text[64];
  switch (format) {
    case MciTimeFormat::Frames:
      // The small addition keeps exact frame starts from rounding down a frame: 1000 ms at 25 fps
      // gives 25.
      return std::to_string(int64_t(std::floor(std::max(ms, 0.0) * info.frameRate / 1000.0 + 1e-6)));
    case MciTimeFormat::Hms:
      // 3725000 ms is 3725 seconds, which writes as "01:02:05".
      std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (long long)(seconds / 3600),
                    (long long)(seconds / 60 % 60), (long long)(seconds % 60));
      return text;
    case MciTimeFormat::Msf:
      // Minutes are not capped at 59. The frames come from the leftover milliseconds: 1500 ms
      // gives "00:01:37", because 500*75/1000 = 37.
      std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60),
                    (long long)(whole % 1000 * kCdFramesPerSecond / 1000));
      return text;
    case MciTimeFormat::Tmsf:
      // The track is written as 01 whatever the position.
      std::snprintf(text, sizeof text, "01:%02lld:%02lld:%02lld", (long long)(seconds / 60),
                    (long long)(seconds % 60), (long long)(whole % 1000 * kCdFramesPerSecond / 1000));
      return text;
    case MciTimeFormat::Bytes: {
      // Whole sample frames: a byte position never splits one.
      const int frameBytes = std::max(info.bitsPerSample, 8) / 8 * std::max(info.channels, 1);
      // At 44100 Hz 16-bit stereo, 1000 ms is 44100 frames of 4 bytes, giving 176400.
      const int64_t frames = int64_t(std::floor(ms * info.sampleRate / 1000.0 + 1e-6));
      return std::to_string(frames * frameBytes);
    }
    case MciTimeFormat::Samples:
      return std::to_string(int64_t(std::floor(ms * info.sampleRate / 1000.0 + 1e-6)));
    case MciTimeFormat::Milliseconds:
      break;
  }
  return std::to_string(whole);
}

std::optional<double> ParseMciTime(std::string_view text, MciTimeFormat format, const StreamInfo& info) {
  const auto parts = ColonParts(Trim(text));
  if (!parts || parts->empty()) return std::nullopt;
  const std::vector<int64_t>& p = *parts;
  const double first = double(p[0]);
  switch (format) {
    case MciTimeFormat::Milliseconds:
      return p.size() == 1 ? std::optional(first) : std::nullopt;
    case MciTimeFormat::Frames:
      if (p.size() != 1 || info.frameRate <= 0) return std::nullopt;
      return first * 1000.0 / info.frameRate;
    case MciTimeFormat::Hms:
      if (p.size() > 3) return std::nullopt;
      // Trailing parts may be left out, so "1:30" reads as 1 hour 30 minutes, which is 5400000 ms.
      return (first * 3600 + (p.size() > 1 ? double(p[1]) * 60 : 0) + (p.size() > 2 ? double(p[2]) : 0)) * 1000;
    case MciTimeFormat::Msf:
      if (p.size() > 3) return std::nullopt;
      // The frame part is not limited to below 75: "1:30:75" gives 60000+30000+1000 = 91000 ms.
      return first * 60000 + (p.size() > 1 ? double(p[1]) * 1000 : 0) +
             (p.size() > 2 ? double(p[2]) * 1000 / kCdFramesPerSecond : 0);
    case MciTimeFormat::Tmsf:  // one track: the track part is read and left aside
      if (p.size() > 4) return std::nullopt;
      // "2:1:00:00" gives 60000 ms, and a lone track number such as "5" gives 0.
      return (p.size() > 1 ? double(p[1]) * 60000 : 0) + (p.size() > 2 ? double(p[2]) * 1000 : 0) +
             (p.size() > 3 ? double(p[3]) * 1000 / kCdFramesPerSecond : 0);
    case MciTimeFormat::Bytes:
      if (p.size() != 1 || BytesPerMs(info) <= 0) return std::nullopt;
      // At 176.4 bytes per ms, 176400 bytes reads back as 1000 ms.
      return first / BytesPerMs(info);
    case MciTimeFormat::Samples:
      if (p.size() != 1 || info.sampleRate <= 0) return std::nullopt;
      return first * 1000.0 / info.sampleRate;
  }
  return std::nullopt;
}

}  // namespace ksx::media
