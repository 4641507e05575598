// Commands that show, hide, move, reorder, fill and delete objects, and animated
// pictures, seen on the presented client area and in the document.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "player/player_fixture.h"
#include "codecs/gif_test_support.h"

namespace ksx {
namespace {

using test::PlayerTest;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// Encodes bytes as standard Base64 so the picture data can sit inside a JSON string. Each group of
// three bytes becomes four digits. A last group of one or two bytes is padded with two or one '='
// signs; for example, two bytes give three digits and one '='.
std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes big-endian into 24 bits and reads missing bytes as zero. The bounds
    // checks keep every read inside the vector.
    const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    // The third and fourth digits are written only when the second and third bytes exist;
    // otherwise '=' takes their place.
    out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// One page of 40 × 30 white pixels holding `objects`.
std::string OnePage(const std::string& objects) {
  // Splices the caller's comma-separated JSON objects into page A's "objects" array as they stand,
  // without escaping, so the text must already be valid JSON.
  return R"({"settings": {"pageWidth": 40, "pageHeight": 30}, "pages": [{"name": "A", "objects": [)" + objects +
         "]}]}";
}

TEST_F(PlayerTest, HideShowAndInvertRepaintGroupMembersWhereverTheyAre) {
  // The group's own rectangle covers none of its members: the repaint must.
  Package(OnePage(R"({"kind": "Rectangle", "name": "R1", "rect": [2, 2, 10, 10], "colourA": "#FF0000", "colourB": "#FF0000"},
                     {"kind": "Rectangle", "name": "R2", "rect": [12, 2, 20, 10], "colourA": "#0000FF", "colourB": "#0000FF"},
                     {"kind": "Group", "name": "G", "rect": [30, 20, 31, 21], "members": ["R1", "R2", "Missing"]})"));
  ASSERT_TRUE(StartAndShow());
  ASSERT_EQ(Pixel(5, 5), kRed);
  ASSERT_EQ(Pixel(15, 5), kBlue);
  struct Case {
    const char* command;
    uint32_t r1, r2;
  };
  // Each case gives the colours expected at R1's and R2's centres after its command. The commands
  // run in order on the same page. Hiding G hides both members, and Invert("R1") flips only R1
  // back. The lower-case "g" matches nothing, so R2 stays white until Show("G"). The two
  // Invert("G") calls toggle both members off and on again, and "Missing" in the member list is
  // passed over.
  const Case cases[] = {
      {"Hide(\"G\")", kWhite, kWhite},  {"Invert(\"R1\")", kRed, kWhite}, {"Show(\"g\")", kRed, kWhite},  // names match exactly
      {"Show(\"G\")", kRed, kBlue},     {"Invert(\"G\")", kWhite, kWhite}, {"Invert(\"G\")", kRed, kBlue},
      {"Hide(\"A::r2\")", kRed, kWhite},  // after "::" the case is ignored
  };
  // The cases build on one another, so changing their order changes every later expectation.
  for (const Case& c : cases) {
    RunText(c.command);
    EXPECT_EQ(Pixel(5, 5), c.r1) << c.command;
    EXPECT_EQ(Pixel(15, 5), c.r2) << c.command;
  }
}

TEST_F(PlayerTest, ReorderObjectChangesWhatIsOnTop) {
  Package(OnePage(R"({"kind": "Rectangle", "name": "R1", "rect": [0, 0, 20, 20], "colourA": "#FF0000", "colourB": "#FF0000"},
                     {"kind": "Rectangle", "name": "R2", "rect": [10, 10, 30, 30], "colourA": "#0000FF", "colourB": "#0000FF"},
                     {"kind": "Rectangle", "name": "R3", "rect": [35, 25, 40, 30]})"));
  ASSERT_TRUE(StartAndShow());
  ASSERT_EQ(Pixel(15, 15), kBlue);
  struct Case {
    const char* command;
    uint32_t overlap;
  };
  // R1, R2 and R3 start stacked in that order, and (15,15) shows whichever of R1 and R2 is higher.
  // "front" gives R2,R3,R1 (red), "BACK" gives R1,R2,R3 (blue), R2 "BACKWARD" gives R2,R1,R3 (red)
  // and R2 "Forward" restores R1,R2,R3 (blue). "FORWARD,x" still lifts R1 one place above R2
  // (red). R3 is there so that one step forward differs from front.
  const Case cases[] = {
      {"ReorderObject(\"R1\",\"front\")", kRed},     {"ReorderObject(\"R1\",\"BACK\")", kBlue},
      {"ReorderObject(\"R2\",\"BACKWARD\")", kRed},  {"ReorderObject(\"R2\",\"Forward\")", kBlue},
      {"ReorderObject(\"R1\",\"FORWARD,x\")", kRed}, {"ReorderObject(\"R1\",\"TOP\")", kRed},  // unknown: nothing
  };
  for (const Case& c : cases) {
    RunText(c.command);
    EXPECT_EQ(Pixel(15, 15), c.overlap) << c.command;
  }
}

TEST_F(PlayerTest, MoveToArrivesAlongItsEasing) {
  struct Case {
    const char* mode;
    int32_t atStepFive;
  };
  // Each mode is appended to the "100,20,10" argument. Moving linearly, Ball is halfway (50) at
  // step five of ten; EASYTO is ahead at 70 and easyfrom behind at 20. The last mode is lower case
  // with a trailing space and is still recognised.
  const Case cases[] = {{"", 50}, {",EASYTO", 70}, {",easyfrom ", 20}};
  for (const Case& c : cases) {
    Package(R"j({"settings": {"pageWidth": 120, "pageHeight": 40}, "pages": [{"name": "A",
                 "enterScript": {"source": ["MoveTo(\"Ball\",\"100,20,10)j" +
            std::string(c.mode) + R"j(\")", "after = 1"]},
                 "objects": [{"kind": "Rectangle", "name": "Ball", "rect": [0, 0, 10, 10]}]}]})j");
    ASSERT_TRUE(Start());
    window_->InitWindow();
    // The move starts with the enter script at 10 ms and takes 6 ms a step.
    std::vector<int32_t> seen;
    // Samples fall 3 ms into each 6 ms step, away from the step edges. Step five is read at 10 +
    // 24 + 3 = 37 ms.
    for (int step = 1; step <= 10; ++step)
      loop_->scheduleCall(10 + 6 * (step - 1) + 3, [&] { seen.push_back(Find("Ball")->rect.left); });
    RunFor(200);
    ASSERT_EQ(seen.size(), 10u) << c.mode;
    EXPECT_EQ(seen[4], c.atStepFive) << c.mode;
    EXPECT_EQ(Find("Ball")->rect, (Rect{100, 20, 110, 30})) << c.mode;
    // The enter script carries on past MoveTo to set after.
    EXPECT_EQ(Number("after"), 1) << c.mode;
  }
}

TEST_F(PlayerTest, ObjectsDeletedWhileScriptsUseThemAreNeverTouchedAgain) {
  Package(R"j({"settings": {"pageWidth": 120, "pageHeight": 40}, "pages": [{"name": "A", "objects": [
      {"kind": "Rectangle", "name": "Ball", "rect": [0, 0, 10, 10],
       "scripts": [[], {"source": ["DeleteObject(\"Ball\")", "Pause(\"50\")", "late = 1"]}]},
      {"kind": "Rectangle", "name": "Box", "rect": [0, 20, 10, 30]},
      {"kind": "Script", "name": "Killer", "scripts": [[], {"source": "DeleteObject(\"Box\")"}]}]}],
      "masterLayer": {"objects": [{"kind": "Rectangle", "name": "CBK_Logo", "rect": [0, 0, 5, 5]}]}})j");
  ASSERT_TRUE(StartAndShow());
  const Page& page = *window_->document().pages.currentPage;
  // The three objects are Ball, Box and the Killer script object; CBK_Logo is held on the master
  // layer, not in this list.
  ASSERT_EQ(page.objects.size(), 3u);

  // Deleted once however often it is asked for, and usable until the script yields.
  RunText("DeleteObject(\"Box\")\r\nDeleteObject(\"Box\")\r\nHide(\"Box\")\r\nhidden = 1");
  EXPECT_EQ(Number("hidden"), 1);
  EXPECT_EQ(Find("Box"), nullptr);
  EXPECT_EQ(page.objects.size(), 2u);

  // An object deleted by its own script: the run ends when the deletion happens.
  RunText("RunScript(\"Ball\")\r\nafter = 1", 200);
  EXPECT_EQ(Find("Ball"), nullptr);
  // late stays 0 even though the 200 ms run outlasts the 50 ms pause, so the run ended rather than
  // just waiting.
  EXPECT_EQ(Number("late"), 0);
  EXPECT_EQ(Number("after"), 1);

  // A CBK_ object is found on the master layer and leaves it.
  RunText("DeleteObject(\"CBK_Logo\")");
  EXPECT_TRUE(window_->document().pages.masterLayer->objects.empty());
}

