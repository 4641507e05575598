/*
 * Checks DrawBitmapButton on a 40 × 30 grey page, each button's top-left at (10, 10), in three
 * looks. The shaped style blends each state's quarter of one sheet through a mask quarter. The
 * picture style draws a separate keyed picture per state at its own offset. The framed style adds
 * edges, shifts when pressed and draws focus. The fixture's draw repaints the whole page, sets
 * run.mouseState to 0, 1 or 2 and draws once, so no case sees an earlier case's pixels.
 */
#include "render/bitmap_button_draw.h"

#include <gtest/gtest.h>

#include <utility>

#include "render/canvas_test_support.h"
#include "render/fonts/font_cache.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

using testing::At;
using testing::Blank;
using testing::Solid;

constexpr ColorRef kPage = Rgb(100, 100, 100);
constexpr ColorRef kRed = Rgb(200, 0, 50);

// Stores a ColorRef low byte first, so Put(p, x, y, kRed) puts 200 in q[0] and 50 in q[2].
void Put(PixelBuffer& p, int32_t x, int32_t y, ColorRef c) {
  uint8_t* q = p.row(y) + x * 3;
  q[0] = uint8_t(c), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c >> 16);
}

class BitmapButton : public ::testing::Test {
 protected:
  void draw(PageObject& o, int32_t state) {
    surface = Blank(40, 30, kPage);
    o.run.mouseState = state;
    Canvas canvas(surface);
    DrawContext context{canvas, fonts};
    DrawBitmapButton(context, o);
  }
  PageObject button(PixelBuffer picture1) {
    PageObject o;
    o.kind = ObjectKind::BitmapButton;
    // The rect is exactly the first picture's size; for a sheet that is all four quarters, though
    // only one quarter is drawn.
    o.rect = {10, 10, 10 + picture1.width, 10 + picture1.height};
    o.picture1 = BlockOf(std::move(picture1));
    return o;
  }
  Surface32 surface;
  FontCache fonts;
};

// Four quarters of 2 × 2: normal red, over green, pressed blue; the masks in the
// bottom-right quarter, red byte for normal, green for over, blue for pressed.
PixelBuffer Sheet() {
  PixelBuffer sheet = *PixelBuffer::Make(4, 4);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) {
      Put(sheet, x, y, kRed);
      Put(sheet, 2 + x, y, Rgb(0, 200, 0));
      Put(sheet, x, 2 + y, Rgb(0, 0, 200));
    }
  Put(sheet, 2, 2, Rgb(255, 0, 128));
  Put(sheet, 3, 2, Rgb(0, 255, 64));
  Put(sheet, 2, 3, Rgb(128, 128, 255));
  Put(sheet, 3, 3, Rgb(1, 254, 0));
  return sheet;
}

// The expected mixes fit (look·m + page·(255 − m)) / 256 truncated, m being the state's mask byte:
// at (10, 11) in state 0, m = 128 gives (200·128 + 100·127) / 256 = 149 red and 12700 / 256 = 49
// green, while m = 0 and m = 255 leave the page and the look exactly.
TEST_F(BitmapButton, ShapedMixesEachLookThroughItsMaskInWholeNumbers) {
  const struct {
    int32_t state;
    ColorRef want[4];  // (10, 10), (11, 10), (10, 11), (11, 11)
  } cases[] = {
      {0, {kRed, kPage, Rgb(149, 49, 74), Rgb(100, 99, 99)}},
      {1, {kPage, Rgb(0, 200, 0), Rgb(49, 149, 49), Rgb(0, 198, 0)}},
      {2, {Rgb(49, 49, 149), Rgb(74, 74, 124), Rgb(0, 0, 200), kPage}},
  };
  PageObject o = button(Sheet());
  o.option1 = 1;  // the shaped style wins over the framed one
  o.option2 = 1;
  for (const auto& c : cases) {
    draw(o, c.state);
    EXPECT_EQ(At(surface, 10, 10), c.want[0]) << c.state;
    EXPECT_EQ(At(surface, 11, 10), c.want[1]) << c.state;
    EXPECT_EQ(At(surface, 10, 11), c.want[2]) << c.state;
    EXPECT_EQ(At(surface, 11, 11), c.want[3]) << c.state;
    EXPECT_EQ(At(surface, 12, 10), kPage) << "only one quarter is drawn";
  }
}

