// Page changes, the deferred page change and exit, script timers and clock objects,
// run headless in-process on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player/player_fixture.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

using test::PlayerTest;

// Three pages that count how often they are entered and left.
std::string CountingPages(const std::string& extraPageA = "", const std::string& masterLayer = "[]") {
  // Joins pages A, B and C with commas. Each page's enter and exit scripts add one to in<Name> and
  // out<Name>, which the tests read as counts.
  std::string pages;
  for (const char* name : {"A", "B", "C"}) {
    if (!pages.empty()) pages += ",";
    pages += std::string(R"({"name": ")") + name + R"(", "enterScript": {"source": "in)" + name + " = in" + name +
             R"( + 1"}, "exitScript": {"source": "out)" + name + " = out" + name + R"( + 1"})";
    // Extra JSON for page A, such as an objects array, is spliced in after its scripts inside the
    // same page object.
    if (std::string(name) == "A" && !extraPageA.empty()) pages += ", " + extraPageA;
    pages += "}";
  }
  // The master layer's objects default to an empty list.
  return R"({"settings": {"pageWidth": 40, "pageHeight": 30}, "pages": [)" + pages +
         R"(], "masterLayer": {"objects": )" + masterLayer + "}}";
}

TEST_F(PlayerTest, PageCommandsChangePagesAndRunExitAndEnterScripts) {
  Package(CountingPages());
  ASSERT_TRUE(StartAndShow());
  struct Case {
    const char* command;
    const char* page;
  };
  // Starting on A, the cases go A→B→C, stay on C, go C→B→A and stay on A. They then reach C
  // through a lower-case name, ignore an unknown name, and LASTPAGE returns to A, the page shown
  // before C. That is six real changes: two out of each page, and three entries into A counting
  // start-up.
  const Case cases[] = {
      {"NextPage()", "B"},     {"LastPage()", "C"},         {"NextPage()", "C"},  // none after the last
      {"PrevPage()", "B"},     {"FirstPage()", "A"},        {"PrevPage()", "A"},  // none before the first
      {"Page(\"c\")", "C"},  {"Page(\"nowhere\")", "C"}, {"Page(\"LASTPAGE\")", "A"},
  };
  for (const Case& c : cases) {
    RunText(c.command);
    EXPECT_EQ(CurrentPage(), c.page) << c.command;
  }
  // The first trace line comes from start-up on A; a command that leaves the page unchanged adds
  // no line.
  EXPECT_EQ(trace_.lines, (std::vector<std::string>{"page:name=A", "page:name=B", "page:name=C", "page:name=B",
                                                    "page:name=A", "page:name=C", "page:name=A"}));
  // A change that finds no page runs neither script.
  EXPECT_EQ(Number("inA"), 3);
  EXPECT_EQ(Number("inB"), 2);
  EXPECT_EQ(Number("inC"), 2);
  EXPECT_EQ(Number("outA"), 2);
  EXPECT_EQ(Number("outB"), 2);
  EXPECT_EQ(Number("outC"), 2);
}

