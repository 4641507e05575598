/*
 * Tests a popup menu built from items that each carry an id, a label and an enabled flag. Each
 * test lays the menu out with a fixed text measure, then checks its placement, hit testing, the
 * state reached after pointer and key events, which events report a changed look, and how access
 * keys come from labels. Most tests run a table of cases, and each case builds a fresh menu so no
 * highlight or state carries over.
 */
#include "input/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input_event.h"

namespace ksx {
namespace {

// Ten pixels a shown character; a 13-pixel text gives 17-pixel rows.
PopupMenuMetrics Metrics() {
  // The label measure skips every '&', so "&Charlie" counts 7 characters and measures 70.
  return {13, [](std::string_view label) {
            int32_t shown = 0;
            for (char c : label) shown += c != '&';
            return shown * 10;
          }};
}

// Alpha and Charlie can be chosen, Bravo and Delta are greyed.
PopupMenu FourItems(Point at = {0, 0}, Rect client = {0, 0, 400, 300}) {
  // Each item is id, label, enabled; the ids 1 to 4 are what chosen() reports, while indexes 0 to
  // 3 are what highlighted() reports.
  PopupMenu menu({{1, "&Alpha", true}, {2, "&Bravo", false}, {3, "&Charlie", true}, {4, "&Delta", false}});
  menu.layOut(at, client, Metrics());
  return menu;
}

// The middle of item `i` of a menu laid out at (0, 0).
Point Row(int i) { return {30, 3 + 17 * i + 8}; }

// Trace of the second case: 350 + 112 = 462 passes the right edge 400, so the menu ends at the
// pointer and starts at 350 − 112 = 238. In the fifth case both 60 + 112 = 172 > 130 and 60 − 112
// < 0, so the menu is pushed to the client's left edge.
TEST(PopupMenuTest, OpensAtThePointerOrEndsThereWhenItWouldPassTheClientEdge) {
  // Widest label "Charlie": 70 + 3 + 18 + 18 + 3 = 112 wide; 4 rows: 4 × 17 + 6 = 74 high.
  struct Case {
    Point pointer;
    Rect client;
    Rect expected;
  } cases[] = {
      {{10, 20}, {0, 0, 400, 300}, {10, 20, 122, 94}},
      {{350, 20}, {0, 0, 400, 300}, {238, 20, 350, 94}},    // left of the pointer
      {{10, 280}, {0, 0, 400, 300}, {10, 206, 122, 280}},   // above it
      {{390, 290}, {0, 0, 400, 300}, {278, 216, 390, 290}}, // both
      {{60, 20}, {0, 0, 130, 300}, {0, 20, 112, 94}},       // neither side fits: kept inside
      {{10, 10}, {0, 0, 50, 40}, {0, 0, 112, 74}},          // larger than the client
  };
  for (const Case& c : cases) {
    const PopupMenu menu = FourItems(c.pointer, c.client);
    EXPECT_EQ(menu.rect(), c.expected) << c.pointer.x << "," << c.pointer.y;
    // Item 2 starts 3 + 2 × 17 = 37 below the top and ends one row later at 54, inset 3 on both
    // sides.
    EXPECT_EQ(menu.itemRect(2), (Rect{c.expected.left + 3, c.expected.top + 37, c.expected.right - 3,
                                      c.expected.top + 54}));
  }
}

TEST(PopupMenuTest, HitTestFindsRowsButNotTheFrame) {
  const PopupMenu menu = FourItems();
  EXPECT_EQ(menu.itemAt(Row(0)), 0u);
  EXPECT_EQ(menu.itemAt(Row(3)), 3u);
  EXPECT_EQ(menu.itemAt({30, 3}), 0u);   // first row pixel
  EXPECT_EQ(menu.itemAt({30, 20}), 1u);  // 3 + 17: the second row starts
  // These points lie on the 3-pixel border: left (2), right (109 = 112 − 3), bottom (71 = 3 + 4 ×
  // 17). The last one lies outside the menu.
  for (Point frame : {Point{0, 0}, Point{2, 30}, Point{109, 30}, Point{30, 71}, Point{200, 30}})
    EXPECT_EQ(menu.itemAt(frame), std::nullopt) << frame.x << "," << frame.y;
}

// One scripted event; `at` is read for pointer steps and `key` only for Key steps.
struct Step {
  enum Kind { Move, Down, Up, Key } kind;
  Point at{};
  int32_t key = 0;
};
Step Move(Point p) { return {Step::Move, p}; }
Step Down(Point p) { return {Step::Down, p}; }
Step Up(Point p) { return {Step::Up, p}; }
Step Key(int32_t key) { return {Step::Key, {}, key}; }

// Down from no highlight lands on 0, then skips greyed 1 to reach 2, then wraps past greyed 3 back
// to 0. Up from no highlight lands on the last enabled item, 2. A press off the menu dismisses it,
// but a release off it does not.
TEST(PopupMenuTest, MouseAndKeysHighlightChooseOrDismiss) {
  constexpr std::optional<size_t> kNone;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    PopupMenuState state;
    // Expected id of the chosen item, 0 when nothing was chosen.
    int32_t chosen;
    std::optional<size_t> highlighted;
  } cases[] = {
      {"move onto an item", {Move(Row(2))}, PopupMenuState::Open, 0, 2},
      {"move onto a greyed item", {Move(Row(0)), Move(Row(1))}, PopupMenuState::Open, 0, kNone},
      {"move off the menu", {Move(Row(0)), Move({200, 30})}, PopupMenuState::Open, 0, kNone},
      {"release on an item", {Up(Row(2))}, PopupMenuState::Chosen, 3, kNone},
      {"release on a greyed item", {Up(Row(3))}, PopupMenuState::Open, 0, kNone},
      {"release where it opened", {Up({0, 0})}, PopupMenuState::Open, 0, kNone},
      {"release off the menu", {Up({200, 30})}, PopupMenuState::Open, 0, kNone},
      {"press and release on an item", {Down(Row(0)), Up(Row(0))}, PopupMenuState::Chosen, 1, kNone},
      {"press on a greyed item", {Down(Row(1))}, PopupMenuState::Open, 0, kNone},
      {"press off the menu", {Move(Row(0)), Down({200, 30})}, PopupMenuState::Dismissed, 0, kNone},
      {"nothing after closing", {Down({200, 30}), Up(Row(0)), Key(vk::kReturn)}, PopupMenuState::Dismissed, 0, kNone},
      {"escape", {Move(Row(0)), Key(vk::kEscape)}, PopupMenuState::Dismissed, 0, kNone},
      {"down from none", {Key(vk::kDown)}, PopupMenuState::Open, 0, 0},
      {"down skips greyed items", {Key(vk::kDown), Key(vk::kDown)}, PopupMenuState::Open, 0, 2},
      {"down wraps round", {Key(vk::kDown), Key(vk::kDown), Key(vk::kDown)}, PopupMenuState::Open, 0, 0},
      {"up from none", {Key(vk::kUp)}, PopupMenuState::Open, 0, 2},
      {"up from the pointer's item", {Move(Row(2)), Key(vk::kUp)}, PopupMenuState::Open, 0, 0},
      {"enter chooses the highlight", {Key(vk::kUp), Key(vk::kReturn)}, PopupMenuState::Chosen, 3, kNone},
      {"enter without a highlight", {Key(vk::kReturn)}, PopupMenuState::Dismissed, 0, kNone},
      {"access key", {Key('C')}, PopupMenuState::Chosen, 3, kNone},
      {"access key of a greyed item", {Key('B')}, PopupMenuState::Open, 0, kNone},
      {"no item's key", {Key('Z'), Key(vk::kLeft)}, PopupMenuState::Open, 0, kNone},
  };
  // Events are replayed in order on a menu laid out at (0, 0), so Row() points hit the intended
  // items.
  for (const Case& c : cases) {
    PopupMenu menu = FourItems();
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Move: menu.pointerMove(s.at); break;
        case Step::Down: menu.buttonDown(s.at); break;
        case Step::Up: menu.buttonUp(s.at); break;
        case Step::Key: menu.key(s.key); break;
      }
    }
    EXPECT_EQ(menu.state(), c.state) << c.name;
    EXPECT_EQ(menu.chosen(), c.chosen) << c.name;
    EXPECT_EQ(menu.highlighted(), c.highlighted) << c.name;
  }
}

