/*
 * Reads a page's transition fields into settings, and turns a duration into a step count, a tick
 * interval and, for continuous effects, a progress increment. Parameter 3 is read twice: as the
 * mask's stretch flag and as the plug-in type.
 */
#include "render/transitions/transition_settings.h"

#include <algorithm>
#include <iterator>

namespace ksx {

TransitionSettings TransitionSettingsOf(const Page& page) {
  TransitionSettings s;
  s.effect = page.transitionEffect;
  s.duration = page.transitionDuration;
  s.mask.bytes = page.transitionData.data;
  s.mask.width = page.transitionParam1;
  s.mask.height = page.transitionParam2;
  s.mask.stretched = page.transitionParam3 != 0;
  s.mask.inverted = page.transitionParam4 != 0;
  s.pluginType = page.transitionParam3;
  s.pluginFile = page.transitionFile;
  return s;
}

namespace {

// Steps by duration: the first row whose duration the value reaches.
struct StepRow {
  int64_t fromDuration;
  int64_t steps;
};
// The rows run from longest to shortest duration, so the first match is the largest row the
// duration reaches.
constexpr StepRow kSteps[] = {{1400, 30}, {1200, 26}, {1000, 20}, {600, 18}, {500, 16}, {300, 12}, {200, 8}};
constexpr int64_t kFewestSteps = 4;

}  // namespace

TransitionTiming TimingOf(int32_t effect, int32_t duration) {
  TransitionTiming t;
  int64_t d = duration;
  if (effect >= kFirstContinuousEffect) {
    d = std::max<int64_t>(d, 100);
    // Continuous effects take at least 100 ms; 1000 ms gives 0.01 per tick.
    t.increment = 10.0 / double(d);
  }
  if (d < 0) {
    // A negative duration gives the step count directly, and the interval becomes 1 ms.
    t.steps = -d;
    d = 1;
  } else {
    d = std::max<int64_t>(d, 1);
    const auto row = std::find_if(std::begin(kSteps), std::end(kSteps), [&](const StepRow& r) { return d >= r.fromDuration; });
    t.steps = row == std::end(kSteps) ? kFewestSteps : row->steps;
  }
  // For example, 1000 ms gives 20 steps 50 ms apart, and 150 ms falls below every row, giving 4
  // steps 37 ms apart.
  t.intervalMs = int32_t(std::max<int64_t>(d / t.steps, 1));
  return t;
}

}  // namespace ksx