TEST_F(PlayerTest, DeferredPageChangesAndExitFireOnceOnTime) {
  struct Case {
    const char* commands;
    const char* input;  // what the user does 100 ms after the command
    const char* page;  // after 250 ms; "closed" when the player ended
    int entersA;
    int boxHidden;  // Box was shown before; the page's start hides it again
  };
  // Each case loads afresh, shows Box, runs its commands and may inject input 100 ms later. It
  // then checks at 150, 250 and 750 ms. THIS_SCRIPT reruns A's enter script but leaves Box shown,
  // while THIS_PAGE restarts A, so the start hides Box again.
  const Case cases[] = {
      {"PageTimer(\"200\",\"C\")", "", "C", 1, 0},
      {"PageTimer(\"200\",\"\")", "", "B", 1, 0},
      {"PageTimer(\"200\",\"\")", "click", "B", 1, 0},  // only the idle timer gives way to the user
      {"PageTimer(\"200\",\"IF_IDLE\")", "", "B", 1, 0},
      {"PageTimer(\"200\",\"IF_IDLE\")", "click", "A", 1, 0},
      {"PageTimer(\"200\",\"IF_IDLE\")", "move", "A", 1, 0},
      {"PageTimer(\"200\",\"IF_IDLE\")", "key", "A", 1, 0},
      {"PageTimer(\"200\",\"THIS_SCRIPT\")", "", "A", 2, 0},
      {"PageTimer(\"200\",\"THIS_PAGE\")", "", "A", 2, 1},
      {"PageTimer(\"200\",\"C\")\r\nPageTimer(\"0\",\"B\")", "", "A", 1, 0},  // 0 stops the pending one
      {"PageTimer(\"200\",\"C\")\r\nPageTimer(\"200\",\"B\")", "", "B", 1, 0},  // the newer one wins
      {"PageTimer(\"200\",\"C\")\r\nNextPage()", "", "B", 1, 0},  // a page change stops it
      {"n = 2\r\nPageTimer(\"n*100\",\"C\")", "", "C", 1, 0},
      {"ExitTimer(\"200\")", "", "closed", 1, 0},
  };
  for (const Case& c : cases) {
    trace_.clear();
    Package(CountingPages(R"("objects": [{"kind": "Rectangle", "name": "Box", "rect": [0, 0, 5, 5], "hidden": 1,
                                          "initiallyHidden": 1}])"));
    ASSERT_TRUE(StartAndShow());
    RunText("Show(\"Box\")");
    RunText(c.commands);
    const std::string input = c.input;
    // (30, 25) is on the 40 × 30 page but outside Box.
    if (input == "click") ClickAfter(100, 30, 25);
    if (input == "move" || input == "key") {
      InputEvent e;
      e.kind = input == "move" ? InputKind::MouseMove : InputKind::KeyDown;
      e.key = 'A';
      // Mouse moves and key presses are scheduled on the virtual clock 100 ms ahead, like the
      // click.
      loop_->scheduleInput(clock_->nowMs() + 100, e);
    }
    // 150 ms is before the 200 ms deadline, so nothing may have fired yet.
    RunFor(150);
    EXPECT_FALSE(window_->session().closed()) << c.commands;
    EXPECT_EQ(Number("inA"), 1) << c.commands << ": nothing fires early";
    RunFor(100);
    EXPECT_EQ(window_->session().closed() ? "closed" : CurrentPage(), std::string(c.page)) << c.commands;
    EXPECT_EQ(Number("inA"), c.entersA) << c.commands;
    EXPECT_EQ(Find("A::Box")->hidden, c.boxHidden) << c.commands;
    RunFor(500);  // one shot: nothing happens again
    EXPECT_EQ(window_->session().closed() ? "closed" : CurrentPage(), std::string(c.page)) << c.commands;
    EXPECT_EQ(Number("inA"), c.entersA) << c.commands;
  }
}

TEST_F(PlayerTest, ScriptTimersRunOnceAndOnlyMasterOnesOutliveAPageChange) {
  struct Case {
    const char* commands;
    int timerId;
    int blinks;      // Blinker on page A
    int layerTicks;  // Tick on the master layer
  };
  // The expected ids show timer7 becoming 1007, timer1 becoming 1001 and an unnamed timer using 4.
  // Page A's timers stop on NextPage, master-layer ones survive it, and Page("B") stops both.
  const Case cases[] = {
      {"ScriptTimer(\"timer7=Blinker\",\"300\")", 1007, 1, 0},
      {"ScriptTimer(\"Blinker\",\"300\")", 4, 1, 0},
      {"ScriptTimer(\"TimerA=Blinker\",\"300\")\r\nScriptTimer(\"timer1=Nothing\",\"300\")", 1001, 0, 0},
      {"ScriptTimer(\"Blinker\",\"300\")\r\nScriptTimer(\"timer1=Master Layer::Tick\",\"300\")", 4, 1, 1},  // own slots
      {"ScriptTimer(\"timer7=a::Blinker\",\"300\")\r\nNextPage()", 1007, 0, 0},
      {"ScriptTimer(\"timer7=Master Layer::Tick\",\"300\")\r\nNextPage()", 1007, 0, 1},
      {"ScriptTimer(\"Master Page::Nothing\",\"300\")\r\nNextPage()", 4, 0, 0},  // fires once, runs nothing
      {"ScriptTimer(\"timer7=Master Layer::Tick\",\"300\")\r\nPage(\"B\")", 1007, 0, 0},  // Page stops them all
  };
  for (const Case& c : cases) {
    // Closing page A must not stop a script timer that a timer object there shares an id with.
    Package(CountingPages(R"("objects": [{"kind": "Script", "name": "Blinker",
                                          "scripts": [[], {"source": "blinks = blinks + 1"}]},
                                         {"kind": "TimerObject", "name": "Stray", "param4": 1007}])",
                          R"([{"kind": "Script", "name": "Tick", "scripts": [[], {"source": "layerTicks = layerTicks + 1"}]}])"));
    ASSERT_TRUE(StartAndShow());
    RunText(c.commands);
    // Nothing has fired before the clock runs, so both counters are still 0.
    EXPECT_EQ(Number("blinks") + Number("layerTicks"), 0) << c.commands;
    // Read before the run. A timer should be pending whenever something later fired, or when it
    // targets Nothing, which fires without effect.
    const bool pending = loop_->hasTimer(c.timerId);
    RunFor(400);
    EXPECT_EQ(Number("blinks"), c.blinks) << c.commands;
    EXPECT_EQ(Number("layerTicks"), c.layerTicks) << c.commands;
    EXPECT_EQ(pending, c.blinks + c.layerTicks > 0 || std::string(c.commands).find("Nothing") != std::string::npos)
        << c.commands;
    // After 400 ms every timer has fired once or been stopped, so none is still registered.
    EXPECT_FALSE(loop_->hasTimer(c.timerId)) << c.commands;
  }
}

