#pragma once
// What the object functions of expressions (objectx, isvisible, imagewidth, ...) read
// from an object.
#include "document/page_object.h"
#include "script/evaluator_host.h"

namespace ksx {

// The value of `metric` for `object`; the image metrics are 0 for other kinds.
double ObjectMetricValue(const PageObject& object, ObjectMetric metric);

}  // namespace ksx
