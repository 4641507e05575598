/*
 * Runs the edit-box draw function on a small scene and checks both its pixels and the EditState it
 * leaves on the object. EditScene builds a page-coloured surface with a canvas, font cache and
 * draw context over it, plus an edit box set to fixed width, background fill and no border. Each
 * draw() first blanks the surface, so two pictures taken around a change to the box or its state
 * differ only in what the box painted. Difference and AllDiffer compare such pictures, and widths
 * come from the scene's own font cache so expected positions follow its font.
 */
#include "render/edit_box_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/canvas_test_support.h"
#include "render/fonts/font_cache.h"
#include "render/object_draw_table.h"
#include "render/text_out.h"

namespace ksx {
namespace {

using testing::At;
using testing::Blank;

// The colours are distinct, so a single pixel read shows which layer painted it: page, text ink,
// box fill or border edge.
constexpr ColorRef kPage = Rgb(10, 200, 10);
constexpr ColorRef kInk = Rgb(200, 0, 0);
constexpr ColorRef kFill = Rgb(255, 255, 200);
constexpr ColorRef kEdge = Rgb(0, 0, 255);

struct EditScene {
  Surface32 surface;
  Canvas canvas;
  FontCache fonts;
  // Members are built in declaration order, so surface, canvas and fonts must stay above context,
  // which is built from canvas and fonts.
  DrawContext context{canvas, fonts};
  PageObject box;

  // The default rect is 100 by 20 at (10,10), but the first draw replaces its bottom with a height
  // taken from the caption; `width` sets the surface width, which the state reports as
  // clientWidth.
  explicit EditScene(std::string caption, Rect rect = {10, 10, 110, 30}, int32_t width = 200)
      : surface(Blank(width, 60, kPage)), canvas(surface) {
    box.kind = ObjectKind::EditBox;
    box.caption = std::move(caption);
    box.rect = rect;
    box.style1 = 1;  // fixed width
    box.style2 = 1;  // background
    box.colourA = kInk;
    box.colourB = kFill;
    box.colourC = kEdge;
    box.param1 = 3;  // no border
  }
  // Looks the record up in the same cache the draw context holds, so test widths are measured with
  // the font the box is drawn in.
  const Font& font() { return fonts.get(box.font); }
  int32_t width(std::string_view s) { return TextExtent(font(), s).width; }
  // Blanking first keeps a caret or selection from the previous draw out of the next comparison;
  // the returned state is the one the draw attached to the object.
  EditState& draw() {
    surface = Blank(surface.width, surface.height, kPage);
    DrawFunctionOf(ObjectKind::EditBox)(context, box);
    return *box.run.edit;
  }
  // The pixels that differ between two pictures, as their bounding box.
  static Rect Difference(const Surface32& a, const Surface32& b) {
    // Grows a default Rect by one pixel cell for each mismatch, so an empty result means the
    // pictures match; both surfaces must have the same size.
    Rect r;
    for (int32_t y = 0; y < a.height; ++y)
      for (int32_t x = 0; x < a.width; ++x)
        if (At(a, x, y) != At(b, x, y)) r = r.unite({x, y, x + 1, y + 1});
    return r;
  }
  // Whether every pixel in `r` differs between the two.
  static bool AllDiffer(const Surface32& a, const Surface32& b, const Rect& r) {
    // Complements Difference: a bounding box alone would also match a picture that changed only
    // along its outline.
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x)
        if (At(a, x, y) == At(b, x, y)) return false;
    return true;
  }
};

TEST(EditBoxDraw, FirstPaintSizesTheBoxFromTheCaption) {
  EditScene scene("Hello");
  const EditState& e = scene.draw();
  // The box is the text height plus 2 tall, so with top 10 the expected rect is {10, 10, 110, 10 +
  // height}, the fixed right edge unchanged.
  const int32_t height = TextExtent(scene.font(), "Hello").height + 2;
  EXPECT_EQ(e.text, "Hello");
  EXPECT_EQ(scene.box.rect, (Rect{10, 10, 110, 10 + height}));
  EXPECT_EQ(e.box, scene.box.rect);
  EXPECT_EQ(e.clientWidth, 200);
  EXPECT_FALSE(e.focused);

  // Ink only in the text colour inside the box shrunk by 2, starting 2 right of its edge.
  Rect ink;
  // Bounding box of every pixel in the ink colour, taken over the whole 200 by 60 surface.
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 200; ++x)
      if (At(scene.surface, x, y) == kInk) ink = ink.unite({x, y, x + 1, y + 1});
  ASSERT_FALSE(ink.isEmpty());
  // The text starts 2 right of the box's left edge 10, at 12.
  EXPECT_GE(ink.left, 12);
  EXPECT_LE(ink.right, 12 + scene.width("Hello"));
  EXPECT_GE(ink.top, 12);
  EXPECT_LE(ink.bottom, 10 + height - 2);
  // Style 3 draws no border, so the row just inside the top shows the fill, while the row at the
  // box's bottom, which is exclusive, stays page.
  EXPECT_EQ(At(scene.surface, 100, 11), kFill);
  EXPECT_EQ(At(scene.surface, 100, 10 + height), kPage);

