// SetObjectParam and SetProjectParam in a running player: each key on the kinds that
// take it and on one that ignores it, scripts given to objects, the area repainted and
// the page backgrounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/script_bridge.h"
#include "player/player_fixture.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

using test::PlayerTest;
using test::WriteFile;

// Colours as 0xRRGGBB integers, the form Pixel returns and Rgb(255, 0, 0) is compared against.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

class ObjectParamTest : public PlayerTest {
 protected:
  // Every case calls this to reload the same six objects and the empty page B. It then clears the
  // trace so that only lines produced by the command under test remain.
  void Open() {
    Package(R"({"settings": {"pageWidth": 80, "pageHeight": 60}, "pages": [{"name": "A", "objects": [
        {"kind": "Rectangle", "name": "Box", "rect": [2, 2, 12, 12], "colourA": "#00FF00", "colourB": "#00FF00"},
        {"kind": "Text", "name": "Label", "rect": [20, 2, 40, 12], "caption": "Hi", "colourA": "#000000"},
        {"kind": "TextBTN", "name": "Btn", "rect": [20, 20, 50, 35], "caption": "Go"},
        {"kind": "EditBox", "name": "Edit", "rect": [2, 40, 40, 55], "style2": 1},
        {"kind": "Line", "name": "Ln", "rect": [70, 50, 60, 40]},
        {"kind": "Script", "name": "Logic"}]},
      {"name": "B"}]})");
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
  }
  // Runs at once, so the area the script invalidated is still pending.
  void Run(const std::string& text) { window_->context().scripts.runScriptText(text, true); }
  // Dereferences without a check, so the name must exist on the current page.
  PageObject& Object(const std::string& name) { return *Find(name); }
};

