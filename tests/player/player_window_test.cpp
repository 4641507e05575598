/*
 * Drives the player window through the PlayerTest fixture: each test packages a JSON document with
 * Package, starts it with Start or StartAndShow, sometimes with command-line arguments or a screen
 * size, and checks the headless display_, the session, the variable store and the lines in trace_.
 * Case tables repackage and restart inside one test body, one start per case. Scripts arrive
 * through page and master-layer objects or as messages posted to loop_. Closing is driven either
 * by session() calls or by a close input posted to loop_.
 */
#include "app/player_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player_fixture.h"

namespace ksx {
namespace {

using test::Build;
using test::PlayerTest;
using test::WriteFile;
using test::kId;

TEST_F(PlayerTest, WindowTakesSizeStyleAndPlaceFromTheHeader) {
  struct Case {
    const char* settings;
    WindowStyle style;
    // The expected rectangle is the client area plus its frame, centred: 400 × 300 with the dialog
    // frame is 406 × 329, so x = (1024 − 406) / 2 = 309 and y = (768 − 329) / 2 = 219 after
    // integer division; the resizable frame gives 416 × 339 at (304, 214), and without a caption
    // there is no frame, 400 × 300 at (312, 234).
    Rect window;  // outer rectangle on a 1024 × 768 screen
  };
  const Case cases[] = {
      // A captioned window that cannot be resized has the thinner dialog frame.
      {R"("pageWidth": 400, "pageHeight": 300)", {true, true, false, false}, {309, 219, 309 + 406, 219 + 329}},
      {R"("pageWidth": 400, "pageHeight": 300, "resizable": 1, "maximizeBox": 1)", {true, true, true, true},
       {304, 214, 304 + 416, 214 + 339}},
      {R"("pageWidth": 400, "pageHeight": 300, "showCaption": 0, "resizable": 1, "minimizeBox": 0)",
       {false, false, false, false}, {312, 234, 712, 534}},
  };
  // Without a caption all four style flags are false, even though the third case asks for
  // resizing.
  for (const Case& c : cases) {
    Package(std::string(R"({"settings": {)") + c.settings + R"(, "title": "Demo \u00e9"}, "pages": [{}]})");
    ASSERT_TRUE(StartAndShow()) << c.settings;
    EXPECT_EQ(display_->style(), c.style) << c.settings;
    // The client size equals the page size in every case; only the outer rectangle changes with
    // the style.
    EXPECT_EQ(display_->clientSize(), (WindowSize{400, 300})) << c.settings;
    EXPECT_EQ(display_->windowRect(), c.window) << c.settings;
    EXPECT_EQ(display_->title(), "Demo \xE9");
    EXPECT_TRUE(display_->isVisible());
  }
}

// Each case writes X and Y into the Demo section, then reloads profile_ from the same file before
// packaging, so the player starts with those values.
TEST_F(PlayerTest, RememberedPositionComesFromTheProfileSection) {
  struct Case {
    int x, y;
    Point expected;
  };
  // The centred case uses the 200 × 200 page's outer size of 206 × 229: x = (1024 − 206) / 2 = 409
  // and y = (768 − 229) / 2 = 269 after integer division.
  const Case cases[] = {
      {120, 40, {120, 40}},
      {-1, 5, {(1024 - 206) / 2, (768 - 229) / 2}},  // a negative value centres
      {0, 0, {0, 0}},                                // applied once the window shows
  };
  for (const Case& c : cases) {
    IniProfileStore(dir_ + "/profile.ini").setInt("Demo", "X", c.x);
    IniProfileStore(dir_ + "/profile.ini").setInt("Demo", "Y", c.y);
    profile_ = IniProfileStore(dir_ + "/profile.ini");
    Package(R"({"settings": {"pageWidth": 200, "pageHeight": 200, "rememberPosition": 1,
                "profileSection": "Demo"}, "pages": [{}]})");
    ASSERT_TRUE(StartAndShow());
    EXPECT_EQ(display_->position(), c.expected) << c.x << "," << c.y;
  }
  // Closing writes the position back.
  display_->setPosition({77, 88});
  // CloseNow stores the current position, so the values set just before are what a fresh store
  // reads back from the file.
  window_->session().CloseNow();
  EXPECT_EQ(IniProfileStore(dir_ + "/profile.ini").getInt("Demo", "X", -1), 77);
  EXPECT_EQ(IniProfileStore(dir_ + "/profile.ini").getInt("Demo", "Y", -1), 88);
}

