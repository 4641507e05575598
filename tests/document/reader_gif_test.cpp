// The animation stored with an AnimatedGif record is decoded as the record is read.
#include <gtest/gtest.h>

#include "reader_test_support.h"
#include "codecs/gif_decoder.h"
#include "codecs/gif_test_support.h"

namespace ksx {
namespace {

TEST(ObjectRecord, AnimatedGifDataIsDecodedWhenRead) {
  const testing::GifImage frame{.width = 2, .height = 1, .indexes = {1, 0}};
  const auto valid = testing::GifBuilder(2, 1, {0x0000FF, 0x00FF00}).control(3).image(frame).image(frame).bytes();
  const struct {
    int32_t kind;
    std::vector<uint8_t> gif;
    size_t frames;  // 0: no animation
  } cases[] = {
      {16, valid, 2},
      {16, testing::GifBuilder(2, 1, {0x0000FF}).control(3, {}, 0, 5).image(frame).bytes(), 0},
      {16, {1, 2, 3}, 0},
      {1, valid, 0},  // only an AnimatedGif record carries the data
  };
  for (const auto& c : cases) {
    testing::HandObject o;
    o.kind = c.kind;
    o.gif = c.gif;
    const auto r = testing::ReadBytes(testing::HandDocument(30, {o}));
    ASSERT_FALSE(r->outcome.truncated);
    const PageObject& obj = *r->doc.pages.pages.at(0)->objects.at(0);
    ASSERT_EQ(obj.run.animation != nullptr, c.frames > 0);
    if (c.frames == 0) continue;
    EXPECT_EQ(obj.run.animation->frames.size(), c.frames);
    EXPECT_EQ(obj.run.animation->frames[0].delay, 3);
    EXPECT_EQ(obj.gifData, c.gif);
  }
}

}  // namespace
}  // namespace ksx
