/*
 * Answers the object functions of expressions from a page object. Position, size and visibility
 * come from its rectangle and hidden flag for every kind. The image metrics are read through
 * ImageMetric, and only for kinds with kPictureView; any other metric reads 0.
 */
#include "app/object_metrics.h"

#include <cmath>

#include "document/object_fields/image_fields.h"
#include "render/image_scroll_bars.h"
#include "render/image_transform.h"

namespace ksx {
namespace {

double ImageMetric(const PageObject& o, ObjectMetric metric) {
  const PixelBuffer* shown = ImageSourcePicture(o);
  switch (metric) {
    case ObjectMetric::ImageScrollX: return ImageFields{o}.originX();
    case ObjectMetric::ImageScrollY: return ImageFields{o}.originY();
    // 0 when the object has no source picture.
    case ObjectMetric::ImageWidth: return shown ? shown->width : 0;
    case ObjectMetric::ImageHeight: return shown ? shown->height : 0;
    case ObjectMetric::ScrollBarSize: return ImageScrollBarsOf(o).vertical ? kScrollBarSide : 0;
    // Opacity as a whole percentage, cut toward zero: 0.756 reads 75.
    case ObjectMetric::ImageOpacity: return std::trunc(o.opacity * 100);
    default: return 0;
  }
}

}  // namespace

double ObjectMetricValue(const PageObject& o, ObjectMetric metric) {
  switch (metric) {
    case ObjectMetric::X: return o.rect.left;
    case ObjectMetric::Y: return o.rect.top;
    case ObjectMetric::Width: return double(o.rect.right) - o.rect.left;
    case ObjectMetric::Height: return double(o.rect.bottom) - o.rect.top;
    case ObjectMetric::Visible: return o.hidden == 0 ? 1 : 0;
    default: return KindHas(o.kind, kPictureView) ? ImageMetric(o, metric) : 0;
  }
}

}  // namespace ksx