TEST_F(PlayerTest, CommandLineDocumentWinsWhenItOpens) {
  Package(R"({"pages": [{"name": "Packaged"}]})");
  WriteFile(dir_ + "/Other.ksd", Build(R"({"pages": [{"name": "From the command line"}]})"));

  // The file on disk is Other.ksd but the argument names other.KSD; both arguments stay in args(),
  // and CmdLineParam$[0] holds their count, 2.
  ASSERT_TRUE(StartAndShow({dir_ + "/other.KSD", "x"}));  // found ignoring letter case
  EXPECT_EQ(trace_.lines.front(), "page:name=From the command line");
  EXPECT_EQ(window_->session().args(), (std::vector<std::string>{dir_ + "/other.KSD", "x"}));
  EXPECT_EQ(window_->variables().getText("CmdLineParam$[0]"), "2");

  trace_.clear();
  // A document that does not exist falls back to the packaged one, and the trace holds only the
  // page line.
  ASSERT_TRUE(StartAndShow({dir_ + "/missing.ksd"}));
  EXPECT_EQ(trace_.lines, std::vector<std::string>{"page:name=Packaged"});  // and no message
}

TEST_F(PlayerTest, BrokenTrailersStopTheStart) {
  const std::vector<uint8_t> doc = Build(R"({"pages": [{}]})");
  PackageBuild pkg = BuildPackage(std::vector<uint8_t>{1, 2, 3}, doc, false, kId);
  ASSERT_TRUE(pkg.error.empty());

  // Each corruption changes one byte near the end of a copy of the same valid package, so each
  // failure shows its own number in the message.
  std::vector<uint8_t> noTrailer = pkg.bytes;
  noTrailer[noTrailer.size() - 6] = 'x';  // inside "STANDALONE"
  WriteFile(exe(), noTrailer);
  WriteFile(dir_ + "/doc.ksd", doc);
  EXPECT_FALSE(Start({dir_ + "/doc.ksd"}));  // the command line is never looked at
  EXPECT_EQ(trace_.lines, std::vector<std::string>{"message:title=player,text=Corrupted stand-alone file (1)"});

  trace_.clear();
  std::vector<uint8_t> badOffset = pkg.bytes;
  badOffset[badOffset.size() - 4] += 1;  // D one byte too far
  WriteFile(exe(), badOffset);
  // The offset fault reports number 2, distinct from the missing trailer's 1.
  EXPECT_FALSE(Start());
  EXPECT_EQ(trace_.lines, std::vector<std::string>{"message:title=player,text=Corrupted stand-alone file (2)"});
}

TEST_F(PlayerTest, NewWindowParameterChoosesTheStartPage) {
  Package(R"({"pages": [{"name": "One"}, {"name": "Two"}]})");
  WriteFile(dir_ + "/doc.ksd", Build(R"({"pages": [{"name": "A"}, {"name": "B"}]})"));
  // The parameter names page b and page B opens, so the page name is matched ignoring letter case.
  ASSERT_TRUE(StartAndShow({dir_ + "/doc.ksd", "VEDI|SA:NEW_WINDOW,b"}));
  EXPECT_EQ(trace_.lines.front(), "page:name=B");
  EXPECT_EQ(window_->session().args(), std::vector<std::string>{dir_ + "/doc.ksd"});  // the parameter stays hidden
}