TEST_F(ObjectParamTest, EachKeyChangesTheKindsThatTakeIt) {
  struct Case {
    const char* setting;
    const char* object;
    std::function<void(PageObject&)> check;
  };
  // The field a key writes depends on the object's kind. BGCOLOR lands in colourA for Box, Btn and
  // Ln but in colourB for the edit box. TEXTCOLOR lands in colourA for Label and Edit but in
  // colourB for Btn. A kind that does not take a key keeps its loaded value, such as Box's green
  // or Label's black.
  const Case cases[] = {
      {"BGCOLOR=255,0,0", "Box", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(255, 0, 0)); }},
      {"BGCOLOR=255,0,0", "Label", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(0, 0, 0)); }},  // ignored
      {"BGCOLOR=1,2,3", "Btn", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(1, 2, 3)); }},
      {"BGCOLOR=1,2,3", "Edit", [](PageObject& o) { EXPECT_EQ(o.colourB, Rgb(1, 2, 3)); }},
      {"BGCOLOR=1,2,3", "Ln", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(1, 2, 3)); }},
      {"BGCOLOR=300,-5,1e30", "Box", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(44, 251, 255)); }},  // bytes
      {"BGCOLOR= CBK_SelColor", "Box", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(0, 0, 255)); }},
      {"BGCOLOR 255,0,0", "Box", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(0, 255, 0)); }},  // no '='
      {"TEXTCOLOR=9,8,7", "Label", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(9, 8, 7)); }},
      {"TEXTCOLOR=9,8,7", "Btn", [](PageObject& o) { EXPECT_EQ(o.colourB, Rgb(9, 8, 7)); }},
      {"TEXTCOLOR=9,8,7", "Edit", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(9, 8, 7)); }},
      {"TEXTCOLOR=9,8,7", "Box", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(0, 255, 0)); }},
      {"bgcolor=9,8,7", "Box", [](PageObject& o) { EXPECT_EQ(o.colourA, Rgb(0, 255, 0)); }},  // keys keep their case
      {"BORDERCOLOR=4,5,6", "Box", [](PageObject& o) { EXPECT_EQ(o.colourB, Rgb(4, 5, 6)); }},
      {"BORDERCOLOR=4,5,6", "Edit", [](PageObject& o) { EXPECT_EQ(o.colourC, Rgb(4, 5, 6)); }},
      {"BG=false", "Edit", [](PageObject& o) { EXPECT_EQ(o.style2, 0); }},
      {"BG=1", "Box", [](PageObject& o) { EXPECT_EQ(o.style2, 0); }},
      {"BORDERTYPE=sunken", "Box", [](PageObject& o) { EXPECT_EQ(o.param1, 2); }},
      {"BORDERTYPE=NONE", "Edit", [](PageObject& o) { EXPECT_EQ(o.param1, 3); }},
      {"BORDERTYPE=DOTTED", "Box", [](PageObject& o) { EXPECT_EQ(o.param1, 0); }},
      {"PASSWORD=TRUE", "Edit", [](PageObject& o) { EXPECT_EQ(o.settingsV.v3, 1); }},
      {"PASSWORD=TRUE", "Label", [](PageObject& o) { EXPECT_EQ(o.settingsV.v3, 0); }},
      {"FONTSIZE=size", "Label", [](PageObject& o) { EXPECT_EQ(o.font.height, -32); }},
      {"FONTSIZE=10.9", "Label", [](PageObject& o) { EXPECT_EQ(o.font.height, -13); }},  // whole points
      {"FONTSTYLE=bolditalic", "Edit",
       [](PageObject& o) {
         // A single lower-case style word sets both the weight and the italic flag.
         EXPECT_EQ(o.font.weight, 700);
         EXPECT_EQ(o.font.italic, 1);
       }},
      {"FONTNAME=Courier New", "Btn",
       [](PageObject& o) {
         EXPECT_EQ(o.font.faceName, "Courier New");
         EXPECT_EQ(o.param1, 1);  // drawn with its own font from now on
       }},
      {"FONTEFFECT=STRIKEUNDER", "Label", [](PageObject& o) { EXPECT_EQ(o.font.underline + o.font.strikeOut, 2); }},
      {"FONTSCRIPT=2", "Label", [](PageObject& o) { EXPECT_EQ(o.font.charSet, 2); }},
      {"FONTALL=Times New Roman|BOLD|12|0|UNDERLINE|", "Label",
       [](PageObject& o) {
         // The '|' fields are face, style, size, a fourth field left at 0 and then the effect. 12
         // points gives -16, the same 4/3 ratio that turns 24 into -32 and 10 (from 10.9) into
         // -13.
         EXPECT_EQ(o.font.faceName, "Times New Roman");
         EXPECT_EQ(o.font.weight, 700);
         EXPECT_EQ(o.font.height, -16);
         EXPECT_EQ(o.font.underline, 1);
       }},
      {"FONTALL=cbk_font", "Label",  // empty fields keep their part
       [](PageObject& o) {
         // The value "cbk_font" is resolved from the CBK_Font variable set below, so the variable
         // lookup ignores case. Its 15 points becomes -20.
         EXPECT_EQ(o.font.faceName, "Courier New");
         EXPECT_EQ(o.font.italic, 1);
         EXPECT_EQ(o.font.height, -20);
         EXPECT_EQ(o.font.strikeOut, 1);
       }},
      {"FONTNAME=Courier New", "Box", [](PageObject& o) { EXPECT_EQ(o.font.faceName, "Arial"); }},
  };
  // Open reloads everything per case. The variables are set after it and before the command,
  // because BGCOLOR, FONTSIZE and FONTALL values here name them.
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Open());
    window_->variables().setText("CBK_SelColor", "0,0,255");
    window_->variables().setText("CBK_Font", "Courier New|ITALIC|15||STRIKEOUT|");
    window_->variables().setNumber("size", 24);
    // In the 300,-5,1e30 case the expected bytes are 300 − 256 = 44 and −5 + 256 = 251, while 1e30
    // ends at 255.
    Run(std::string("SetObjectParam(\"") + c.object + "\",\"" + c.setting + "\")");
    SCOPED_TRACE(std::string(c.object) + " " + c.setting);
    c.check(Object(c.object));
  }
}

TEST_F(ObjectParamTest, RepaintsOnlyTheObjectsRectangle) {
  Open();
  // Painting first leaves only the area this command invalidates pending.
  loop_->paintNow();
  Run(R"(SetObjectParam("Box","BGCOLOR=255,0,0"))");
  // Grown by 1, and by 1 more as every run's dirty rectangle is.
  EXPECT_EQ(loop_->pendingPaint(), (Rect{0, 0, 14, 14}));
  EXPECT_EQ(Pixel(5, 5), kRed);
  Run(R"(SetObjectParam("Ln","BGCOLOR=255,0,0"))");  // a line's corners in either order
  // The line's rect [70,50,60,40] is first put in order as 60..70 by 40..50, then grown by 2 on
  // every side.
  EXPECT_EQ(loop_->pendingPaint(), (Rect{58, 38, 72, 52}));
}

