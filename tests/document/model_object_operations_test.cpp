/*
 * Tests the page object operations: unique naming, creation with per-kind defaults, showing and
 * hiding, drawing order, and moving. MakePage builds a page whose objects are listed in drawing
 * order, AddObject appends one, and Order prints the names bottom to top. A group's members are
 * the names passed as AddObject's last argument, and the tests include missing names, a group
 * naming itself and groups naming each other. RecordingHost turns every host call into a string
 * such as "hide A", so the tests compare both the state that changes and the calls made, in order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "document/object_operations.h"
#include "model_test_support.h"

namespace ksx {
namespace {

using testing::AddObject;
using testing::MakePage;
using testing::Order;
using testing::RecordingHost;
using Calls = std::vector<std::string>;
// The int32 extremes drive the saturation cases, where coordinates would overflow.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(ObjectNaming, UniqueNames) {
  struct Case {
    std::initializer_list<const char*> existing;
    const char* requested;
    const char* expected;
  };
  // The requested name is used, or the base when the request is empty. On a clash the smallest
  // free number from 1 is appended to the requested name, so a taken "Text1" yields "Text11" and
  // "Text", "Text2" leave the gap 1. Comparison is case-sensitive, so "text" leaves "Text" free.
  const Case cases[] = {
      {{}, "", "Text"},
      {{"Text"}, "", "Text1"},
      {{"Text", "Text1"}, "", "Text2"},
      {{"Text", "Text2"}, "", "Text1"},
      {{"text"}, "", "Text"},  // names differ by case
      {{"Text1"}, "Text1", "Text11"},
      {{"Box", "Box1", "Box2"}, "Box", "Box3"},
      {{"Text"}, "Label", "Label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto page = MakePage("P", c.existing);
    EXPECT_EQ(UniqueObjectName(*page, c.requested, "Text"), c.expected);
  }
}

TEST(ObjectCreation, UnnamedObjectsGoOnTopWithNumberedNames) {
  auto page = MakePage("P", {"Back"});
  // The measure gives 7 pixels per character and 16 in height, so "abc" at (1, 2) yields {1, 2, 1
  // + 21, 2 + 16} = {1, 2, 22, 18}.
  const auto measure = [](const FontRecord&, std::string_view text) { return TextExtent{int32_t(text.size()) * 7, 16}; };
  PageObject& first = CreateText(*page, 1, 2, "abc", "", measure);
  CreateText(*page, 0, 0, "x", "", measure);
  CreateText(*page, 0, 0, "x", "", measure);
  // New objects are appended after Back, so they draw on top, and createdCount counts each
  // creation.
  EXPECT_EQ(Order(*page), "Back Text Text1 Text2");
  EXPECT_EQ(page->createdCount, 3);
  EXPECT_EQ(first.rect, (Rect{1, 2, 22, 18}));
  EXPECT_EQ(CreateText(*page, 0, 0, "x", "Text1", measure).name, "Text11");
}

TEST(ObjectCreation, TextIsMeasuredInItsOwnFont) {
  auto page = MakePage("P");
  std::string measuredFace, measuredText;
  const auto measure = [&](const FontRecord& font, std::string_view text) {
    measuredFace = font.faceName;
    measuredText = std::string(text);
    return TextExtent{kMax, 30};
  };
  PageObject& text = CreateText(*page, 100, -5, "Hello", "Greeting", measure);
  EXPECT_EQ(measuredFace, text.font.faceName);
  EXPECT_EQ(measuredText, "Hello");
  // 100 + kMax would overflow, so the right edge clamps at kMax. The bottom is -5 + 30 = 25.
  EXPECT_EQ(text.rect, (Rect{100, -5, kMax, 25}));  // a huge extent saturates
  EXPECT_EQ(text.kind, ObjectKind::Text);
  EXPECT_EQ(text.caption, "Hello");
  EXPECT_EQ(text.colourA, Rgb(0, 0, 0));
  EXPECT_EQ(text.colourB, Rgb(128, 0, 0));
  EXPECT_EQ(text.colourC, Rgb(192, 0, 0));
}

TEST(ObjectCreation, Defaults) {
  auto page = MakePage("P");
  const Rect box{10, 20, 60, 90};
  const uint32_t red = Rgb(255, 0, 0);
  // A default-built record supplies the expected values for every colour a creator leaves alone.
  const PageObject white;  // the record's own defaults
  struct Case {
    PageObject* object;
    ObjectKind kind;
    const char* name;
    Rect rect;
    const char* caption;
    int32_t clickable;
    uint32_t colourA, colourB, colourC, colourD;
  };
  // The text button gets a fixed box from its corner, (5, 6) to (85, 31), and is clickable, as is
  // the hot spot. The line keeps its two endpoints as given, unsorted. The script object's right
  // edge clamps at kMax, and its bottom is 3 + 16.
  const Case cases[] = {
      {&CreateTextButton(*page, 5, 6, "Go", ""), ObjectKind::TextBTN, "TextBTN", {5, 6, 85, 31}, "Go", 1,
       Rgb(192, 192, 192), Rgb(0, 0, 0), Rgb(0, 0, 128), Rgb(255, 255, 255)},
      {&CreateParagraph(*page, box, "Long text", ""), ObjectKind::Paragraph, "Paragraph", box, "Long text", 0,
       Rgb(0, 0, 0), white.colourB, white.colourC, white.colourD},
      {&CreateRectangle(*page, box, red, ""), ObjectKind::Rectangle, "Rectangle", box, "", 0, red, white.colourB,
       white.colourC, white.colourD},
      {&CreateCircle(*page, box, red, "Sun"), ObjectKind::Circle, "Sun", box, "", 0, red, white.colourB,
       white.colourC, white.colourD},
      {&CreateLine(*page, 50, 50, 0, 10, red, ""), ObjectKind::Line, "Line", {50, 50, 0, 10}, "", 0, red,
       white.colourB, white.colourC, white.colourD},
      {&CreateHotSpot(*page, box, ""), ObjectKind::HotSpot, "HotSpot", box, "", 1, white.colourA, white.colourB,
       white.colourC, white.colourD},
      {&CreateScriptObject(*page, kMax - 4, 3, ""), ObjectKind::Script, "Script", {kMax - 4, 3, kMax, 19},
       "Any comments here", 0, white.colourA, white.colourB, white.colourC, white.colourD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.object->kind, c.kind);
    EXPECT_EQ(c.object->name, c.name);
    EXPECT_EQ(c.object->rect, c.rect);
    EXPECT_EQ(c.object->caption, c.caption);
    EXPECT_EQ(c.object->clickable, c.clickable);
    EXPECT_EQ(c.object->colourA, c.colourA);
    EXPECT_EQ(c.object->colourB, c.colourB);
    EXPECT_EQ(c.object->colourC, c.colourC);
    EXPECT_EQ(c.object->colourD, c.colourD);
  }
  EXPECT_EQ(Order(*page), "TextBTN Paragraph Rectangle Sun Line HotSpot Script");
  EXPECT_EQ(page->createdCount, 7);
}

TEST(ShowHide, GroupHidesMembersThatExist) {
  auto page = MakePage("P", {"A", "B", "C"});
  // "Missing" names nothing and "b" does not match "B", so only A and B are touched, each once.
  // Passing true as the last flag also sets initiallyHidden.
  PageObject& group = AddObject(*page, "G", ObjectKind::Group, {}, {"A", "Missing", "b", "B"});
  RecordingHost host;
  SetHidden(&host, *page, group, true, true);
  for (const char* name : {"A", "B", "G"}) {
    EXPECT_EQ(page->find(name, false)->hidden, 1) << name;
    EXPECT_EQ(page->find(name, false)->initiallyHidden, 1) << name;
  }
  EXPECT_EQ(page->find("C", false)->hidden, 0);
  EXPECT_EQ(host.calls, (Calls{"hide A", "hide B"}));  // the group itself has no windows

  host.calls.clear();
  // Showing with the last flag false leaves initiallyHidden at 1. Each member gets cancelFade
  // before show.
  SetHidden(&host, *page, group, false, false);
  EXPECT_EQ(page->find("A", false)->hidden, 0);
  EXPECT_EQ(page->find("A", false)->initiallyHidden, 1);
  EXPECT_EQ(group.hidden, 0);
  EXPECT_EQ(group.initiallyHidden, 1);
  EXPECT_EQ(host.calls, (Calls{"cancelFade A", "show A", "cancelFade B", "show B"}));
}

TEST(ShowHide, GroupsNamingThemselvesOrEachOtherTerminate) {
  auto page = MakePage("P", {"A"});
  // Self lists itself, and G1 and G2 list each other; both calls must return. G2 names A twice,
  // yet A is shown only once.
  PageObject& self = AddObject(*page, "Self", ObjectKind::Group, {}, {"Self", "A"});
  PageObject& g1 = AddObject(*page, "G1", ObjectKind::Group, {}, {"G2"});
  PageObject& g2 = AddObject(*page, "G2", ObjectKind::Group, {}, {"G1", "A", "A"});
  RecordingHost host;
  SetHidden(&host, *page, self, true, false);
  EXPECT_EQ(self.hidden, 1);
  EXPECT_EQ(page->objects[0]->hidden, 1);
  g1.hidden = g2.hidden = 1;
  host.calls.clear();
  SetHidden(&host, *page, g1, false, false);
  EXPECT_EQ(g1.hidden, 0);
  EXPECT_EQ(g2.hidden, 0);
  EXPECT_EQ(host.calls, (Calls{"cancelFade A", "show A"}));
}

TEST(ShowHide, MemberlessGroupOnlyStoresItsFlags) {
  auto page = MakePage("P", {"G"});
  PageObject& group = *page->objects[0];
  group.kind = ObjectKind::Group;
  // The caption is set to a name on the page to show that members come only from the member list.
  group.caption = "G";  // a caption is not a member
  RecordingHost host;
  SetHidden(&host, *page, group, true, true);
  EXPECT_EQ(group.hidden, 1);
  EXPECT_EQ(group.initiallyHidden, 1);
  EXPECT_TRUE(host.calls.empty());
}

TEST(ShowHide, TimersAndHostedWindowsByKind) {
  struct Case {
    ObjectKind kind;
    bool hidden;
    Calls calls;
  };
  // Hiding a GIF kills its timerId 12. Showing it starts the frame timer and rewinds param2.
  // Effect uses the fixed id 100, TimerObject uses param4 1500 as its id, and both take param2 40
  // as the interval. Video and Text only show or hide their window.
  const Case cases[] = {
      {ObjectKind::AnimatedGif, true, {"hide X", "killTimer 12"}},
      {ObjectKind::AnimatedGif, false, {"cancelFade X", "show X", "startFrameTimer X"}},
      {ObjectKind::Effect, true, {"hide X", "killTimer 100"}},
      {ObjectKind::Effect, false, {"cancelFade X", "show X", "setTimer 100 40"}},
      {ObjectKind::TimerObject, true, {"hide X", "killTimer 1500"}},
      {ObjectKind::TimerObject, false, {"cancelFade X", "show X", "setTimer 1500 40"}},
      {ObjectKind::Video, false, {"cancelFade X", "show X"}},
      {ObjectKind::Text, true, {"hide X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.kind)) + (c.hidden ? " hide" : " show"));
    auto page = MakePage("P");
    PageObject& object = AddObject(*page, "X", c.kind);
    // Each object starts in the opposite state, so every call is a real change.
    object.hidden = !c.hidden;
    object.timerId = 12;
    object.param2 = 40;
    object.param4 = 1500;
    RecordingHost host;
    SetHidden(&host, *page, object, c.hidden, false);
    EXPECT_EQ(object.hidden, c.hidden);
    EXPECT_EQ(host.calls, c.calls);
    if (c.kind == ObjectKind::AnimatedGif && !c.hidden) {
      EXPECT_EQ(object.param2, 0);  // rewound
    }
  }
}

TEST(ShowHide, WithoutHostOnlyFlagsChange) {
  auto page = MakePage("P");
  PageObject& gif = AddObject(*page, "Anim", ObjectKind::AnimatedGif);
  // With a null host only the two flags change, even for a kind that otherwise handles timers.
  SetHidden(nullptr, *page, gif, true, true);
  EXPECT_EQ(gif.hidden, 1);
  EXPECT_EQ(gif.initiallyHidden, 1);
}

TEST(DrawingOrder, Operations) {
  // G names C, then A, then one that is missing.
  enum Op { Front, Back, Forward, Backward };
  struct Case {
    Op op;
    const char* target;
    const char* expected;
  };
  // The start order is A B C G D, and G names C then A. Front and Back move only the target
  // itself, even a group. Forward and Backward swap with one neighbour, do nothing at the ends,
  // and then repeat the step for each of a group's members in order.
  const Case cases[] = {
      {Front, "A", "B C G D A"},     {Front, "D", "A B C G D"},      {Front, "G", "A B C D G"},
      {Back, "D", "D A B C G"},      {Back, "A", "A B C G D"},       {Back, "G", "G A B C D"},
      {Forward, "B", "A C B G D"},   {Forward, "D", "A B C G D"},    {Backward, "B", "B A C G D"},
      {Backward, "A", "A B C G D"},
      {Forward, "G", "B A D C G"},   // G passes D, then C passes D, then A passes B
      {Backward, "G", "A B C G D"},  // G passes C, C passes G back, A is already first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + " " + c.target);
    auto page = MakePage("P", {"A", "B", "C"});
    AddObject(*page, "G", ObjectKind::Group, {}, {"C", "A", "Missing"});
    AddObject(*page, "D");
    const PageObject& target = *page->find(c.target, false);
    switch (c.op) {
      case Front: BringToFront(*page, target); break;
      case Back: SendToBack(*page, target); break;
      case Forward: MoveForward(*page, target); break;
      case Backward: MoveBackward(*page, target); break;
    }
    EXPECT_EQ(Order(*page), c.expected);
  }
}

TEST(DrawingOrder, SelfNamingGroupAndForeignObjects) {
  auto page = MakePage("P", {"A"});
  AddObject(*page, "G", ObjectKind::Group, {}, {"G", "A"});
  AddObject(*page, "B");
  MoveBackward(*page, *page->objects[1]);
  EXPECT_EQ(Order(*page), "A G B");  // G passes A, then its member A passes it back
  // An object that is not on the page changes nothing, whichever way it is moved.
  PageObject stranger;
  stranger.name = "S";
  BringToFront(*page, stranger);
  MoveForward(*page, stranger);
  EXPECT_EQ(Order(*page), "A G B");
}

TEST(Moving, GroupCarriesItsMembers) {
  auto page = MakePage("P");
  PageObject& a = AddObject(*page, "A", ObjectKind::Image, {10, 10, 30, 40});
  PageObject& b = AddObject(*page, "B", ObjectKind::Text, {50, 60, 55, 65});
  PageObject& c = AddObject(*page, "C", ObjectKind::Text, {1, 1, 2, 2});
  PageObject& inner = AddObject(*page, "Inner", ObjectKind::Group, {40, 40, 60, 70}, {"B"});
  // Outer moves from (0, 0) to (10, 5), and the offset (10, 5) reaches A, Inner, and B through
  // Inner. Listing itself does not move Outer twice, and the missing Nope is skipped. Only A and B
  // reach the host; groups have no windows.
  PageObject& outer = AddObject(*page, "Outer", ObjectKind::Group, {0, 0, 100, 100}, {"A", "Nope", "Inner", "Outer"});
  RecordingHost host;
  MoveObjectTo(&host, *page, outer, 10, 5);
  EXPECT_EQ(a.rect, (Rect{20, 15, 40, 45}));
  EXPECT_EQ(b.rect, (Rect{60, 65, 65, 70}));
  EXPECT_EQ(inner.rect, (Rect{50, 45, 70, 75}));
  EXPECT_EQ(outer.rect, (Rect{10, 5, 110, 105}));
  EXPECT_EQ(c.rect, (Rect{1, 1, 2, 2}));
  EXPECT_EQ(host.calls, (Calls{"move A", "move B"}));
}

TEST(Moving, MemberlessGroupStays) {
  auto page = MakePage("P", {"A"});
  // A group without members does not move, not even its own rectangle.
  PageObject& group = AddObject(*page, "G", ObjectKind::Group, {0, 0, 10, 10});
  RecordingHost host;
  MoveObjectTo(&host, *page, group, 50, 50);
  EXPECT_EQ(group.rect, (Rect{0, 0, 10, 10}));
  EXPECT_TRUE(host.calls.empty());
}

TEST(Moving, KeepsSizeAndSaturatesAtTheEdges) {
  struct Case {
    Rect from;
    int32_t x, y;
    Rect to;
  };
  // Each case keeps the size unless an edge would overflow. The second case's right edge kMax - 10
  // + 100 clamps at kMax. The third case's width kMax - kMin overflows from 0, so its right edge
  // clamps at kMax. The inverted rectangle keeps its size of -10.
  const Case cases[] = {
      {{0, 0, 100, 50}, 7, -3, {7, -3, 107, 47}},
      {{0, 0, 100, 50}, kMax - 10, kMin, {kMax - 10, kMin, kMax, kMin + 50}},
      {{kMin, 0, kMax, 1}, 0, 0, {0, 0, kMax, 1}},
      {{10, 10, 0, 0}, 20, 20, {20, 20, 10, 10}},  // an inverted rectangle stays inverted
  };
  for (const auto& c : cases) {
    auto page = MakePage("P");
    PageObject& object = AddObject(*page, "X", ObjectKind::Rectangle, c.from);
    MoveObjectTo(nullptr, *page, object, c.x, c.y);
    EXPECT_EQ(object.rect, c.to);
  }
  // A group's offset applied to a far member saturates too.
  auto page = MakePage("P");
  PageObject& far = AddObject(*page, "Far", ObjectKind::Text, {kMax - 5, 0, kMax, 5});
  PageObject& group = AddObject(*page, "G", ObjectKind::Group, {0, 0, 1, 1}, {"Far"});
  // kMax - 5 + 100 clamps the left edge at kMax; the right edge is already kMax.
  MoveObjectTo(nullptr, *page, group, 100, 0);
  EXPECT_EQ(far.rect, (Rect{kMax, 0, kMax, 5}));
}

}  // namespace
}  // namespace ksx