TEST_F(PlayerTest, CloseHonoursTheExitObjectOfTheMasterLayer) {
  Package(R"({"pages": [{}], "masterLayer": {"objects": [{"kind": "Script", "name": "CBK_EXIT", "hidden": 1}]}})");
  ASSERT_TRUE(StartAndShow());
  // With a CBK_EXIT object on the master layer a close request does not close; the hidden object
  // is shown instead.
  window_->session().RequestClose();
  EXPECT_FALSE(window_->session().closed());
  EXPECT_EQ(window_->document().pages.masterLayer->objects[0]->hidden, 0);  // shown

  Package(R"({"pages": [{}]})");
  ASSERT_TRUE(StartAndShow());
  InputEvent close;
  close.kind = InputKind::CloseRequest;
  // Without that object, a close request posted as input closes the session once the loop runs,
  // and "exit" is the last trace line.
  loop_->postInput(close);
  loop_->run(200);
  EXPECT_TRUE(window_->session().closed());
  EXPECT_EQ(trace_.lines.back(), "exit");
}

TEST_F(PlayerTest, KioskModeAndDisplayModeAreUndoneOnClose) {
  Package(R"({"settings": {"kioskMode": 1, "displayModeRequest": 1, "displayMode": 1}, "pages": [{}]})");
  ASSERT_TRUE(StartAndShow());
  EXPECT_TRUE(display_->keyboardGrabbed());
  EXPECT_TRUE(display_->screenSaverInhibited());
  // displayMode 1 is 800 × 600; closing then releases the keyboard, the screen saver and the
  // screen mode.
  EXPECT_EQ(display_->fullScreenMode(), (WindowSize{800, 600}));
  window_->session().CloseNow();
  EXPECT_FALSE(display_->keyboardGrabbed());
  EXPECT_FALSE(display_->screenSaverInhibited());
  EXPECT_FALSE(display_->fullScreenMode());
}

TEST_F(PlayerTest, DisplayModeRequestsFollowTheScreen) {
  struct Case {
    const char* settings;
    WindowSize screen;
    std::optional<WindowSize> mode;
  };
  // Request 1 changes the mode only when the screen is larger than the mode asked for: mode 3,
  // 1024 × 768, on an 800 × 600 screen stays unchanged, as does mode 1 on an 800-wide screen,
  // while request 2 switches regardless. An unknown mode number becomes 640 × 480.
  const Case cases[] = {
      {R"("displayModeRequest": 1, "displayMode": 3)", {800, 600}, std::nullopt},         // smaller screen
      {R"("displayModeRequest": 2, "displayMode": 3)", {800, 600}, WindowSize{1024, 768}},  // forced
      {R"("displayModeRequest": 1, "displayMode": 1)", {800, 600}, std::nullopt},         // already that wide
      {R"("displayModeRequest": 1, "displayMode": 9)", {1024, 768}, WindowSize{640, 480}},  // unknown: 640 × 480
  };
  for (const Case& c : cases) {
    Package(std::string(R"({"settings": {)") + c.settings + R"(}, "pages": [{}]})");
    ASSERT_TRUE(StartAndShow({}, c.screen));
    EXPECT_EQ(display_->fullScreenMode(), c.mode) << c.settings;
  }
}

TEST_F(PlayerTest, CaptionlessWindowTakesItsShape) {
  // %d takes the showCaption value; the 512-byte buffer holds the whole formatted text.
  const char* shaped = R"({"settings": {"showCaption": %d, "windowShape": 1, "pageWidth": 20, "pageHeight": 20},
                          "shapePoints": [[0,0],[10,0],[10,10],[0,10]], "pages": [{}]})";
  char json[512];
  std::snprintf(json, sizeof json, shaped, 0);
  Package(json);
  ASSERT_TRUE(StartAndShow());
  // The outline includes the square's far corner (10, 10) and excludes a point one pixel past its
  // right side.
  ASSERT_TRUE(display_->outline());
  EXPECT_TRUE(display_->outline()->contains({10, 10}));
  EXPECT_FALSE(display_->outline()->contains({11, 5}));

  // With the caption shown, windowShape has no effect and the window has no outline.
  std::snprintf(json, sizeof json, shaped, 1);
  Package(json);
  ASSERT_TRUE(StartAndShow());
  EXPECT_FALSE(display_->outline());
}

