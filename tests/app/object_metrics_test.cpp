/*
 * Checks ObjectMetricValue, which reports a PageObject's place, size, visibility and image-view
 * figures as a double. The image-view figures are nonzero only for image objects. After param1 is
 * set to 1 and a picture2 is given, the image width and height come from picture2.
 */
#include "app/object_metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace ksx {
namespace {

// Builds a block holding a pixel buffer of the given size; only its dimensions matter to these
// tests.
PictureBlock Picture(int32_t width, int32_t height) {
  PictureBlock block;
  block.pixels = *PixelBuffer::Make(width, height);
  return block;
}

// A 30 × 20 picture seen through a 10 × 10 view with scroll bars, scrolled to (-4, -3).
PageObject ScrolledImage() {
  PageObject o;
  o.kind = ObjectKind::Image;
  o.rect = {5, 7, 15, 17};
  o.picture1 = Picture(30, 20);
  o.settingsV.v2 = 1;
  o.settingsV.originX = -4;
  o.settingsV.originY = -3;
  o.opacity = 0.456;
  return o;
}

TEST(ObjectMetrics, PlaceSizeAndVisibilityOfAnyObject) {
  PageObject box;
  box.kind = ObjectKind::Rectangle;
  box.rect = {-5, 7, 25, 17};
  struct Case {
    ObjectMetric metric;
    double value;
  };
  // Width and height come from the rectangle, so {-5,7,25,17} gives 30 × 10. A plain rectangle
  // reports opacity 0.
  const Case cases[] = {{ObjectMetric::X, -5},     {ObjectMetric::Y, 7},       {ObjectMetric::Width, 30},
                        {ObjectMetric::Height, 10}, {ObjectMetric::Visible, 1}, {ObjectMetric::ImageOpacity, 0}};
  for (const Case& c : cases) EXPECT_EQ(ObjectMetricValue(box, c.metric), c.value) << int(c.metric);
  box.hidden = 1;
  EXPECT_EQ(ObjectMetricValue(box, ObjectMetric::Visible), 0);
}

TEST(ObjectMetrics, TheImageViewOfImagesOnly) {
  struct Case {
    ObjectMetric metric;
    double image, rectangle;
  };
  // Opacity 0.456 is reported as 45, scaled by 100 and truncated. A rectangle with the same
  // settings reports 0 for every one of these metrics.
  const Case cases[] = {
      {ObjectMetric::ImageScrollX, -4, 0}, {ObjectMetric::ImageScrollY, -3, 0},
      {ObjectMetric::ImageWidth, 30, 0},   {ObjectMetric::ImageHeight, 20, 0},
      {ObjectMetric::ScrollBarSize, 16, 0}, {ObjectMetric::ImageOpacity, 45, 0},  // truncated
  };
  PageObject image = ScrolledImage();
  PageObject rectangle = ScrolledImage();
  rectangle.kind = ObjectKind::Rectangle;
  for (const Case& c : cases) {
    EXPECT_EQ(ObjectMetricValue(image, c.metric), c.image) << int(c.metric);
    EXPECT_EQ(ObjectMetricValue(rectangle, c.metric), c.rectangle) << int(c.metric);
  }

  // The picture shown after a transform, and no vertical bar once the heights agree.
  image.param1 = 1;
  image.picture2 = Picture(12, 10);
  EXPECT_EQ(ObjectMetricValue(image, ObjectMetric::ImageWidth), 12);
  EXPECT_EQ(ObjectMetricValue(image, ObjectMetric::ImageHeight), 10);
  // ScrollBarSize drops from 16 to 0 once the shown picture is 10 high, the same height as the 10
  // × 10 view.
  EXPECT_EQ(ObjectMetricValue(image, ObjectMetric::ScrollBarSize), 0);
}

}  // namespace
}  // namespace ksx
