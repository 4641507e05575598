#include "services/printing/print_layout.h"

#include <gtest/gtest.h>

namespace ksx {
namespace {

// Every character 10 pixels wide, lines 20 high: tab stops every 80.
const TextMeasure kFixed{[](uint8_t) { return 10; }, 10, 20};

std::vector<std::string> Texts(const std::vector<std::vector<TextRun>>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string text;
    for (const TextRun& r : line) text += (text.empty() ? "" : "|") + std::to_string(r.x) + ":" + r.text;
    out.push_back(text);
  }
  return out;
}

TEST(PrintLayout, PagePicturesTakeTheirShareOfThePaperWidthAtTheTopCentred) {
  const PaperPixels paper{2400, 3400};
  const struct {
    int32_t scale;
    int32_t windowWidth, windowHeight;
    Rect placed;
  } cases[] = {
      {100, 800, 600, {0, 0, 2400, 1800}},
      {50, 800, 600, {600, 0, 1800, 900}},
      {25, 640, 480, {900, 0, 1500, 450}},
      // A tall, narrow object keeps the window's proportions: it is stretched.
      {100, 100, 400, {0, 0, 2400, 9600}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlacePagePicture(c.scale, paper, c.windowWidth, c.windowHeight), c.placed) << c.scale;
  }
  EXPECT_FALSE(PlacePagePicture(100, {0, 3400}, 800, 600));
  EXPECT_FALSE(PlacePagePicture(100, paper, 0, 600));
}

TEST(PrintLayout, ParagraphsBreakAfterTheLastSpaceThatFitsAndCutLongWords) {
  const struct {
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"hello world", 200, {"0:hello world"}},
      {"hello world", 60, {"0:hello ", "0:world"}},
      {"hello   big world", 90, {"0:hello   ", "0:big world"}},
      {"abcdefghij", 35, {"0:abc", "0:def", "0:ghi", "0:j"}},
      {"abc", 5, {"0:a", "0:b", "0:c"}},  // at least one character a line
      {"a\tb", 200, {"0:a|80:b"}},
      {"ab\t\tc", 200, {"0:ab|160:c"}},
      {"", 100, {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Texts(BreakParagraph(c.text, c.width, kFixed)), c.lines) << c.text << " in " << c.width;
  }
}

TEST(PrintLayout, TextFillsPagesBetweenTheMarginsWithNumbersBelow) {
  // 1000 × 440: margins 37 left, 25 right, 11 top and bottom; 20 lines fit a page.
  const PaperPixels paper{1000, 440};
  std::vector<TextPage> three = LayoutText("one\r\ntwo\r\nthree\r\n", paper, kFixed);
  ASSERT_EQ(three.size(), 1u);
  ASSERT_EQ(three[0].lines.size(), 3u);
  EXPECT_EQ(three[0].lines[0].y, 11);
  EXPECT_EQ(three[0].lines[2].y, 51);
  EXPECT_EQ(three[0].lines[1].runs[0].x, 37);
  EXPECT_EQ(three[0].lines[1].runs[0].text, "two");
  EXPECT_EQ(three[0].number, 1);
  EXPECT_EQ(three[0].numberAt, (Point{500, 431}));

  std::string text;
  for (int i = 0; i < 45; ++i) text += "line\r";
  std::vector<TextPage> pages = LayoutText(text, paper, kFixed);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].lines.size(), 20u);
  EXPECT_EQ(pages[2].lines.size(), 5u);
  EXPECT_EQ(pages[2].number, 3);
  EXPECT_EQ(pages[1].lines[0].y, 11);

  // Empty paragraphs take a line each; a line taller than the page still gets one.
  EXPECT_EQ(LayoutText("a\r\r\rb", paper, kFixed)[0].lines.size(), 4u);
  const TextMeasure huge{[](uint8_t) { return 10; }, 10, 1000};
  EXPECT_EQ(LayoutText("a\rb\rc", paper, huge).size(), 3u);
}

}  // namespace
}  // namespace ksx
