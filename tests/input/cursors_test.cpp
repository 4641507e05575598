/*
 * Checks BuiltInCursor, which turns each listed resource id into a distinct 32 by 32
 * black-and-white outlined picture and returns nothing for ids outside the list. Also checks
 * CursorTable, which maps cursor numbers either to those built-ins or to project cursor slots. The
 * slots stay empty until setProjectCursor fills them and are empty again once it is given
 * std::nullopt.
 */
#include "input/cursors.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ksx {
namespace {

// The ids have gaps, for example 18005, 18006, 18009 to 18014, 18016 to 18019 and 18025; some of
// them are checked below to give nothing.
constexpr int32_t kBuiltInIds[] = {18004, 18007, 18008, 18015, 18020, 18021, 18022, 18023, 18024,
                                   18026, 18027, 18028, 18029, 18030, 18031, 18032, 18033, 18034, 18035};

TEST(BuiltInCursor, EveryIdHasItsOwnOutlinedPictureAndAHotSpotOnIt) {
  std::set<std::vector<uint32_t>> seen;
  for (int32_t id : kBuiltInIds) {
    const auto c = BuiltInCursor(id);
    ASSERT_TRUE(c) << id;
    const Surface32& p = c->picture;
    ASSERT_EQ(p.width, 32) << id;
    ASSERT_EQ(p.height, 32) << id;
    ASSERT_EQ(p.pixels.size(), 32u * 32u) << id;
    int white = 0, black = 0;
    for (uint32_t px : p.pixels) {
      // Each pixel is clear, opaque black or opaque white; no other value is allowed.
      ASSERT_TRUE(px == 0 || px == 0xFF000000u || px == 0xFFFFFFFFu) << id;
      white += px == 0xFFFFFFFFu;
      black += px == 0xFF000000u;
    }
    EXPECT_GT(white, 0) << id;
    // The outline needs more black pixels than a quarter of the white ones.
    EXPECT_GT(black, white / 4) << id;  // the outline
    ASSERT_TRUE(c->hotSpot.x >= 0 && c->hotSpot.y >= 0 && c->hotSpot.x < 32 && c->hotSpot.y < 32) << id;
    // The alpha byte at the hot spot must not be zero.
    EXPECT_NE(p.pixels[size_t(c->hotSpot.y) * 32 + size_t(c->hotSpot.x)] >> 24, 0u) << id << " points from a clear pixel";
    // The set refuses a picture it already holds, so two ids drawing the same cursor fail here.
    EXPECT_TRUE(seen.insert(p.pixels).second) << id << " looks like another cursor";
  }
  for (int32_t id : {0, 18003, 18006, 18009, 18019, 18025, 18036}) EXPECT_FALSE(BuiltInCursor(id)) << id;
}

TEST(CursorTable, NumbersMapToBuiltInsAndProjectFiles) {
  // Numbers 1 to 11 and 17 map to built-in ids. 12 to 16 map to 0, being the numbers the project
  // cursors occupy. 0, 18 and -1 lie outside the table.
  const std::pair<int32_t, int32_t> ids[] = {{1, 18007},  {2, 18026}, {11, 18035}, {12, 0}, {16, 0},
                                             {17, 18008}, {0, 0},     {18, 0},      {-1, 0}};
  for (const auto& [number, id] : ids) EXPECT_EQ(BuiltInCursorId(number), id) << number;
  // Project cursors are loaded from files named by their slot number.
  EXPECT_EQ(ProjectCursorFileName(1), "CURSOR_1.CUR");
  EXPECT_EQ(ProjectCursorFileName(5), "CURSOR_5.CUR");

  CursorTable table;
  for (int32_t number = 1; number <= kCursorCount; ++number) {
    const bool project = number >= kFirstProjectCursor && number < kFirstProjectCursor + kProjectCursorCount;
    // An entry is empty exactly where a project cursor goes.
    ASSERT_EQ(table.entry(number) == nullptr, project) << number;
    if (!project) {
      EXPECT_EQ(table.entry(number)->picture.pixels, BuiltInCursor(BuiltInCursorId(number))->picture.pixels);
    }
  }
  EXPECT_EQ(table.entry(0), nullptr);
  EXPECT_EQ(table.entry(18), nullptr);
  EXPECT_EQ(table.dragCursor().picture.pixels, BuiltInCursor(kDragCursorId)->picture.pixels);

  CursorImage own;
  own.picture = {2, 1, {0xFF112233u, 0u}};
  own.hotSpot = {1, 0};
  // Project slot 3 appears as cursor number 14.
  table.setProjectCursor(3, own);
  ASSERT_NE(table.entry(14), nullptr);
  EXPECT_EQ(table.entry(14)->picture.pixels, own.picture.pixels);
  EXPECT_EQ(table.entry(14)->hotSpot, (Point{1, 0}));
  table.setProjectCursor(3, std::nullopt);
  EXPECT_EQ(table.entry(14), nullptr);
  // Slots 6 and 0 are outside the project range. The checks on 17 and 11 show that neither call
  // wrote over a built-in entry.
  table.setProjectCursor(6, own);  // no such project cursor
  table.setProjectCursor(0, own);
  EXPECT_EQ(table.entry(17)->picture.pixels, BuiltInCursor(18008)->picture.pixels);
  EXPECT_EQ(table.entry(11)->picture.pixels, BuiltInCursor(18035)->picture.pixels);
}

}  // namespace
}  // namespace ksx