TEST_F(PlayerTest, PaintFillsThePageBackground) {
  Package(R"({"settings": {"pageWidth": 8, "pageHeight": 4}, "pages": [{"backgroundColour": "#102030"}]})");
  ASSERT_TRUE(StartAndShow());
  loop_->paintNow();
  const Surface32& shown = display_->presented();
  ASSERT_EQ(shown.width, 8);
  ASSERT_EQ(shown.height, 4);
  // The 8 × 4 page has 32 pixels, so indexes 0 and 31 are its first and last; the mask drops the
  // top byte and keeps the colour.
  EXPECT_EQ(shown.pixels[0] & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(shown.pixels[31] & 0xFFFFFF, 0x102030u);
}

}  // namespace
}  // namespace ksx

namespace ksx {
namespace {

TEST_F(PlayerTest, ScriptsRunOnEnteringAPageAndFromText) {
  Package(R"j({"pages": [{"name": "Start", "enterScript": {"source": [
                 "count = 41", "count = count + 1",
                 "RunScriptCode(\"greeting$ = 'hi'\", \"0\")",
                 "For i=1 To 3", "total = total + i", "Next i",
                 "PluginRun(\"Plug\",\"go\")", "PluginRun(\"Plug\",\"go\")"]}}],
              "masterLayer": {"objects": [{"kind": "Script", "name": "CBK_CMDLINE",
                 "scripts": [[], {"source": "seen$ = CmdLineParam$[0]"}]}]}})j");
  ASSERT_TRUE(StartAndShow());
  const VariableStore& vars = window_->variables();
  // total starts unset and sums 1 + 2 + 3 to 6, so an unset variable reads as zero; seen$ comes
  // from the CBK_CMDLINE script and is "0" because no arguments were given.
  EXPECT_EQ(vars.getNumber("count"), 42);
  EXPECT_EQ(vars.getNumber("total"), 6);
  EXPECT_EQ(vars.getText("greeting$"), "hi");
  EXPECT_EQ(vars.getText("seen$"), "0");
  // A command the player does not do yet is reported once.
  EXPECT_EQ(trace_.lines, (std::vector<std::string>{"page:name=Start", "unsupported:what=PluginRun"}));
}

TEST_F(PlayerTest, ScriptTextPostedToTheWindowShowsItsCompileErrorsWhenAsked) {
  Package(R"({"pages": [{}]})");
  ASSERT_TRUE(StartAndShow());
  trace_.clear();
  // The same text is posted twice, first with wParam 0 and then with 1.
  for (int show : {0, 1}) {
    Message m;
    m.id = PM_RUNSCRIPTTEXT;
    m.wParam = show;
    m.text = "ran = ran + 1\r\nFrobnicate(\"x\")";
    loop_->post(std::move(m));
    loop_->run(clock_->nowMs() + 10);
  }
  // ran reaches 2, so the first line runs on both posts despite the unknown function after it;
  // only the post with wParam 1 shows the error, which names the function in lower case and then
  // repeats the line.
  EXPECT_EQ(window_->variables().getNumber("ran"), 2);
  EXPECT_EQ(trace_.lines,
            std::vector<std::string>{"message:title=player,text=Unknown function frobnicate\nFrobnicate(\"x\")"});
}

TEST_F(PlayerTest, ExitObjectScriptDecidesAboutClosing) {
  Package(R"j({"pages": [{}], "masterLayer": {"objects": [{"kind": "Script", "name": "CBK_EXIT",
                 "scripts": [[], {"source": ["asked = asked + 1", "If (asked > 1) Then", "RunScriptCode(\"x=1\",\"0\")", "End"]}]}]}})j");
  ASSERT_TRUE(StartAndShow());
  // Each request runs the exit script: the first makes asked 1, the second makes it 2 and takes
  // the branch that sets x; neither request closes the session.
  window_->session().RequestClose();
  EXPECT_FALSE(window_->session().closed());
  window_->session().RequestClose();
  EXPECT_EQ(window_->variables().getNumber("asked"), 2);
  EXPECT_EQ(window_->variables().getNumber("x"), 1);
  EXPECT_FALSE(window_->session().closed());
}

}  // namespace
}  // namespace ksx