TEST_F(ObjectParamTest, ScriptKeysCompileIntoTheirSlots) {
  Open();
  Run("SetObjectParam(\"Box\",\"MOUSEUPSCRIPT=up = up + 1\")\r\n"
      "SetObjectParam(\"Box\",\"MOUSEDOWNSCRIPT=down = down + 1\")\r\n"
      "SetObjectParam(\"Logic\",\"SCRIPT:0=x = x + \")\r\n"     // messages off: nothing shown
      "SetObjectParam(\"Box\",\"SCRIPT=never = 1\")\r\n");       // not a key of a rectangle
  // Giving Box mouse scripts makes it clickable, which the click at (5,5) below relies on.
  EXPECT_EQ(Object("Box").clickable, 1);
  EXPECT_TRUE(trace_.lines.empty());
  // The click lands inside Box, and the 20 ms run lets the scheduled press and release be handled.
  ClickAfter(1, 5, 5);
  RunFor(20);
  EXPECT_EQ(Number("up"), 1);
  EXPECT_EQ(Number("down"), 1);
  EXPECT_EQ(Number("never"), 0);

  // Logic's body comes from body$. x starts at 0 and is raised to 2, so y reads 2 once RunScript
  // runs it.
  window_->variables().setText("body$", "x = x + 2\r\ny = x");
  Run("SetObjectParam(\"Logic\",\"SCRIPT:1-1=body$\")\r\nRunScript(\"Logic\")");
  EXPECT_EQ(Number("y"), 2);
  Run("SetObjectParam(\"Logic\",\"SCRIPT=x = x + \")");  // messages on
  EXPECT_FALSE(trace_.lines.empty());
}

TEST_F(ObjectParamTest, ReplacingTheRunningScriptEndsItsRun) {
  Open();
  // self$ empties Logic's own script while it runs. The run ends there, before after = 1, and slot
  // 2, the one SCRIPT writes, is left empty.
  window_->variables().setText("self$", "SetObjectParam(\"Logic\",\"SCRIPT=\")\r\nafter = 1");
  Run("SetObjectParam(\"Logic\",\"SCRIPT=self$\")\r\nRunScript(\"Logic\")");
  EXPECT_EQ(Number("after"), 0);
  EXPECT_TRUE(Object("Logic").script(2).empty());
}

TEST_F(ObjectParamTest, ProjectParamChangesPageAndMasterBackgrounds) {
  Open();
  // A 4 × 4 red bitmap. It is named below with a leading space and different case, which the image
  // lookup must accept.
  WriteFile(dir_ + "/Back.bmp", testing::BmpFile(4, 4, Rgb(255, 0, 0)));
  Run(R"(SetProjectParam("PAGEBG","COLOR=0,0,255"))");
  // (75,5) lies outside every object on page A, so it shows the page background.
  EXPECT_EQ(Pixel(75, 5), kBlue);
  Run(R"(SetProjectParam("PAGEBG","DISPLAY=tile"))");
  EXPECT_EQ(window_->document().pages.currentPage->tileBackground, 1);
  Run(R"(SetProjectParam("PAGEBG","IMAGE= <SrcDir>\back.BMP"))");
  EXPECT_EQ(Pixel(75, 5), kRed);  // tiled over the page
  Run(R"(SetProjectParam("PAGEBG","IMAGE="))");
  EXPECT_EQ(Pixel(75, 5), kBlue);
  Run(R"(SetProjectParam("MASTERPAGEBG","COLOR=1,2,3"))");
  Run(R"(SetProjectParam("MASTERPAGEBG","FROMMASTER=1"))");  // the page's key only
  EXPECT_EQ(window_->document().pages.masterPage->backgroundColour, Rgb(1, 2, 3));
  // On MASTERPAGEBG the colour is applied but FROMMASTER is not.
  EXPECT_EQ(window_->document().pages.masterPage->useMasterBackground, 0);
  Run(R"(SetProjectParam("PAGEBG","FROMMASTER=TRUE"))");
  EXPECT_EQ(window_->document().pages.currentPage->useMasterBackground, 1);
  Run(R"(SetProjectParam("pagebg","COLOR=9,9,9"))");  // the target keeps its case
  EXPECT_NE(window_->document().pages.currentPage->backgroundColour, Rgb(9, 9, 9));
  Run(R"(SetProjectParam("FULLSCREENBG","COLOR=1,1,1"))");
  EXPECT_EQ(trace_.lines.back(), "unsupported:what=FULLSCREENBG");
}

}  // namespace
}  // namespace ksx
