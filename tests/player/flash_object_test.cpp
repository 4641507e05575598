// `Flash` objects: a movie written by our SWF writer plays over its rectangle on the
// loop's clock, scripts drive it and read it back, and the code it sends with
// fscommand("ksx", ...) runs as a script.
#include <algorithm>
#include <string>

#include "media/swf/swf_action_assembler.h"
#include "media/swf/swf_movie.h"
#include "media/swf/swf_writer.h"
#include "player_fixture.h"

namespace ksx::test {
namespace {

using swf::Rgba;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

// Assembles action text into bytecode. On failure the test is marked failed and a single zero byte
// is returned, so the movie still builds.
std::vector<uint8_t> Code(std::string_view text) {
  std::string error;
  auto code = swf::AssembleActions(text, &error);
  EXPECT_TRUE(code) << error;
  return code.value_or(std::vector<uint8_t>{0});
}

// Builds a shape with one solid fill from x0,y0 to x1,y1, in twentieths of a pixel as SWF
// measures: 200 to 800 covers pixels 10 to 40 of the movie.
swf::ShapeBuilder Box(Rgba colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  swf::ShapeBuilder s;
  s.use(s.addFill(swf::SolidFill(colour)));
  s.rect(x0, y0, x1, y1);
  return s;
}

// 40 × 30 pixels at 4 frames a second on blue: red, then green, then a frame that hands
// the player script code, then a stop. A yellow button in the top-left corner hands
// over code when clicked.
std::vector<uint8_t> Movie() {
  // Version 6, a 40 by 30 frame at 4 frames a second and a blue background are the values the
  // movie's properties report back.
  swf::SwfWriter w(6, 40, 30, 4, {0, 0, 255, 255});
  const uint16_t red = w.defineShape(Box({255, 0, 0, 255}, 200, 0, 800, 600));
  const uint16_t green = w.defineShape(Box({0, 255, 0, 255}, 200, 0, 800, 600));
  const uint16_t yellow = w.defineShape(Box({255, 255, 0, 255}, 0, 0, 100, 100));
  // The yellow square is every state of the button and its hit area. Releasing over it sends
  // fscommand "ksx" with one line of script.
  const uint16_t button = w.defineButton({{swf::kButtonUp | swf::kButtonOver | swf::kButtonDown | swf::kButtonHit,
                                           yellow, 1, {}}},
                                         {{swf::kOverDownToOverUp, Code("getUrl 'FSCommand:ksx' 'clicks = clicks + 1'")}});
  swf::TimelineWriter& t = w.timeline();
  // Red sits at depth 1 and the button at depth 2, so replacing depth 1 with green in the second
  // frame leaves the button in place.
  t.place(red, 1).place(button, 2);
  t.actions(Code("push 'score' '12.5'\nsetVariable\npush 'name' 'abc'\nsetVariable")).showFrame();
  t.remove(1).place(green, 1).showFrame();
  // The command name is upper-case here, and fromMovie still counts, so either case reaches the
  // player.
  t.actions(Code("getUrl 'FSCommand:KSX' 'fromMovie = fromMovie + 1'")).showFrame();
  t.actions(Code("stop")).showFrame();
  return w.finish();
}

// One page with the movie over [20, 10, 60, 40] on a white page; `settings` are
// more fields of the Flash object.
std::string Project(const std::string& settings = R"("param5": 1)") {
  // The white rectangle covers the page, so anything not white comes from the movie. The Flash
  // object's rectangle is exactly the movie's 40 by 30.
  return R"j({
  "settings": {"pageWidth": 100, "pageHeight": 60},
  "pages": [{"name": "One", "objects": [
    {"kind": "Rectangle", "name": "Back", "rect": [0, 0, 100, 60], "colourA": "#FFFFFF", "colourB": "#FFFFFF"},
    {"kind": "Flash", "name": "Movie", "rect": [20, 10, 60, 40], "caption": "<SrcDir>\\intro.swf", )j" +
         settings + R"j(}
  ]}, {"name": "Two"}]
})j";
}

class FlashObjectTest : public PlayerTest {
 protected:
  void Show(const std::string& settings = R"("param5": 1)") {
    WriteFile(dir_ + "/intro.swf", Movie());
    Package(Project(settings));
    ASSERT_TRUE(StartAndShow());
  }
  bool Traced(const std::string& line) {
    return std::find(trace_.lines.begin(), trace_.lines.end(), line) != trace_.lines.end();
  }
};

