#pragma once
// What a page that is being left asks of its transition, and the timing that follows
// from its duration.
#include <cstdint>
#include <span>
#include <string>

#include "document/page.h"

namespace ksx {

// Effect numbers: 1–12 advance in steps, 13–18 continuously; 18 is a plug-in's.
inline constexpr int32_t kFirstContinuousEffect = 13;
inline constexpr int32_t kPluginTransition = 18;

// The dissolve mask: one byte per mask pixel, row by row.
struct TransitionMask {
  std::span<const uint8_t> bytes;
  int32_t width = 0;
  int32_t height = 0;
  bool stretched = false;  // scaled to the page, else repeated across it
  bool inverted = false;
  // Only a mask of at least 1 × 1 whose bytes cover width × height is used.
  bool usable() const {
    return width >= 1 && height >= 1 && uint64_t(bytes.size()) >= uint64_t(width) * uint64_t(height);
  }
};

struct TransitionSettings {
  int32_t effect = 0;  // 0: the page changes without a transition
  int32_t duration = 0;
  TransitionMask mask;
  int32_t pluginType = 0;  // what the plug-in is told as its type
  std::string pluginFile;  // the plug-in's library, as the page names it (path macros allowed)
};

// The page's transition fields; the mask's bytes stay the page's.
TransitionSettings TransitionSettingsOf(const Page& page);

struct TransitionTiming {
  int64_t steps = 0;       // step effects: frames before the last; 64-bit for any duration
  int32_t intervalMs = 1;  // between two ticks
  double increment = 0;    // continuous effects: progress added per tick
};

TransitionTiming TimingOf(int32_t effect, int32_t duration);

}  // namespace ksx