TEST_F(BitmapButton, AShapedSheetOfOnePixelAcrossDrawsNothing) {
  // With one side only 1 pixel long a quarter would be 0 pixels across, and the button's corner
  // stays page grey.
  for (auto [w, h] : {std::pair{1, 4}, std::pair{4, 1}}) {
    PageObject o = button(Solid(w, h, kRed));
    o.option2 = 1;
    draw(o, 0);
    EXPECT_EQ(At(surface, 10, 10), kPage) << w << "x" << h;
  }
}

TEST_F(BitmapButton, PictureStyleDrawsEachStatesPictureAtItsOffsetWithItsKey) {
  const ColorRef colours[3] = {kRed, Rgb(0, 200, 0), Rgb(0, 0, 200)};
  const ColorRef keys[3] = {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3)};
  const Point at[3] = {{10, 10}, {13, 11}, {15, 12}};
  auto picture = [&](int i) {
    PixelBuffer p = Solid(2, 1, colours[i]);
    Put(p, 1, 0, keys[i]);
    return BlockOf(std::move(p));
  };
  // The 1 × 1 placeholder only sizes the rect to (10, 10, 11, 11); the pictures set after it still
  // draw at their offsets outside that rect.
  PageObject o = button(Solid(1, 1, 0));
  o.picture1 = picture(0);
  o.picture2 = picture(1);
  o.picture3 = picture(2);
  // Offsets pair up as x, y: over at (10 + 3, 10 + 1) = (13, 11), pressed at (10 + 5, 10 + 2) =
  // (15, 12), normal at the top-left.
  o.pictureExtra1 = 3, o.pictureExtra2 = 1, o.pictureExtra3 = 5, o.pictureExtra4 = 2;
  o.style1 = o.style2 = o.style3 = 1;
  // With style1 to style3 set, colourA to colourC key out each picture's second pixel, which the
  // loop checks stays page grey.
  o.colourA = keys[0], o.colourB = keys[1], o.colourC = keys[2];
  for (int state = 0; state < 3; ++state) {
    draw(o, state);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(At(surface, at[i].x, at[i].y), i == state ? colours[i] : kPage) << state << " " << i;
      EXPECT_EQ(At(surface, at[i].x + 1, at[i].y), kPage) << "key of picture " << i;
    }
  }
}

TEST_F(BitmapButton, FramedMovesThePictureWhenPressedAndShowsFocus) {
  // The 6 × 4 picture sits 2 pixels in, at (12, 12) to (17, 15), and the button spans (10, 10) to
  // (19, 17), 6 + 4 by 4 + 4; pressing moves the picture one pixel right and down.
  PageObject o = button(Solid(6, 4, kRed));
  o.option1 = 1;
  const struct {
    int32_t state;
    Point first, last;  // the picture's corners
    bool focus;
  } cases[] = {{0, {12, 12}, {17, 15}, false}, {1, {12, 12}, {17, 15}, true}, {2, {13, 13}, {18, 16}, true}};
  for (const auto& c : cases) {
    draw(o, c.state);
    // (Corners the focus rectangle does not cross.)
    EXPECT_EQ(At(surface, c.first.x, c.last.y), kRed) << c.state;
    EXPECT_EQ(At(surface, c.last.x, c.first.y), kRed) << c.state;
    EXPECT_NE(At(surface, c.first.x - 1, c.first.y - 1), kRed) << c.state;
    EXPECT_NE(At(surface, c.last.x + 1, c.last.y + 1), kRed) << c.state;
    // The button is the picture plus the edges, and nothing of it lies beyond.
    EXPECT_NE(At(surface, 19, 17), kPage) << c.state;
    EXPECT_EQ(At(surface, 20, 18), kPage) << c.state;
    // The dotted focus rectangle runs 3 pixels inside the button, over the picture.
    int changed = 0;
    for (int32_t x = 13; x < 17; ++x) changed += At(surface, x, 13) != kRed;
    EXPECT_EQ(changed > 0, c.focus) << c.state;
  }
}

}  // namespace
}  // namespace ksx
