/*
 * Checks how key presses become the names scripts bind to and how those names select a script.
 * RouterKeyName turns a key code plus the arrows currently held into a name, and RouterKeyCode
 * maps a name back. ModifiersOf and TrackHeldArrow build the other inputs from event bits and
 * arrow presses. RouteKey searches the current page, then the master layer, for a script object
 * whose key name, trigger and modifiers match; KeyScript shows which fields carry those.
 */
#include "input/key_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/input_event.h"

namespace ksx {
namespace {

struct NameCase {
  int32_t key;
  HeldArrows held;
  std::string name;
};

// Each HeldArrows holds four flags; when several arrows are held the expected names show a
// priority: kDownAndUp names UP and all four name RIGHT.
constexpr HeldArrows kNone{};
constexpr HeldArrows kRight{false, false, false, true};
constexpr HeldArrows kDownAndUp{true, true, false, false};
constexpr HeldArrows kAll{true, true, true, true};

TEST(RouterKeyName, NamesKeysAsScriptsKnowThem) {
  // Letters and digits name themselves, codes 96 to 105 give digits, 112 to 123 give F1 to F12,
  // and unnamed codes such as 16, 0, −5 and 400 give an empty string; a held arrow replaces most
  // names, shift and F2 included, but ENTER, F1 and code 97 keep their own.
  const NameCase cases[] = {
      {'A', kNone, "A"},          {'Z', kNone, "Z"},          {'0', kNone, "0"},
      {'9', kNone, "9"},          {8, kNone, "BACK"},         {9, kNone, "TAB"},
      {13, kNone, "ENTER"},       {27, kNone, "ESC"},         {32, kNone, "SPACE"},
      {33, kNone, "PAGEUP"},      {34, kNone, "PAGEDOWN"},    {35, kNone, "END"},
      {36, kNone, "HOME"},        {45, kNone, "INSERT"},      {46, kNone, "DELETE"},
      {96, kNone, "0"},           {101, kNone, "5"},          {105, kNone, "9"},
      {112, kNone, "F1"},         {113, kNone, "F2"},         {123, kNone, "F12"},
      {106, kNone, "*"},          {111, kNone, "/"},          {0xBA, kNone, "\xBA"},
      {0xE9, kNone, "\xC9"},  // upper-cased in the code page
      {16, kNone, ""},            {0, kNone, ""},             {-5, kNone, ""},
      {400, kNone, ""},
      // Arrows being pressed, and arrows held while another key goes down.
      {vk::kLeft, kNone, "LEFT"}, {vk::kDown, kNone, "DOWN"}, {vk::kLeft, kRight, "RIGHT"},
      {'A', kRight, "RIGHT"},     {'A', kDownAndUp, "UP"},    {'A', kAll, "RIGHT"},
      {vk::kShift, kRight, "RIGHT"}, {113, kRight, "RIGHT"},
      // The named keys win over held arrows.
      {13, kRight, "ENTER"},      {112, kAll, "F1"},          {97, kRight, "1"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(RouterKeyName(c.key, c.held), c.name) << "key " << c.key;
}

TEST(RouterKeyName, NamesLeadBackToTheirKeys) {
  // Each pair must map both ways; "0" comes back as '0' rather than code 96, and "*" as the
  // character code.
  const std::pair<std::string, int32_t> named[] = {
      {"A", 'A'},       {"0", '0'},          {"F1", vk::kF1},     {"F12", vk::kF12},    {"ENTER", vk::kReturn},
      {"ESC", vk::kEscape}, {"SPACE", vk::kSpace}, {"PAGEDOWN", vk::kNext}, {"LEFT", vk::kLeft},
      {"RIGHT", vk::kRight}, {"UP", vk::kUp},   {"DOWN", vk::kDown}, {"*", '*'},
  };
  for (const auto& [name, key] : named) {
    EXPECT_EQ(RouterKeyCode(name), key) << name;
    EXPECT_EQ(RouterKeyName(key), name);
  }
  // Names match exactly, so lower case, a trailing space and names outside the table give no code.
  for (const char* unknown : {"", "a", "f1", "F13", "NUMPAD0", "ENTER "})
    EXPECT_EQ(RouterKeyCode(unknown), std::nullopt) << unknown;
}

TEST(KeyModifiers, FollowEventBitsAndHeldArrows) {
  // KeyModifiers lists shift, ctrl and alt in that order, as the bit cases show.
  EXPECT_EQ(ModifiersOf(0), (KeyModifiers{}));
  EXPECT_EQ(ModifiersOf(kModShift | kModAlt), (KeyModifiers{true, false, true}));
  EXPECT_EQ(ModifiersOf(kModCtrl), (KeyModifiers{false, true, false}));
  HeldArrows held;
  // Pressing a non-arrow key leaves the held set alone, and releasing the right arrow clears it,
  // so 'B' then names itself.
  TrackHeldArrow(held, vk::kRight, true);
  TrackHeldArrow(held, 'A', true);
  EXPECT_EQ(RouterKeyName('B', held), "RIGHT");
  TrackHeldArrow(held, vk::kRight, false);
  EXPECT_EQ(RouterKeyName('B', held), "B");
}

// Builds a script bound to key: hoverTarget holds the key name, style1 the trigger flag, and
// style2, style3 and option1 the shift, ctrl and alt flags.
PageObject KeyScript(std::string key, int32_t trigger, int32_t shift, int32_t ctrl, int32_t alt) {
  PageObject o;
  o.kind = ObjectKind::Script;
  o.hoverTarget = std::move(key);
  o.style1 = trigger;
  o.style2 = shift;
  o.style3 = ctrl;
  o.option1 = alt;
  return o;
}

// Modifiers must match exactly, so an extra ctrl fails like a missing shift; a zero trigger, a
// non-script kind or an empty key name never match, and any non-zero flag counts as set.
TEST(KeyScript, NeedsItsNameTriggerAndExactModifiers) {
  const KeyModifiers none{}, shift{true, false, false}, shiftCtrl{true, true, false}, alt{false, false, true};
  const PageObject shiftF1 = KeyScript("F1", 1, 1, 0, 0);
  EXPECT_TRUE(IsKeyScriptFor(shiftF1, "F1", shift));
  EXPECT_FALSE(IsKeyScriptFor(shiftF1, "F1", none));
  EXPECT_FALSE(IsKeyScriptFor(shiftF1, "F1", shiftCtrl));
  EXPECT_FALSE(IsKeyScriptFor(shiftF1, "F2", shift));
  EXPECT_FALSE(IsKeyScriptFor(KeyScript("F1", 0, 1, 0, 0), "F1", shift));
  EXPECT_TRUE(IsKeyScriptFor(KeyScript("Q", 1, 0, 0, 7), "Q", alt));  // any non-zero flag
  PageObject text = shiftF1;
  text.kind = ObjectKind::Text;
  EXPECT_FALSE(IsKeyScriptFor(text, "F1", shift));
  EXPECT_FALSE(IsKeyScriptFor(KeyScript("", 1, 0, 0, 0), "", none));
}

class KeyRouting : public ::testing::Test {
 protected:
  // One unnamed current page; bindings on the master page and master layer are added there
  // directly.
  void SetUp() override {
    pages.pages.push_back(std::make_unique<Page>());
    pages.currentPage = pages.pages[0].get();
  }
  PageObject& add(Page& page, std::string name, std::string key) {
    page.objects.push_back(std::make_unique<PageObject>(KeyScript(std::move(key), 1, 0, 0, 0)));
    page.objects.back()->name = std::move(name);
    return *page.objects.back();
  }
  // Builds the key event from key, modifiers and held arrows and gives the chosen script's name,
  // or "none".
  std::string routed(int32_t key, HeldArrows held = {}, KeyModifiers m = {}) {
    PageObject* o = RouteKey(pages, {key, m, held});
    return o ? o->name : std::string("none");
  }
  CPageManager pages;
};

// The master page's bindings are never used; the layer's F1 serves until the page has its own, the
// first of two page bindings wins, the held right arrow reaches the layer's RIGHT, and ctrl
// matches nothing because no binding asks for it.
TEST_F(KeyRouting, PageFirstThenMasterLayerNeverMasterPage) {
  add(*pages.masterPage, "master page F1", "F1");
  add(*pages.masterPage, "master page A", "A");
  add(*pages.masterLayer, "layer F1", "F1");
  add(*pages.masterLayer, "layer RIGHT", "RIGHT");
  EXPECT_EQ(routed(vk::kF1), "layer F1");
  add(*pages.currentPage, "first F1", "F1");
  add(*pages.currentPage, "second F1", "F1");
  EXPECT_EQ(routed(vk::kF1), "first F1");
  EXPECT_EQ(routed('A'), "none");
  EXPECT_EQ(routed('A', kRight), "layer RIGHT");
  EXPECT_EQ(routed(vk::kF1, {}, {false, true, false}), "none");
  pages.currentPage = nullptr;
  EXPECT_EQ(routed(vk::kF1), "none");
}

}  // namespace
}  // namespace ksx
