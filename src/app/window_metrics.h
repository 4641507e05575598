#pragma once
// What the script's window functions read: the pointer, the buttons held, and the
// player window's and the screen's sizes and state.
#include <cstdint>

#include "platform/display.h"
#include "script/evaluator_host.h"

namespace ksx {

// `heldButtons`: the kLeftButtonHeld / kRightButtonHeld bits of the window's input.
double WindowMetricValue(WindowMetric metric, const Display& display, uint32_t heldButtons);

}  // namespace ksx