// The result is true only when the highlight or state changed; another point in the same row, or a
// key matching no item, changes nothing.
TEST(PopupMenuTest, ReportsWhenItsLookChanged) {
  PopupMenu menu = FourItems();
  EXPECT_TRUE(menu.pointerMove(Row(0)));
  EXPECT_FALSE(menu.pointerMove({Row(0).x + 5, Row(0).y})) << "the same item";
  EXPECT_FALSE(menu.key('Z'));
  EXPECT_TRUE(menu.key(vk::kDown));
  EXPECT_TRUE(menu.key(vk::kEscape));
}

// With every item greyed, stepping and access keys find no target, return false, and the menu
// stays open.
TEST(PopupMenuTest, AllItemsGreyedLeaveNothingToStepTo) {
  PopupMenu menu({{1, "Cu&t", false}, {2, "&Copy", false}});
  menu.layOut({0, 0}, {0, 0, 400, 300}, Metrics());
  for (int32_t key : {vk::kDown, vk::kUp, int32_t('C')}) EXPECT_FALSE(menu.key(key));
  EXPECT_EQ(menu.highlighted(), std::nullopt);
  EXPECT_TRUE(menu.open());
}

// A doubled "&&" is a literal ampersand, so "A&&B &c" takes the c after the single one, in upper
// case. A trailing '&' has no letter to give.
TEST(PopupMenuTest, AccessKeyIsTheLetterAfterASingleAmpersand) {
  struct Case {
    const char* label;
    std::optional<char> key;
  } cases[] = {{"Cu&t", 'T'}, {"&paste", 'P'}, {"A&&B &c", 'C'}, {"A&&B", std::nullopt},
               {"end&", std::nullopt}, {"none", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(MenuAccessKey(c.label), c.key) << c.label;
}

}  // namespace
}  // namespace ksx