  EditScene empty("");
  empty.draw();
  // An empty caption is measured as a single space, so the box still gets a text row's height.
  EXPECT_EQ(empty.box.rect.bottom, 10 + TextExtent(empty.font(), " ").height + 2) << "an empty box is a space high";

  EditScene widening("Hello");
  // With style1 cleared the box widens to fit the caption, plus 2 pixels on each side.
  widening.box.style1 = 0;
  widening.draw();
  EXPECT_EQ(widening.box.rect.right, 10 + widening.width("Hello") + 4);

  EditScene bare("Hello");
  bare.box.style2 = 0;
  bare.draw();
  EXPECT_EQ(At(bare.surface, 100, 11), kPage) << "no background flag, no fill";
}

// Each case reads the left edge's two outer columns and the column at rect.right; for type 3 that
// right column is page, so the border types 1 and 2 reach one column past the exclusive right
// edge.
TEST(EditBoxDraw, Borders) {
  const ColorRef white = Rgb(255, 255, 255), light = Rgb(224, 224, 224);
  const ColorRef dark = Rgb(64, 64, 64), shadow = Rgb(128, 128, 128);
  struct Case {
    int32_t type;
    ColorRef outerLeft, innerLeft, outerRight;
  } cases[] = {
      {1, white, light, dark},
      {2, shadow, dark, white},
      {3, kFill, kFill, kPage},
  };
  for (const Case& c : cases) {
    EditScene scene("");
    scene.box.param1 = c.type;
    scene.draw();
    // The middle row keeps the reads away from the corners.
    const int32_t mid = (scene.box.rect.top + scene.box.rect.bottom) / 2;
    EXPECT_EQ(At(scene.surface, 10, mid), c.outerLeft) << c.type;
    EXPECT_EQ(At(scene.surface, 11, mid), c.innerLeft) << c.type;
    EXPECT_EQ(At(scene.surface, 110, mid), c.outerRight) << c.type;
  }

  // The line border: from the bottom-left corner up, right and down.
  EditScene line("");
  // param1 0 draws a single line in colourC; the points sampled are both left corners, the top
  // middle and the right side, and the bottom row is checked to have none.
  line.box.param1 = 0;
  line.draw();
  const Rect r = line.box.rect;
  for (Point p : {Point{r.left, r.top}, Point{r.left, r.bottom}, Point{60, r.top}, Point{r.right, r.top},
                  Point{r.right, r.bottom - 1}})
    EXPECT_EQ(At(line.surface, p.x, p.y), kEdge) << p.x << "," << p.y;
  EXPECT_EQ(At(line.surface, 60, r.bottom - 1), kFill) << "no line along the bottom";
  EXPECT_EQ(At(line.surface, r.right, r.bottom), kPage);
}