TEST_F(PlayerTest, LinkedPicturesAreReadFromTheImagesFolderEachTimeTheirPageStarts) {
  // Linked images (param2 1) are read from the Images folder under the package directory.
  std::filesystem::create_directories(dir_ + "/Images");
  test::WriteFile(dir_ + "/Images/pic.bmp", testing::BmpFile(4, 3, Rgb(255, 0, 0)));
  Package(R"({"settings": {"pageWidth": 40, "pageHeight": 30},
              "pages": [{"name": "A", "objects": [
                          {"kind": "Image", "name": "Linked", "rect": [2, 2, 3, 3], "caption": "pic.bmp", "param2": 1},
                          {"kind": "Image", "name": "Kept", "rect": [9, 9, 10, 10], "caption": "pic.bmp"}]},
                        {"name": "B"}]})");
  ASSERT_TRUE(StartAndShow());
  PageObject& linked = *Find("Linked");
  ASSERT_TRUE(linked.picture1);
  EXPECT_EQ(linked.picture1->pixels.width, 4);
  EXPECT_EQ(linked.rect, (Rect{2, 2, 6, 5})) << "the rectangle takes the picture's size";
  EXPECT_FALSE(Find("Kept")->picture1) << "only linked images read the folder";

  // Overwritten with a 2 × 2 blue bitmap while page A is shown, so a fresh read after returning
  // can be told apart from the first load.
  test::WriteFile(dir_ + "/Images/pic.bmp", testing::BmpFile(2, 2, Rgb(0, 0, 255)));
  RunText("NextPage()");
  EXPECT_FALSE(linked.picture1) << "the page closed: the picture is let go";
  RunText("PrevPage()");
  ASSERT_TRUE(linked.picture1);
  EXPECT_EQ(linked.picture1->pixels.width, 2) << "read again, as the folder holds it now";
}

TEST_F(PlayerTest, ClockObjectsShowTheTimeAndOnlyThoseOnShowKeepTheirVariables) {
  // Headless runs count from a fixed day, Monday 1 January 2001, at midnight.
  Package(R"({"settings": {"pageWidth": 40, "pageHeight": 30},
              "pages": [{"name": "A", "objects": [{"kind": "Text", "name": "CBK_Second", "rect": [0, 0, 9, 9]},
                                                  {"kind": "TimerObject", "name": "Stray", "param4": 600}]},
                        {"name": "B"}],
              "masterLayer": {"objects": [
                {"kind": "Text", "name": "CBK_Time24", "rect": [0, 0, 9, 9]},
                {"kind": "Text", "name": "CBK_TimeHMS", "rect": [0, 0, 9, 9]},
                {"kind": "Text", "name": "CBK_Year", "rect": [0, 0, 9, 9]},
                {"kind": "Text", "name": "CBK_Day", "rect": [0, 0, 9, 9]},
                {"kind": "Text", "name": "CBK_DayNum", "rect": [0, 0, 9, 9]},
                {"kind": "Text", "name": "CBK_DateLong", "rect": [0, 0, 9, 9]},
                {"kind": "Text", "name": "CBK_DateShort", "rect": [0, 0, 9, 9]}]}})");
  ASSERT_TRUE(Start());
  window_->InitWindow();
  EXPECT_EQ(Find("Master Layer::CBK_Time24")->caption, "00:00:00");  // filled once at the start
  // 2100 ms after midnight, the clock shows two whole seconds.
  RunFor(2100);
  struct Case {
    const char* name;
    const char* caption;
  };
  const Case cases[] = {
      {"CBK_Time24", "00:00:02"},   {"CBK_TimeHMS", "12:00:02 AM"},      {"CBK_Year", "2001"},
      {"CBK_Day", "Monday"},        {"CBK_DayNum", "2"},                 {"CBK_DateLong", "January 01, 2001"},
      {"CBK_DateShort", "01/01/01"},
  };
  // Each master-layer clock object is read through its layer-qualified name.
  for (const Case& c : cases) EXPECT_EQ(Find(std::string("Master Layer::") + c.name)->caption, c.caption) << c.name;
  // The clock also writes a variable named after each clock object it finds, here CBK_Time24 as
  // text and CBK_Year as a number.
  EXPECT_EQ(Text("CBK_Time24"), "00:00:02");
  EXPECT_EQ(Number("CBK_Year"), 2001);
  // CBK_Second's object lives on page A, and its variable is set while A is shown.
  EXPECT_EQ(Number("CBK_Second"), 2);
  EXPECT_FALSE(window_->variables().getNumber("CBK_Hour"));  // no such object: never set

  RunText("NextPage()");  // closing A, whose timer object has the clock's id, keeps the clock going
  RunFor(2000);
  EXPECT_EQ(Text("CBK_Time24"), "00:00:04");
  EXPECT_EQ(Number("CBK_Second"), 2);  // its object is not on page B
}