TEST_F(FlashObjectTest, TheMoviePlaysOverItsRectangleOnTheLoopsClock) {
  Show();
  EXPECT_EQ(Pixel(30, 20), kRed);
  EXPECT_EQ(Pixel(22, 20), kBlue) << "the movie's background fills the rest of its frame";
  EXPECT_EQ(Pixel(20, 10), kYellow);
  EXPECT_EQ(Pixel(10, 20), kWhite) << "nothing is drawn beside the object";
  // At 4 frames a second a frame lasts 250 ms, so the second frame's green is now showing.
  RunFor(250);
  EXPECT_EQ(Pixel(30, 20), kGreen);
  // The third and fourth frames change nothing on screen, so green stays through the stop.
  RunFor(1000);
  EXPECT_EQ(Pixel(30, 20), kGreen) << "the movie stopped on its last frame";
  EXPECT_EQ(Number("fromMovie"), 1) << "the code the movie sent ran once";
  // Leaving the page drops the movie; coming back starts it again.
  RunText("Page(\"Two\")", 100);
  RunText("Page(\"One\")", 100);
  EXPECT_EQ(Pixel(30, 20), kRed);
}

TEST_F(FlashObjectTest, SettingsApplyAsTheMovieIsLoaded) {
  struct Case {
    const char* settings;
    uint32_t atStart, later;
    const char* quality;
  };
  // param4 picks the quality (3 HIGH, 0 LOW, 2 MEDIUM). With param5 0 the movie stays on its first
  // frame.
  const Case cases[] = {
      {R"("param5": 0, "param4": 3)", kRed, kRed, "HIGH"},  // no autoplay
      {R"("param5": 1, "option2": 1, "option3": 1, "param4": 0)", kGreen, kGreen, "LOW"},
      {R"("param5": 0, "option1": 1, "colourA": "#804020", "param4": 2)", kRed, kRed, "MEDIUM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Show(c.settings);
    EXPECT_EQ(Pixel(30, 20), c.atStart);
    RunFor(300);
    EXPECT_EQ(Pixel(30, 20), c.later);
    RunText("FlashGetProp(\"Movie\",\"quality,q$\")");
    EXPECT_EQ(Text("q$"), c.quality);
  }
  // This is checked after the loop, so it reads the last case, which sets option1 and colourA.
  EXPECT_EQ(Pixel(22, 20), 0x804020u) << "the object's background colour replaces the movie's";
}

TEST_F(FlashObjectTest, ScriptsReadAndWriteTheMoviesVariables) {
  Show();
  // The movie set score and name in its first frame, so both can be read as soon as it is shown.
  RunText(
      "FlashGetVar(\"Movie\",\"score,Score\")\r\n"
      "FlashGetVar(\"Movie\",\"name,Name\")\r\n"
      "word$ = 'hi'\r\n"
      "FlashSetVar(\"Movie\",\"greeting,word$\")\r\n"
      "FlashGetVar(\"Movie\",\"greeting,Greeting\")\r\n"
      "FlashSetVar(\"Movie\",\"nocomma\")\r\n"
      "FlashGetVar(\"Movie\",\"nocomma,Missing\")\r\n"
      "FlashGetVar(\"Nothing\",\"score,Other\")");
  EXPECT_EQ(Number("Score"), 12.5) << "a text that reads as a number sets the numeric variable";
  EXPECT_EQ(Text("Name"), "abc");
  EXPECT_EQ(Text("Greeting"), "hi") << "the value part is resolved as a text argument";
  EXPECT_EQ(Text("Missing"), "") << "a pair without a comma sets nothing";
  EXPECT_EQ(window_->variables().lookup("Other"), nullptr) << "no object, no variable";
}

TEST_F(FlashObjectTest, FramesAndActionsMoveTheTimeline) {
  // Without autoplay, each step starts from where the one before left the movie. Frames count from
  // 0, so the four frames are 0 to 3.
  Show(R"("param5": 0)");
  struct Step {
    const char* script;
    int32_t frame;
    const char* playing;
  };
  const Step steps[] = {
      {"FlashSetFrame(\"Movie\",\"1\")", 1, "false"},
      {"Flash(\"Movie\",\"Forward\")", 2, "false"},
      {"Flash(\"Movie\",\"back\")", 1, "false"},
      {"Flash(\"Movie\",\"REWIND\")", 0, "false"},
      {"Flash(\"Movie\",\"Play\")", 0, "true"},
      {"Flash(\"Movie\",\"Stop\")", 0, "false"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.script);
    RunText(std::string(s.script) + "\r\nFlashGetFrame(\"Movie\",\"f\")\r\nFlashGetFrame(\"Movie\",\"f$\")\r\n" +
            "FlashGetProp(\"Movie\",\"playing,p$\")");
    EXPECT_EQ(Number("f"), s.frame);
    EXPECT_EQ(Text("f$"), std::to_string(s.frame));
    EXPECT_EQ(Text("p$"), s.playing);
  }
  // Stop came while the movie was still at frame 0, so the view shows the first frame's red.
  EXPECT_EQ(Pixel(30, 20), kRed);
}

TEST_F(FlashObjectTest, PropertiesDescribeTheMovie) {
  Show();
  // Property names match whatever their case. The movie name drops its folder, bgcolor is the
  // background as hex, and an unknown property gives empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"TotalFrames", "4"},    {"originalwidth", "40"}, {"originalheight", "30"}, {"fileversion", "6"},
      {"playerversion", "7"},  {"movie", "intro.swf"},  {"scale", "ShowAll"},     {"bgcolor", "0000FF"},
      {"quality", "LOW"},     {"playing", "true"},     {"colour", ""},
  };
  for (const auto& [property, text] : cases) {
    SCOPED_TRACE(property);
    RunText("FlashGetProp(\"Movie\",\"" + std::string(property) + ",v$\")");
    EXPECT_EQ(Text("v$"), text);
  }
}