TEST(EditBoxDraw, CaretAndSelectionInvertTheirColumns) {
  EditScene scene("abcdef");
  // White fill and black ink make the inversion easy to predict: each inverted pixel is its plain
  // colour XOR 0xFFFFFF.
  scene.box.colourB = Rgb(255, 255, 255);
  scene.box.colourA = 0;
  EditState& e = scene.draw();
  const Surface32 plain = scene.surface;
  const Rect box = scene.box.rect;
  // x(i) is where character i starts, 12 + the width of the first i characters; x(2) is the left
  // edge of "c".
  auto x = [&](int i) { return 12 + scene.width(std::string_view("abcdef").substr(0, size_t(i))); };
  struct Case {
    int32_t caret, anchor;
    Rect inverted;
  } cases[] = {
      {2, 2, {x(2), box.top + 2, x(2) + 1, box.bottom - 2}},  // a one-pixel caret
      {0, 0, {x(0), box.top + 2, x(0) + 1, box.bottom - 2}},
      {1, 4, {x(1), box.top + 2, x(4) + 1, box.bottom - 2}},
      {5, 3, {x(3), box.top + 2, x(5) + 1, box.bottom - 2}},
  };
  // A caret equal to its anchor inverts one column at x(caret); otherwise the inverted band runs
  // from the lower position's x to one past the higher's, whichever of the two comes first, so
  // {5,3} covers x(3) to x(5) + 1.
  for (const Case& c : cases) {
    e.focused = true;
    e.caret = c.caret;
    e.anchor = c.anchor;
    scene.draw();
    EXPECT_EQ(EditScene::Difference(plain, scene.surface), c.inverted) << c.caret << "-" << c.anchor;
    EXPECT_TRUE(EditScene::AllDiffer(plain, scene.surface, c.inverted)) << c.caret << "-" << c.anchor;
    EXPECT_EQ(At(scene.surface, c.inverted.left, box.top + 3), At(plain, c.inverted.left, box.top + 3) ^ 0xFFFFFF);
  }
  // Clearing the focus must remove the caret, even though caret and anchor are still set.
  e.focused = false;
  scene.draw();
  EXPECT_TRUE(EditScene::Difference(plain, scene.surface).isEmpty()) << "no caret without the focus";
}

TEST(EditBoxDraw, PasswordShowsOneStarPerCharacter) {
  EditScene secret("abc");
  // settingsV.v3 set hides the text: the state keeps the real "abc", but the pixels match a box
  // captioned "***".
  secret.box.settingsV.v3 = 1;
  EXPECT_EQ(secret.draw().text, "abc");
  EditScene stars("***");
  stars.draw();
  EXPECT_EQ(secret.surface.pixels, stars.surface.pixels);
  EditScene plain("abc");
  plain.draw();
  EXPECT_NE(secret.surface.pixels, plain.surface.pixels);
}

