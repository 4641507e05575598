/*
 * Tests ChangeFont, which rewrites one part of a font record from a text value and reports whether
 * anything changed, and FollowFontChange, which updates an object after its font changes and
 * returns the area to repaint. The cases start from a default record, whose unchanged rows show
 * height 20, weight 400, no effects, character set 0 and face Arial.
 */
#include "render/font_change.h"

#include <gtest/gtest.h>

#include "render/fonts/font_cache.h"
#include "render/paragraph.h"

namespace ksx {
namespace {

TEST(FontChange, KeysRewriteTheirPartOfTheRecord) {
  struct Case {
    FontKey key;
    const char* value;
    bool changed;
    int32_t height, weight;
    uint8_t italic, underline, strikeOut, charSet;
    const char* face;
  } cases[] = {
      {FontKey::Size, "10", true, -13, 400, 0, 0, 0, 0, "Arial"},
      {FontKey::Size, "10.5", true, -13, 400, 0, 0, 0, 0, "Arial"},  // whole points first
      {FontKey::Size, "12", true, -16, 400, 0, 0, 0, 0, "Arial"},
      {FontKey::Size, "", false, 20, 400, 0, 0, 0, 0, "Arial"},  // empty: unchanged
      {FontKey::Style, "bolditalic", true, 20, 700, 1, 0, 0, 0, "Arial"},
      {FontKey::Style, "Heavy", false, 20, 400, 0, 0, 0, 0, "Arial"},
      {FontKey::Effect, "STRIKEUNDER", true, 20, 400, 0, 1, 1, 0, "Arial"},
      {FontKey::Effect, "NONE", false, 20, 400, 0, 0, 0, 0, "Arial"},
      {FontKey::Script, "2", true, 20, 400, 0, 0, 0, 2, "Arial"},
      {FontKey::Name, "Courier New", true, 20, 400, 0, 0, 0, 0, "Courier New"},
  };
  // The returned flag is checked along with every field, so a key is also seen to leave the other
  // fields alone.
  for (const Case& c : cases) {
    FontRecord font;
    EXPECT_EQ(ChangeFont(font, c.key, c.value), c.changed) << c.value;
    EXPECT_EQ(font.height, c.height) << c.value;
    EXPECT_EQ(font.weight, c.weight) << c.value;
    EXPECT_EQ(font.italic, c.italic) << c.value;
    EXPECT_EQ(font.underline, c.underline) << c.value;
    EXPECT_EQ(font.strikeOut, c.strikeOut) << c.value;
    EXPECT_EQ(font.charSet, c.charSet) << c.value;
    EXPECT_EQ(font.faceName, c.face) << c.value;
  }
}

TEST(FontChange, ObjectsFollowTheirNewFont) {
  FontCache fonts;
  PageObject button;
  button.kind = ObjectKind::TextBTN;
  FollowFontChange(button, fonts, 640);
  // A text button's param1 becomes 1 after a font change.
  EXPECT_EQ(button.param1, 1) << "the label uses the object's font from now on";

  PageObject paragraph;
  paragraph.kind = ObjectKind::Paragraph;
  paragraph.run.paragraph = std::make_unique<ParagraphLayout>();
  FollowFontChange(paragraph, fonts, 640);
  // The paragraph's cached layout is dropped, so it must be built again in the new font.
  EXPECT_EQ(paragraph.run.paragraph, nullptr);

  PageObject text;
  text.kind = ObjectKind::Text;
  text.caption = "Measure me";
  text.rect = {500, 300, 510, 310};  // far outside the scratch surface
  // This first call fits the rect to the caption in the default font; measuring is expected to
  // work even though the rect lies far outside the scratch surface.
  FollowFontChange(text, fonts, 640);
  const Rect small = text.rect;
  ASSERT_TRUE(ChangeFont(text.font, FontKey::Size, "30"));
  const Rect repaint = FollowFontChange(text, fonts, 640);
  EXPECT_GT(text.rect.right, small.right);
  EXPECT_GT(text.rect.bottom, small.bottom);
  // The repaint area is the union of the old and new rects, so pixels the larger text no longer
  // covers, as well as those it now covers, are redrawn.
  EXPECT_EQ(repaint, small.unite(text.rect));
}

}  // namespace
}  // namespace ksx