TEST_F(PlayerTest, EnterScriptsRunOnceTheirPageHasStarted) {
  // Each page's enter script sees its own name and shows an object that the page's start hides.
  Package(R"j({"settings": {"pageWidth": 40, "pageHeight": 30}, "pages": [
      {"name": "A", "objects": [{"kind": "Rectangle", "name": "Box", "rect": [0, 0, 5, 5], "hidden": 1, "initiallyHidden": 1}],
       "enterScript": {"source": ["seen$ = CBK_PageName", "Show(\"Box\")"]}},
      {"name": "B", "objects": [{"kind": "Rectangle", "name": "Box", "rect": [0, 0, 5, 5], "hidden": 1, "initiallyHidden": 1}],
       "enterScript": {"source": ["seen$ = CBK_PageName", "Show(\"Box\")"]}}]})j");
  struct Case {
    const char* command;  // "" for the start-up alone
    const char* page;
  };
  // The package is loaded once and each case restarts it. The 10 ms page timers fall within the 50
  // passed to RunText. With THIS_PAGE, A restarts, so its enter script must again see A and show
  // Box.
  const Case cases[] = {
      {"", "A"},
      {"NextPage()", "B"},
      {"Page(\"b\")", "B"},
      {"PageTimer(\"10\",\"B\")", "B"},
      {"PageTimer(\"10\",\"\")", "B"},
      {"PageTimer(\"10\",\"THIS_PAGE\")", "A"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(StartAndShow());
    if (*c.command) RunText(c.command, 50);
    EXPECT_EQ(CurrentPage(), c.page) << c.command;
    EXPECT_EQ(Text("seen$"), c.page) << c.command;
    // The page's start hides Box, so 0 here shows the enter script ran after that start.
    EXPECT_EQ(Find("Box")->hidden, 0) << c.command;
  }
}

TEST_F(PlayerTest, EnterScriptsThatNeedTheWindowWaitUntilItShows) {
  Package(R"j({"pages": [{"name": "A", "enterScript": {"source": ["entered = entered + 1", "Refresh(\"\")"]}}]})j");
  ASSERT_TRUE(Start());
  // Hidden before InitWindow, so the window is not showing when the page starts.
  display_->hide();
  window_->InitWindow();
  display_->hide();  // shown by the start-up: hide it again before the enter timer fires
  RunFor(300);
  // The enter script calls Refresh, which needs a shown window, so after 300 ms hidden it has not
  // run.
  EXPECT_EQ(Number("entered"), 0);
  display_->show();
  RunFor(50);
  // Showing the window lets the waiting enter script run, and the later run confirms it runs only
  // once.
  EXPECT_EQ(Number("entered"), 1);
  RunFor(300);
  EXPECT_EQ(Number("entered"), 1);
}

TEST_F(PlayerTest, ExitEndsTheScriptAndThePlayer) {
  Package(CountingPages());
  ASSERT_TRUE(StartAndShow());
  // Exit stops the script at once, so after = 1 never runs.
  RunText("Exit()\r\nafter = 1");
  EXPECT_TRUE(window_->session().closed());
  EXPECT_EQ(Number("after"), 0);
  EXPECT_EQ(trace_.lines.back(), "exit");
}

