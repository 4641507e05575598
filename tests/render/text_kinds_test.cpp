/*
 * Tests how text objects, text buttons and paragraphs are drawn, along with the helpers
 * CaptionLines, TextButtonFont and ParagraphWords. TextScene gives a 200x120 green page, an object
 * rectangle of 10,10 to 150,100, and red, blue and yellow for colourA to colourC. Its ink method
 * finds where a colour landed. Paragraph tests draw first, then read the layout from
 * object.run.paragraph. They drive scrolling with PressParagraph, RepeatParagraph,
 * ReleaseParagraph and DragParagraph, redrawing between presses.
 */
#include <gtest/gtest.h>

#include "render/canvas_test_support.h"
#include "render/fonts/font_cache.h"
#include "render/paragraph.h"
#include "render/text_button_draw.h"
#include "render/text_draw.h"
#include "render/text_out.h"

namespace ksx {
namespace {

using testing::At;
using testing::Blank;

constexpr ColorRef kPage = Rgb(10, 200, 10);

struct TextScene {
  Surface32 surface = Blank(200, 120, kPage);
  Canvas canvas{surface};
  FontCache fonts;
  DrawContext context{canvas, fonts};
  PageObject object;

  TextScene(ObjectKind kind, std::string caption) {
    object.kind = kind;
    object.caption = std::move(caption);
    object.rect = {10, 10, 150, 100};
    object.colourA = Rgb(255, 0, 0);
    object.colourB = Rgb(0, 0, 255);
    object.colourC = Rgb(255, 255, 0);
  }
  // The bounding box of pixels of `colour`.
  Rect ink(ColorRef colour) const {
    // The box starts inverted so the first match sets it. If no pixel matches, left stays
    // INT32_MAX, which the test on mouse states checks. Right and bottom are exclusive.
    Rect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < surface.height; ++y)
      for (int32_t x = 0; x < surface.width; ++x)
        if (At(surface, x, y) == colour)
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    return box;
  }
};

TEST(TextKinds, CaptionLines) {
  using Lines = std::vector<std::string_view>;
  // CRLF and a literal backslash-n both split a line. A lone LF also splits but takes the
  // character before it with it. A trailing CRLF leaves an empty last line. Lines cut at a line
  // feed keep their escapes, and only the last piece splits on backslash-n.
  struct Case {
    std::string_view caption;
    Lines lines;
  } cases[] = {
      {"one", {"one"}},
      {"", {""}},
      {"a\r\nb", {"a", "b"}},
      {"a\\nb", {"a", "b"}},
      {"ab\nc", {"a", "c"}},  // the character before a line feed goes with it
      {"\nx", {"", "x"}},
      {"x\r\n", {"x", ""}},
      {"a\\nb\r\nc", {"a\\nb", "c"}},  // a line cut at a line feed keeps its escapes
      {"a\r\nb\\nc", {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionLines(c.caption), c.lines) << c.caption;
}

TEST(TextKinds, PlainTextSizesItselfToItsLines) {
  // The rectangle grows to the widest line, "There", and to two line heights. TextExtent of the
  // whole caption gives one line's height.
  TextScene scene(ObjectKind::Text, "Hi\r\nThere");
  DrawTextObject(scene.context, scene.object);
  const Font& font = scene.fonts.get(scene.object.font);
  const TextSize whole = TextExtent(font, scene.object.caption);
  EXPECT_EQ(scene.object.rect.right, 10 + TextExtent(font, "There").width);
  EXPECT_EQ(scene.object.rect.bottom, 10 + 2 * whole.height);
  const Rect ink = scene.ink(Rgb(255, 0, 0));
  EXPECT_GE(ink.left, 10);
  EXPECT_GT(ink.bottom, 10 + whole.height) << "the second line is below the first";

  TextScene fixed(ObjectKind::Text, "Hi");
  // param4 set to 1 keeps the size fixed, and param1 set to 2 aligns right within the band.
  fixed.object.param4 = 1;
  fixed.object.param1 = 2;
  DrawTextObject(fixed.context, fixed.object);
  EXPECT_EQ(fixed.object.rect.right, 150) << "fixed size keeps the width";
  EXPECT_LE(fixed.ink(Rgb(255, 0, 0)).right, 150);
  EXPECT_GT(fixed.ink(Rgb(255, 0, 0)).left, 120) << "right-aligned in the band";
}

TEST(TextKinds, EmptyCaptionKeepsItsRectangleAndColoursFollowTheMouse) {
  TextScene empty(ObjectKind::Text, "");
  DrawTextObject(empty.context, empty.object);
  // An empty caption leaves the rectangle as it was instead of shrinking it.
  EXPECT_EQ(empty.object.rect, (Rect{10, 10, 150, 100}));
  // Mouse states 0, 1 and 2 pick colourA, colourB and colourC for the text.
  for (auto [state, colour] : {std::pair{0, Rgb(255, 0, 0)}, {1, Rgb(0, 0, 255)}, {2, Rgb(255, 255, 0)}}) {
    TextScene scene(ObjectKind::Text, "Mouse");
    scene.object.run.mouseState = state;
    DrawTextObject(scene.context, scene.object);
    EXPECT_LT(scene.ink(colour).left, INT32_MAX) << state;
  }
}

TEST(TextKinds, SmoothTextMixesTheTextColourWithThePage) {
  TextScene scene(ObjectKind::Text, "Smooth");
  // option1 turns on smooth text.
  scene.object.option1 = 1;
  DrawTextObject(scene.context, scene.object);
  FontRecord doubled = scene.object.font;
  doubled.height *= 2;
  const TextSize big = TextExtent(scene.fonts.get(doubled), "Smooth");
  // Smooth text is measured at double height and halved, plus 2 pixels, for both width and height.
  EXPECT_EQ(scene.object.rect.right, 10 + big.width / 2 + 2);
  EXPECT_EQ(scene.object.rect.bottom, 10 + big.height / 2 + 2);
  int mixed = 0, full = 0;
  for (int32_t y = 10; y < scene.object.rect.bottom; ++y) {
    for (int32_t x = 10; x < scene.object.rect.right; ++x) {
      const ColorRef c = At(scene.surface, x, y);
      full += c == Rgb(255, 0, 0);
      // Any pixel that is neither the page nor pure text counts as a mixed edge.
      mixed += c != Rgb(255, 0, 0) && c != kPage;
    }
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(mixed, 0) << "edges are a quarter, half or three quarters text";
  EXPECT_EQ(At(scene.surface, 5, 5), kPage);
}

TEST(TextKinds, ThreeDButtonShowsFocusAndOutlineUnderTheMouseAndSinksWhenPressed) {
  Rect labels[3];
  // State 0 is idle, 1 is under the mouse, and 2 is pressed.
  for (int32_t state : {0, 1, 2}) {
    TextScene scene(ObjectKind::TextBTN, "Go");
    scene.object.rect = {10, 10, 90, 40};
    scene.object.colourA = Rgb(192, 192, 192);
    scene.object.colourB = Rgb(0, 0, 128);
    scene.object.run.mouseState = state;
    DrawTextButton(scene.context, scene.object);
    labels[state] = scene.ink(Rgb(0, 0, 128));
    // Black (0) at the corner means an outline, which only states 1 and 2 draw.
    EXPECT_EQ(At(scene.surface, 10, 10) == 0, state != 0) << "black outline on the rectangle, state " << state;
    EXPECT_EQ(At(scene.surface, 40, 25) == Rgb(192, 192, 192) || labels[state].left <= 40, true);
  }
  // The pressed label is the hovered one moved by 1,1, and the idle label matches the hovered one.
  EXPECT_EQ(labels[2].offset(-1, -1), labels[1]) << "pressed labels move one pixel right and down";
  EXPECT_EQ(labels[0], labels[1]);
}

TEST(TextKinds, FlatButtonAwayFromTheMouseShowsOnlyItsLabel) {
  TextScene scene(ObjectKind::TextBTN, "Flat");
  scene.object.rect = {10, 10, 90, 40};
  // param2 set to 1 makes the button flat.
  scene.object.param2 = 1;
  scene.object.colourB = Rgb(0, 0, 128);
  DrawTextButton(scene.context, scene.object);
  const Rect label = scene.ink(Rgb(0, 0, 128));
  EXPECT_GE(label.left, 21) << "10 pixels in from the inner edge";
  EXPECT_LT(label.left, 26);
  EXPECT_EQ(At(scene.surface, 12, 12), kPage) << "no background";

  scene.object.run.mouseState = 1;
  scene.object.colourC = Rgb(0, 0, 200);
  scene.object.colourD = Rgb(250, 250, 250);
  DrawTextButton(scene.context, scene.object);
  EXPECT_EQ(At(scene.surface, 12, 12), Rgb(0, 0, 200)) << "hover background";
  // The hover background starts one pixel inside the rectangle.
  EXPECT_EQ(At(scene.surface, 10, 10), kPage) << "inside the one-pixel margin";
}

TEST(TextKinds, ButtonFontIsTheObjectsOnlyWithTheCustomFlag) {
  PageObject button;
  button.font.faceName = "Courier New";
  // Without param1 the object's own face is ignored in favour of a fixed face at height 10.
  EXPECT_EQ(TextButtonFont(button).faceName, "MS Sans Serif");
  EXPECT_EQ(TextButtonFont(button).height, 10);
  button.param1 = 1;
  EXPECT_EQ(TextButtonFont(button).faceName, "Courier New");
}

TEST(Paragraph, WordsAfterNormalisation) {
  using Words = std::vector<std::string>;
  struct Case {
    std::string_view caption;
    Words words;
  } cases[] = {
      {"a  b", {"a ", "b"}},
      {"a\tb", {"a ", "b"}},
      {"a\r\nb", {"a ", "\nb"}},
      {"a \n   b", {"a ", "\nb"}},
      {"a\t  b", {"a ", "b"}},  // spaces after a converted tab are dropped
      {"a\r\n\r\nb", {"a ", "\n\nb"}},  // the second carriage return follows a line feed
      {"x", {"x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParagraphWords(c.caption), c.words) << c.caption;
}

TEST(Paragraph, TenLinesOfWhichFourFitScrollByPages) {
  TextScene scene(ObjectKind::Paragraph, "");
  for (int i = 0; i < 10; ++i) scene.object.caption += i ? "\r\nLine" : "Line";
  const int32_t lineHeight = TextExtent(scene.fonts.get(scene.object.font), "Wy").height;
  // The area is four and a half lines tall, so four lines show.
  scene.object.rect = {10, 10, 150, 10 + 4 * lineHeight + lineHeight / 2};
  DrawParagraph(scene.context, scene.object);
  const ParagraphLayout& layout = *scene.object.run.paragraph;
  EXPECT_EQ(layout.lineCount, 10);
  EXPECT_EQ(layout.visibleLines, 4);
  EXPECT_TRUE(layout.scrollBarShown);
  // x=145 is five pixels in from the right edge, on the scroll bar.
  EXPECT_EQ(At(scene.surface, 145, 10 + 2 * lineHeight), Rgb(224, 224, 224)) << "the bar's track";

  const Point belowThumb{145, scene.object.rect.bottom - 20};
  for (int32_t expected : {4, 6}) {
    EXPECT_EQ(PressParagraph(scene.object, belowThumb), ParagraphPress::Page);
    EXPECT_EQ(layout.firstLine, expected);
    ReleaseParagraph(scene.object);
    DrawParagraph(scene.context, scene.object);
  }
  // At the end the thumb covers the point, so the press grabs it and nothing scrolls.
  EXPECT_EQ(PressParagraph(scene.object, belowThumb), ParagraphPress::Thumb) << "the thumb reached the end";
  EXPECT_EQ(layout.firstLine, 6);
  ReleaseParagraph(scene.object);
  // y=11 hits the top arrow, which moves up one line. Holding it repeats, and after release the
  // repeat does nothing.
  EXPECT_EQ(PressParagraph(scene.object, {145, 11}), ParagraphPress::Arrow);
  EXPECT_EQ(layout.firstLine, 5);
  EXPECT_TRUE(RepeatParagraph(scene.object));
  EXPECT_EQ(layout.firstLine, 4);
  ReleaseParagraph(scene.object);
  EXPECT_FALSE(RepeatParagraph(scene.object));
}

TEST(Paragraph, OverlongWordsBreakBetweenCharactersAndTinyAreasStillEnd) {
  TextScene scene(ObjectKind::Paragraph, std::string(60, 'W') + " end");
  // The width leaves 60 pixels for text; the tiny case shows the other 15 are not available to it.
  scene.object.rect = {10, 10, 10 + 15 + 60, 110};
  DrawParagraph(scene.context, scene.object);
  const ParagraphLayout& layout = *scene.object.run.paragraph;
  const Font& font = scene.fonts.get(scene.object.font);
  ASSERT_GT(layout.lineCount, 3);
  // Every line, including the pieces of the long word, fits within the 60 pixels.
  for (const std::string& line : layout.lines) EXPECT_LE(TextExtent(font, line).width, 60) << line;

  TextScene tiny(ObjectKind::Paragraph, "abc def");
  tiny.object.rect = {10, 10, 10 + 15, 12};  // no width, shorter than a line
  DrawParagraph(tiny.context, tiny.object);
  // The first word does not fit, which closes the empty line first; then one
  // character a line.
  EXPECT_EQ(tiny.object.run.paragraph->lines,
            (std::vector<std::string>{"", "a", "b", "c", " ", "d", "e", "f"}));
  // With no track, dragging reports false.
  EXPECT_FALSE(DragParagraph(tiny.object, 50)) << "no track to drag in";
}

}  // namespace
}  // namespace ksx