TEST_F(PlayerTest, MoveToStopsWhenATimerDeletesWhatItMoves) {
  // Killer's timer fires 30 ms in, during a 50-step move at 6 ms a step. The move must stop
  // without touching the deleted Ball, and the enter script must still reach after = 1.
  Package(R"j({"settings": {"pageWidth": 120, "pageHeight": 40}, "pages": [{"name": "A",
      "enterScript": {"source": ["ScriptTimer(\"Killer\",\"30\")", "MoveTo(\"Ball\",\"100,0,50\")", "after = 1"]},
      "objects": [{"kind": "Rectangle", "name": "Ball", "rect": [0, 0, 10, 10]},
                  {"kind": "Script", "name": "Killer", "scripts": [[], {"source": "DeleteObject(\"Ball\")"}]}]}]})j");
  ASSERT_TRUE(StartAndShow());  // 100 ms: the whole move would have taken 300
  EXPECT_EQ(Find("Ball"), nullptr);
  EXPECT_EQ(Number("after"), 1);
}

TEST_F(PlayerTest, DisplayValueAndLoadTextFillObjectsAndVariables) {
  // The file is written as Note.txt but loaded below as note.TXT, so the lookup is expected to
  // ignore case.
  std::ofstream(dir_ + "/Note.txt") << "from a file";
  struct Case {
    const char* command;
    const char* object;  // whose caption is checked, or a text variable
    std::string expected;
  };
  // Each case starts from a fresh package. When an object has the checked name its caption is
  // read; otherwise a text variable of that name is read. For the edit box the check reads e$, its
  // action target, rather than the box's caption.
  const Case cases[] = {
      {"DisplayValue(\"T\",\"3.5\")", "T", "3.5"},
      {"n = 2\r\nDisplayValue(\"T\",\"n*3\")", "T", "6"},
      {"s$ = 'hey'\r\nDisplayValue(\"T\",\"s$\")", "T", "hey"},
      {"LoadText(\"T\",\"STRING:hello\")", "T", "hello"},
      {"LoadText(\"T\",\"FILE:<SrcDir>\\note.TXT\")", "T", "from a file"},
      {"LoadText(\"T\",\"notes\\missing.txt\")", "T", "notes\\missing.txt"},  // not a file name
      {"LoadText(\"T\",\"STRING:<List>2\")", "T", ""},  // no such song
      {"LoadText(\"v$\",\"STRING:into a variable\")", "v$", "into a variable"},
      {"DisplayValue(\"Edit\",\"42\")", "e$", "42"},
  };
  for (const Case& c : cases) {
    Package(OnePage(R"({"kind": "Text", "name": "T", "rect": [0, 0, 30, 10], "caption": "before"},
                       {"kind": "EditBox", "name": "Edit", "rect": [0, 10, 30, 20], "actionTarget": "e$",
                        "actionParameters": "e", "option3": 1})"));
    ASSERT_TRUE(StartAndShow());
    RunText(c.command);
    const std::string got = Find(c.object) ? Find(c.object)->caption : Text(c.object);
    EXPECT_EQ(got, c.expected) << c.command;
  }
  // Only the last case's package is still loaded, so this reads what DisplayValue("Edit","42")
  // wrote into e, the box's action parameter.
  EXPECT_EQ(Number("e"), 42);  // the edit box's number as an integer
}

TEST_F(PlayerTest, TextCommandsDoWhatTheTargetsKindAddsToTheText) {
  Package(OnePage(R"({"kind": "Paragraph", "name": "P", "rect": [0, 0, 40, 12],
                      "caption": "one two three four five six seven eight nine ten"},
                     {"kind": "EditBox", "name": "Edit", "rect": [0, 14, 40, 24], "actionTarget": "e$",
                      "actionParameters": "e", "option3": 2},
                     {"kind": "Text", "name": "T", "rect": [0, 24, 40, 30], "caption": "t"})"));
  ASSERT_TRUE(StartAndShow());
  PageObject& paragraph = *Find("P");
  ASSERT_TRUE(paragraph.run.paragraph) << "drawn once";
  paragraph.run.paragraph->firstLine = 2;
  RunText("LoadText(\"P\",\"STRING:one two three four five six seven eight nine ten\")");
  EXPECT_TRUE(!paragraph.run.paragraph || paragraph.run.paragraph->firstLine == 0)
      << "the same text loaded again shows from the top";

  RunText("LoadText(\"Edit\",\"STRING:2.5\")");
  EXPECT_EQ(Text("e$"), "2.5");
  EXPECT_EQ(Number("e"), 2.5) << "a real-number box feeds its number";

  PageObject& box = *Find("Edit");
  // The box starts without focus, and its edit state may not exist yet.
  EXPECT_FALSE(box.run.edit && box.run.edit->focused);
  RunText("Show(\"Edit\")");
  ASSERT_TRUE(box.run.edit);
  EXPECT_TRUE(box.run.edit->focused) << "Show on a shown box gives it the keys";
  RunText("Show(\"T\")");
  EXPECT_TRUE(box.run.edit->focused) << "other kinds take no focus";
}

TEST_F(PlayerTest, AnimatedPicturesStepAtTheirSpeedAndEndAsAsked) {
  // Three 2 × 2 frames over a two-colour palette. The frames' own delay is the same in every case,
  // while the expected interval follows option4.
  testing::GifBuilder gif(2, 2, {0x0000FF, 0x00FF00});
  for (int i = 0; i < 3; ++i) gif.control(10).image({0, 0, 2, 2, {0, 1, 1, 0}});
  const std::string data = Base64(gif.bytes());
  struct Case {
    int speed, loop;
    int64_t interval;
  };
  // option4 sets the step interval in ms, and a non-zero option1 makes the animation loop.
  const Case cases[] = {{50, 0, 50}, {100, 0, 100}, {50, 1, 50}};
  for (const Case& c : cases) {
    Package(OnePage(R"({"kind": "AnimatedGif", "name": "Spin", "rect": [0, 0, 2, 2], "timerId": 12, "style2": 1,
                        "style3": 1, "option7": 1, "option1": )" +
                    std::to_string(c.loop) + R"(, "option4": )" + std::to_string(c.speed) + R"(, "gifData": ")" + data +
                    R"(", "scripts": [[], {"source": "ended = ended + 1"}]})"));
    ASSERT_TRUE(Start());
    window_->InitWindow();
    const PageObject& spin = *Find("Spin");
    std::vector<int32_t> frames;
    for (int tick = 1; tick <= 3; ++tick) {
      // Sampling 1 ms after each interval reads the frame set by that tick. After three ticks a
      // looping picture has wrapped from frame 2 to 0. A non-looping one stays on its last frame,
      // hides itself, runs its script once and drops timer 12.
      loop_->run(c.interval * tick + 1);
      frames.push_back(spin.param2);
    }
    const bool loops = c.loop != 0;
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, loops ? 0 : 2})) << c.speed;
    EXPECT_EQ(spin.hidden, loops ? 0 : 1) << c.speed;
    EXPECT_EQ(Number("ended"), loops ? 0 : 1) << c.speed;
    EXPECT_EQ(loop_->hasTimer(12), loops) << c.speed;
  }

  // Without auto-play it waits for AGifPlay; AGifStop keeps its frame, AGifReset rewinds.
  Package(OnePage(R"({"kind": "AnimatedGif", "name": "Spin", "rect": [0, 0, 2, 2], "timerId": 12, "option1": 1,
                      "option4": 100, "gifData": ")" + data + R"("})"));
  ASSERT_TRUE(StartAndShow());
  const PageObject& spin = *Find("Spin");
  // At speed 100, 300 ms would be three steps, yet the frame stays 0 because nothing has started
  // the animation.
  RunFor(300);
  EXPECT_EQ(spin.param2, 0);
  RunText("AGifPlay(\"Spin\")");
  // 150 ms at a 100 ms interval is exactly one step.
  RunFor(150);
  EXPECT_EQ(spin.param2, 1);
  RunText("AGifStop(\"Spin\")");
  RunFor(300);
  EXPECT_EQ(spin.param2, 1);
  EXPECT_FALSE(loop_->hasTimer(12));
  // Reset goes back to frame 0 without starting the timer again.
  RunText("AGifReset(\"Spin\")");
  EXPECT_EQ(spin.param2, 0);
  EXPECT_FALSE(loop_->hasTimer(12));
}

}  // namespace
}  // namespace ksx
