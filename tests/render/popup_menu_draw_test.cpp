/*
 * Draws a three-row popup menu once per MenuScene onto a 130 × 80 surface of kPage. The tests
 * check the raised frame, how enabled, greyed and highlighted rows are coloured, and where labels
 * and access-key underlines go. Colours tallies the pixels of a rectangle by colour.
 */
#include "render/popup_menu_draw.h"

#include <gtest/gtest.h>

#include <map>

#include "document/page_object.h"
#include "render/canvas_test_support.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {
namespace {

using testing::At;
using testing::Blank;

constexpr ColorRef kPage = Rgb(10, 200, 10);
// Right and bottom are exclusive, so (110, 67) keeps the page colour.
constexpr Rect kFrame{10, 10, 110, 67};

// How many pixels of each colour `r` holds.
std::map<ColorRef, int> Colours(const Surface32& s, const Rect& r) {
  std::map<ColorRef, int> count;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) ++count[At(s, x, y)];
  return count;
}

struct MenuScene {
  Surface32 surface = Blank(130, 80, kPage);
  FontCache fonts;
  // fonts is declared before font, so the cache exists when the reference into it is taken.
  const Font& font = fonts.get(MenuFont());
  // Rows are 17 pixels high and inset 3 from the frame. By the tests, the first flag marks a row
  // enabled and the second highlighted, and & marks the access key.
  MenuRow rows[3] = {{{13, 13, 107, 30}, "&Paste", true, false},
                     {{13, 30, 107, 47}, "&Copy", false, false},
                     {{13, 47, 107, 64}, "Cu&t", true, true}};

  MenuScene() {
    Canvas canvas(surface);
    DrawPopupMenu(canvas, font, kFrame, rows);
  }
};

// The bevel is two pixels: light then highlight on the top-left, dark shadow then shadow on the
// bottom-right, and face inside.
TEST(PopupMenuDrawTest, RaisedFrameAroundTheFace) {
  const MenuScene scene;
  const Surface32& s = scene.surface;
  struct Case {
    Point at;
    ColorRef colour;
  } cases[] = {
      {{10, 10}, kButtonLight},       {{11, 11}, kButtonHighlight},  {{108, 11}, kButtonShadow},
      {{109, 10}, kButtonDarkShadow}, {{10, 66}, kButtonDarkShadow}, {{11, 65}, kButtonShadow},
      {{12, 12}, kButtonFace},        {{9, 9}, kPage},               {{110, 67}, kPage},
  };
  for (const Case& c : cases) EXPECT_EQ(At(s, c.at.x, c.at.y), c.colour) << c.at.x << "," << c.at.y;
}

TEST(PopupMenuDrawTest, EnabledGreyedAndHighlightedRowsLookApart) {
  const MenuScene scene;
  const Surface32& s = scene.surface;
  auto normal = Colours(s, scene.rows[0].rect);
  auto greyed = Colours(s, scene.rows[1].rect);
  auto highlighted = Colours(s, scene.rows[2].rect);

  EXPECT_GT(normal[kMenuText], 10);
  EXPECT_EQ(normal.size(), 2u) << "face and black text only";

  EXPECT_GT(greyed[kButtonShadow], 10);
  EXPECT_GT(greyed[kButtonHighlight], 10) << "the embossed white copy";
  EXPECT_EQ(greyed.count(kMenuText), 0u);

  EXPECT_EQ(At(s, 13, 47), kMenuHighlight) << "the whole row is filled";
  EXPECT_EQ(At(s, 106, 63), kMenuHighlight);
  EXPECT_GT(highlighted[kMenuHighlightText], 10);
  EXPECT_EQ(highlighted.count(kButtonFace), 0u);
}

TEST(PopupMenuDrawTest, LabelsStartAfterTheCheckColumnAndUnderlineTheirAccessKey) {
  const MenuScene scene;
  const Surface32& s = scene.surface;
  // Nothing of the text left of the check column.
  EXPECT_EQ(Colours(s, {13, 13, 13 + kMenuTextLeft, 30}).size(), 1u);
  // The & adds no width: the label measures the same as the text without it.
  EXPECT_EQ(MenuLabelWidth(scene.font, "&Paste"), TextExtent(scene.font, "Paste").width);
  // The underline of "P": a solid run of text colour as wide as the letter.
  const int32_t letter = scene.font.advance('P');
  // The text is centred in the 17-pixel row, and the underline sits at the font's underline offset
  // below the text's top.
  const int32_t textTop = 13 + (17 - scene.font.height()) / 2;
  const int32_t y = textTop + scene.font.underlineTop();
  for (int32_t x = 13 + kMenuTextLeft; x < 13 + kMenuTextLeft + letter; ++x)
    EXPECT_EQ(At(s, x, y), kMenuText) << x;
}

}  // namespace
}  // namespace ksx