TEST_F(FlashObjectTest, ALoadedFileThatIsNoMovieLeavesAnEmptyView) {
  Show();
  // These six bytes are no playable movie, so fileversion reads -1 and the white page shows
  // through.
  WriteFile(dir_ + "/broken.swf", std::vector<uint8_t>{'F', 'W', 'S', 6, 1, 2});
  RunText("Flash(\"Movie\",\"<SrcDir>\\broken.swf\")\r\nFlashGetProp(\"Movie\",\"fileversion,v$\")");
  EXPECT_EQ(Text("v$"), "-1");
  EXPECT_EQ(Pixel(30, 20), kWhite);
  // The movie property reports the file name as the command wrote it.
  RunText("Flash(\"Movie\",\"<SrcDir>\\INTRO.SWF\")\r\nFlashGetProp(\"Movie\",\"movie,m$\")");
  EXPECT_EQ(Text("m$"), "INTRO.SWF");
  EXPECT_EQ(Pixel(30, 20), kRed) << "another movie loads over the same host";
}

TEST_F(FlashObjectTest, ClicksReachTheMovieAndRightClicksStopThere) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    // Clearing the trace keeps the earlier pass's lines from satisfying the check.
    trace_.clear();
    Show(hidden ? R"("param5": 0, "param3": 1)" : R"("param5": 0)");
    // 22,12 lies inside the yellow button, which covers the page from 20,10 to 25,15.
    ClickAfter(10, 22, 12);
    RunFor(50);
    EXPECT_EQ(Number("clicks"), 1) << "the button's fscommand ran as a script";
    InputEvent right;
    right.kind = InputKind::MouseDown;
    right.button = MouseButton::Right;
    right.x = 30;
    right.y = 20;
    loop_->postInput(right);
    RunFor(10);
    // With param3 set, the right press leaves no trace line. Without it, the context menu is
    // reported unsupported.
    EXPECT_EQ(Traced("unsupported:what=the Flash context menu"), !hidden);
  }
}

TEST_F(FlashObjectTest, AHiddenObjectGetsItsMovieWhenShown) {
  WriteFile(dir_ + "/intro.swf", Movie());
  Package(Project(R"("param5": 1, "hidden": 1, "initiallyHidden": 1)"));
  ASSERT_TRUE(StartAndShow());
  EXPECT_EQ(Pixel(30, 20), kWhite);
  RunText("Show(\"Movie\")");
  EXPECT_EQ(Pixel(30, 20), kRed);
  RunText("Hide(\"Movie\")");
  EXPECT_EQ(Pixel(30, 20), kWhite);
}

TEST_F(FlashObjectTest, AMovieOnTheMasterLayerGoesOnAcrossPages) {
  WriteFile(dir_ + "/intro.swf", Movie());
  Package(R"j({"settings": {"pageWidth": 100, "pageHeight": 60},
    "pages": [{"name": "One"}, {"name": "Two"}],
    "masterLayer": {"objects": [
      {"kind": "Flash", "name": "Movie", "rect": [20, 10, 60, 40], "caption": "<SrcDir>\\intro.swf", "param5": 1}]}})j");
  ASSERT_TRUE(StartAndShow());
  EXPECT_EQ(Pixel(30, 20), kRed);
  // After 400 ms the movie has moved on to its second frame across the page change. A master-layer
  // object is addressed as "Master Layer::Movie".
  RunText("Page(\"Two\")", 400);
  EXPECT_EQ(CurrentPage(), "Two");
  EXPECT_EQ(Pixel(30, 20), kGreen) << "the movie was not started again";
  // This read sees frame 1. The 1000 ms that follow carry the movie to frame 3 before the next
  // read.
  RunText("FlashGetFrame(\"Master Layer::Movie\",\"f\")", 1000);
  EXPECT_EQ(Number("f"), 1);
  RunText("FlashGetFrame(\"Master Layer::Movie\",\"f\")");
  EXPECT_EQ(Number("f"), 3) << "it stopped on its last frame";
}

}  // namespace
}  // namespace ksx::test
