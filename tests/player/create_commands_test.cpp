// The Create... commands in a running player: defaults, normalised rectangles, clamped
// colours, unique names in the name variable, other pages, and created objects that
// paint, take the mouse, run their scripts and go away like stored ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/script_bridge.h"
#include "player/player_fixture.h"

namespace ksx {
namespace {

using test::PlayerTest;

// Pixels compare as 0xRRGGBB, and red is the fill of a rectangle created without colour parts.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

class CreateTest : public PlayerTest {
 protected:
  void Open() {
    // Box sits in the page's bottom-right corner, so a created object that asks for the name "Box"
    // must take another one.
    Package(R"({"settings": {"pageWidth": 200, "pageHeight": 150}, "pages": [{"name": "A", "objects": [
        {"kind": "Rectangle", "name": "Box", "rect": [190, 140, 200, 150]}]}, {"name": "B"}]})");
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
  }
  void Run(const std::string& text) { window_->context().scripts.runScriptText(text, true); }
  // Returns the last object of the page found by its "name::" path, which is where the tests
  // expect a created object to land.
  const PageObject& Last(const std::string& page = "A") {
    return *window_->document().pages.FindPage(page + "::")->objects.back();
  }
};

TEST_F(CreateTest, DefaultsNormalisationAndNames) {
  struct Case {
    const char* script;
    std::function<void(const PageObject&)> check;
  };
  // Each case opens a fresh player. After the variable name come left, top, width and height, then
  // colour parts or a caption.
  const Case cases[] = {
      {R"(CreateRectangle("Box","n$,10,10,-20,30"))",
       [this](const PageObject& o) {
         EXPECT_EQ(o.kind, ObjectKind::Rectangle);
         // A width of -20 from left 10 spans -10 to 10, and a height of 30 from top 10 reaches 40.
         EXPECT_EQ(o.rect, (Rect{-10, 10, 10, 40}));
         // "Box" is taken by the stored rectangle, so the first free name is "Box1".
         EXPECT_EQ(o.name, "Box1");
         EXPECT_EQ(Text("n$"), "Box1");
         EXPECT_EQ(o.colourA, Rgb(255, 0, 0));
       }},
      {R"(CreateCircle("C",""))",
       [](const PageObject& o) {
         EXPECT_EQ(o.kind, ObjectKind::Circle);
         EXPECT_EQ(o.rect, (Rect{0, 0, 50, 50}));
         EXPECT_EQ(o.name, "C");
       }},
      {R"(CreateCircle("C","c$,1,2,3,4,300,-4,20"))",  // colour parts clamp
       [](const PageObject& o) { EXPECT_EQ(o.colourA, Rgb(255, 0, 20)); }},
      {R"(CreateLine("L","l$,10,10,-5,-5,0,0,255"))",  // a line keeps its direction
       [](const PageObject& o) {
         EXPECT_EQ(o.kind, ObjectKind::Line);
         // From 10,10 an extent of -5,-5 ends at 5,5, and the two corners are not swapped.
         EXPECT_EQ(o.rect, (Rect{10, 10, 5, 5}));
         EXPECT_EQ(o.colourA, Rgb(0, 0, 255));
       }},
      {R"(CreateLineAB("L",",0,0,100,50"))",
       [this](const PageObject& o) {
         // CreateLineAB reads its four numbers as two end points rather than a position and a
         // size.
         EXPECT_EQ(o.rect, (Rect{0, 0, 100, 50}));
         EXPECT_EQ(window_->variables().find(""), nullptr);
       }},
      {R"(CreateHotSpot("H","h$,5,5,-5"))",
       [](const PageObject& o) {
         EXPECT_EQ(o.kind, ObjectKind::HotSpot);
         // Left 5 with width -5 spans 0 to 5. The missing height falls back to 50, so top 5 gives
         // bottom 55.
         EXPECT_EQ(o.rect, (Rect{0, 5, 5, 55}));
       }},
      {R"(CreateText("T","t$,3,4,Hello"))",
       [](const PageObject& o) {
         EXPECT_EQ(o.caption, "Hello");
         EXPECT_EQ(o.rect.left, 3);
         EXPECT_GT(o.rect.width(), 10);  // measured in its font
       }},
      {R"(CreateText("T",""))", [](const PageObject& o) { EXPECT_EQ(o.caption, "Text"); }},
      {R"(CreateTextButton("B","b$,5,5"))",
       [](const PageObject& o) {
         EXPECT_EQ(o.caption, "Button");
         EXPECT_EQ(o.rect, (Rect{5, 5, 85, 30}));
       }},
      {R"(CreateTextButton("B","b$,50,5,-40,10,Go"))",
       [](const PageObject& o) {
         EXPECT_EQ(o.caption, "Go");
         // A width of -40 from 50 spans 10 to 50, and the field after the size is the caption.
         EXPECT_EQ(o.rect, (Rect{10, 5, 50, 15}));
       }},
      {R"(CreateParagraph("P","p$"))",
       [](const PageObject& o) {
         EXPECT_EQ(o.caption, "Paragraph");
         EXPECT_EQ(o.rect, (Rect{0, 0, 80, 80}));
       }},
      {R"(CreateScript("S","s$[2]"))",
       [this](const PageObject& o) {
         EXPECT_EQ(o.kind, ObjectKind::Script);
         EXPECT_TRUE(o.script(2).empty());
         EXPECT_EQ(Text("s$[2]"), "S");
       }},
      {R"(CreateRectangle("Far","f$,2147483000,-2147483000,1e12,-1e12"))",  // saturates
       [](const PageObject& o) { EXPECT_EQ(o.rect, (Rect{2147483000, INT32_MIN, INT32_MAX, -2147483000})); }},
  };
  for (const Case& c : cases) {
    // A failed ASSERT inside Open only returns from Open, so this stops the loop rather than
    // checking a player that never started.
    ASSERT_NO_FATAL_FAILURE(Open());
    Run(c.script);
    SCOPED_TRACE(c.script);
    c.check(Last());
  }
}