TEST_F(PlayerTest, LinksChangePagesRunObjectsAndScriptText) {
  struct Case {
    const char* link;
    const char* page;
    int menuRuns;
    const char* lastTrace;
    int ran = 0;
  };
  // The "page:" prefix matches in either case, but the keyword does not. "next" goes to B, while
  // "Next" is tried as a page name and fails. Percent-escapes are decoded, and " c " still finds
  // C. "script:" finds an object on the current page unless the name gives a layer. scriptcode0
  // runs a failed compile's good line silently, while scriptcode1 shows the error. A web link
  // leaves the trace unchanged.
  const Case cases[] = {
      {"page:next", "B", 0, "page:name=B"},
      {"PAGE:last", "C", 0, "page:name=C"},
      {"page:Next", "A", 0, "page:name=A"},  // a page named "Next": there is none
      {"page:%20c%20", "C", 0, "page:name=C"},
      {"script:Master%20Layer::Menu", "A", 1, "page:name=A"},
      {"script:menu", "A", 0, "page:name=A"},  // not on the current page
      // The good line of a script that failed to compile runs; no message shows.
      {"scriptcode0:Frobnicate(\"x\")%0D%0Aran = 1", "A", 0, "page:name=A", 1},
      {"scriptcode1:Frobnicate(\"x\")", "A", 0, "message:title=player,text=Unknown function frobnicate\nFrobnicate(\"x\")"},
      {"http://example.org/", "A", 0, "page:name=A"},
  };
  for (const Case& c : cases) {
    trace_.clear();
    Package(CountingPages("", R"([{"kind": "Script", "name": "Menu", "scripts": [[], {"source": "menu = menu + 1"}]}])"));
    ASSERT_TRUE(StartAndShow());
    // The link is stored where the player reads it, and then the open-link message is posted to
    // the loop.
    app_->lastLink = c.link;
    Message m;
    m.id = PM_OPENLINK;
    loop_->post(std::move(m));
    RunFor(10);
    EXPECT_EQ(CurrentPage(), c.page) << c.link;
    EXPECT_EQ(Number("menu"), c.menuRuns) << c.link;
    EXPECT_EQ(trace_.lines.back(), c.lastTrace) << c.link;
    EXPECT_EQ(Number("ran"), c.ran) << c.link;
  }
}

TEST_F(PlayerTest, AHeldParagraphArrowScrollsOnTimer200UntilReleased) {
  std::string words;
  // Sixty words make a paragraph far taller than its 60 × 40 box.
  for (int i = 0; i < 60; ++i) words += "word ";
  Package(R"({"settings": {"pageWidth": 80, "pageHeight": 60}, "pages": [{"name": "A", "objects": [
                {"kind": "Paragraph", "name": "P", "rect": [0, 0, 60, 40], "caption": ")" + words + R"("}]}]})");
  ASSERT_TRUE(StartAndShow());
  loop_->paintNow();  // lays the paragraph out
  PageObject& paragraph = *Find("P");
  ASSERT_TRUE(paragraph.run.paragraph);
  ParagraphLayout& layout = *paragraph.run.paragraph;
  // Requires at least three lines more than fit, so the scroll below is not cut short by the end
  // of the text.
  ASSERT_GT(layout.lineCount, layout.visibleLines + 3);
  // What pressing the down arrow does: the first repeat comes after 200 ms, then every 50.
  layout.downPressed = true;
  // Sets up what the press itself would: the flag the timer handler reads and the 200 ms first
  // delay.
  loop_->setTimer(kTimerParagraph, 200);
  RunFor(199);
  EXPECT_EQ(layout.firstLine, 0);
  RunFor(101);
  // By 300 ms the held arrow has scrolled two lines.
  EXPECT_EQ(layout.firstLine, 2);
  // With the flag cleared, the timer ends without scrolling any further.
  layout.downPressed = false;
  RunFor(100);
  EXPECT_EQ(layout.firstLine, 2);
  EXPECT_FALSE(loop_->hasTimer(kTimerParagraph));
}

TEST_F(PlayerTest, WindowCommandsSetTheWindowState) {
  Package(CountingPages());
  ASSERT_TRUE(StartAndShow());
  struct Case {
    const char* command;
    ShowState state;
  };
  const Case cases[] = {{"Minimize()", ShowState::Minimized},
                        {"Restore()", ShowState::Normal},
                        {"Maximize()", ShowState::Maximized}};
  for (const Case& c : cases) {
    RunText(c.command);
    // The display records the state each command asks for.
    EXPECT_EQ(display_->showState(), c.state) << c.command;
  }
}

}  // namespace
}  // namespace ksx