TEST(EditBoxDraw, TheTextWindowFollowsTheCaret) {
  const std::string text = "0123456789ABCDEFGHIJ";
  EditScene scene(text, {10, 10, 70, 30});
  scene.box.style3 = 1;  // scrolling
  EditState& e = scene.draw();
  // The 60-pixel-wide box less 2 pixels of padding on each side leaves 56 pixels for text.
  const int64_t room = 60 - 4;
  auto width = [&](int32_t from, int32_t to) { return scene.width(std::string_view(text).substr(size_t(from), size_t(to - from))); };
  // The first visible character is the first one that lets the text up to `to` fit.
  auto fitsFrom = [&](int32_t to) {
    // Skips leading characters until the text from `first` to `to` fits the room; it is the
    // smallest such start.
    int32_t first = 0;
    while (width(first, to) > room) ++first;
    return first;
  };
  // Without an overflowing text none of the scroll cases below would move the window.
  ASSERT_GT(width(0, 20), room);
  const Surface32 unfocused = scene.surface;

  e.focused = true;
  e.caret = e.anchor = 20;
  e.scroll = EditScroll::Typed;
  scene.draw();
  EXPECT_EQ(e.firstVisible, fitsFrom(20));
  EXPECT_GT(e.firstVisible, 0);
  // The picture also differs where the text shifted, so this box bounds the scrolled text and the
  // caret together.
  const Rect caret = EditScene::Difference(unfocused, scene.surface);
  EXPECT_GE(caret.left, 10);
  EXPECT_LE(caret.right, 70) << "the caret stays inside the box";

  e.caret = e.anchor = 19;
  e.scroll = EditScroll::Left;
  scene.draw();
  // With the window at fitsFrom(20), position 19 is already visible, so moving left to it leaves
  // firstVisible as it was.
  EXPECT_EQ(e.firstVisible, fitsFrom(20)) << "a caret still in view moves nothing";
  e.caret = e.anchor = 0;
  e.scroll = EditScroll::Home;
  scene.draw();
  EXPECT_EQ(e.firstVisible, 0);
  e.caret = e.anchor = 20;
  e.scroll = EditScroll::End;
  scene.draw();
  EXPECT_EQ(e.firstVisible, fitsFrom(20));

  // Deleting from the end pulls the text back so it fills the box.
  e.text.resize(12);
  e.caret = e.anchor = 12;
  e.scroll = EditScroll::Deleted;
  scene.draw();
  // Cutting the text to 12 characters makes the window start at fitsFrom(12), earlier than before,
  // so no space is left empty at the right.
  EXPECT_EQ(e.firstVisible, fitsFrom(12));
}

TEST(EditBoxDraw, WithoutScrollingTheTextIsCutAtTheWindowEdge) {
  EditScene scene("WWWWWWWWWW", {150, 10, 190, 30});
  EditState& e = scene.draw();
  // 200 − 10 − 150 − 4 is 36 pixels, which is also the 40-pixel box less its 4 of padding.
  const int64_t room = 200 - 10 - 150 - 4;
  // The state's text itself is cut to the longest run of W's that fits, and the caret lands at its
  // end.
  EXPECT_LE(scene.width(e.text), room);
  EXPECT_GT(scene.width(e.text + "W"), room);
  EXPECT_EQ(e.caret, e.length());
  EXPECT_LT(e.length(), 10);
}

TEST(EditBoxDraw, MousePlacesTheCaretByCharacter) {
  EditScene scene("abcdef", {20, 10, 200, 30});
  EditState& e = scene.draw();
  const Font& font = scene.font();
  // The box starts at 20, so text starts at 22 and x(i) is where character i begins.
  auto x = [&](int i) { return 22 + scene.width(std::string_view("abcdef").substr(0, size_t(i))); };
  const int32_t c = font.advance('c');
  // A width of at least 4 keeps the left-half and right-half probes of "c" apart; at 4 they are
  // x(2) + 1 and x(2) + 2.
  ASSERT_GE(c, 4);
  struct Case {
    int32_t x;
    int32_t nearest, reached;
  } cases[] = {
      {x(2), 2, 2},                  // on a boundary
      {x(2) + (c - 1) / 2, 2, 3},    // the left half of "c"
      {x(2) + (c + 1) / 2, 3, 3},    // its right half
      {x(6) + 30, 6, 6},             // past the end
      {5, 0, 0},                     // before the text
  };
  // Nearest rounds to the closer character boundary, while reached counts a character once x has
  // entered it; both clamp to 0 before the text and to the length past it.
  for (const Case& k : cases) {
    EXPECT_EQ(EditNearestPosition(font, e, 20, k.x), k.nearest) << k.x;
    EXPECT_EQ(EditReachedPosition(font, e, 20, k.x), k.reached) << k.x;
  }
  // With firstVisible 2, x 22 is the start of "c", position 2, and one "cd" width further is
  // position 4.
  e.firstVisible = 2;  // measured from the first visible character
  EXPECT_EQ(EditNearestPosition(font, e, 20, 22), 2);
  EXPECT_EQ(EditReachedPosition(font, e, 20, 22 + scene.width("cd")), 4);
}

}  // namespace
}  // namespace ksx