TEST_F(CreateTest, OtherPagesByName) {
  Open();
  // An unknown page prefix creates nothing and leaves q$ empty, while page A keeps only Box.
  Run("CreateRectangle(\"B::R\",\"r$,1,1\")\r\nCreateRectangle(\"Nowhere::R\",\"q$\")");
  EXPECT_EQ(Last("B").name, "R");
  EXPECT_EQ(Text("r$"), "R");
  EXPECT_EQ(Text("q$"), "");
  EXPECT_EQ(window_->document().pages.FindPage("A::")->objects.size(), 1u);
}

TEST_F(CreateTest, CreatedObjectsBehaveLikeStoredOnes) {
  Open();
  Run("CreateTextButton(\"Go\",\"g$,10,10,40,20,Go\")\r\n"
      "SetObjectParam(\"g$\",\"MOUSEUPSCRIPT=clicks = clicks + 1\")\r\n"
      "CreateRectangle(\"Under\",\"u$,100,10,20,20,0,0,255\")\r\n"
      "CreateRectangle(\"Over\",\"o$,110,10,20,20\")");
  // Under spans x 100 to 120 and Over spans 110 to 130. Where they overlap at 115, the
  // later-created Over is drawn on top.
  EXPECT_EQ(Pixel(105, 15), kBlue);
  EXPECT_EQ(Pixel(115, 15), kRed);
  // The press lands inside Go, whose rectangle runs from 10,10 to 50,30.
  ClickAfter(1, 20, 20);
  RunFor(20);
  EXPECT_EQ(Number("clicks"), 1);

  Run("ReorderObject(\"Under\",\"FRONT\")");
  EXPECT_EQ(Pixel(115, 15), kBlue);
  Run("MoveObject(\"Over\",\"150,100\")\r\nHide(\"Under\")");
  EXPECT_EQ(Pixel(115, 15), kWhite);
  // Over now spans 150 to 170 by 100 to 120.
  EXPECT_EQ(Pixel(155, 105), kRed);
  Run("DeleteObject(\"Go\")\r\nHide(\"Go\")");  // still there until the loop runs
  EXPECT_TRUE(Find("Go")->hidden);
  RunFor(20);
  EXPECT_EQ(Find("Go"), nullptr);
  ClickAfter(1, 20, 20);
  RunFor(20);
  // With Go gone, the same press runs no script.
  EXPECT_EQ(Number("clicks"), 1);
}

TEST_F(CreateTest, ThousandsOfObjectsKeepUniqueNames) {
  Open();
  // Box is object 0 and the first spot gets the plain name "Spot", so the 2000th spot is Spot1999.
  Run("For i=1 To 2000\r\nCreateHotSpot(\"Spot\",\"n$,i,i,2,2\")\r\nNext i");
  const Page& page = *window_->document().pages.currentPage;
  ASSERT_EQ(page.objects.size(), 2001u);
  EXPECT_EQ(page.objects[1]->name, "Spot");
  EXPECT_EQ(Text("n$"), "Spot1999");
  Run("DeleteObject(\"Spot5\")");
  RunFor(20);
  Run("CreateHotSpot(\"Spot\",\"n$\")");  // a name freed by a deletion is taken again
  // The lowest free number is reused rather than one after Spot1999.
  EXPECT_EQ(Text("n$"), "Spot5");
}

}  // namespace
}  // namespace ksx
