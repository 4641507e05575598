/*
 * Drives MouseRouter through a recording host and checks what it does to page objects and what it
 * asks the host to do. Each Scene holds a RecordingInteractionHost, whose manager owns the pages
 * and whose log records each request as a line, a router built on that host, and one current page.
 * Tests add objects, call the router in the order a window would, then compare object fields and
 * log lines. Script runs log as "script <name> <slot>": slot 1 on a press, slot 2 on a click or
 * hover script; run.mouseState reads 0 for no look, 1 for hover and 2 for pressed.
 */
#include "input/mouse_router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "input/fades.h"
#include "input/recording_interaction_host.h"
#include "platform/input_event.h"
#include "render/invalidation.h"
#include "render/object_pictures.h"
#include "render/paragraph.h"

namespace ksx {
namespace {

// One page shown in a window, with the router in front of it.
struct Scene {
  // host is declared first so that it is constructed before router and page are initialised from
  // it.
  RecordingInteractionHost host;
  MouseRouter router{host};
  Page& page;

  // The first page added becomes the current one.
  Scene() : page(AddPage("Menu")) { host.manager.currentPage = &page; }

  Page& AddPage(const std::string& name) {
    host.manager.pages.push_back(std::make_unique<Page>());
    host.manager.pages.back()->name = name;
    return *host.manager.pages.back();
  }
  PageObject& Add(Page& on, ObjectKind kind, const std::string& name, Rect rect) {
    auto o = std::make_unique<PageObject>();
    o->kind = kind;
    o->name = name;
    o->rect = rect;
    // Objects start clickable; tests clear clickable for passive targets such as pictures a hover
    // shows.
    o->clickable = 1;
    on.objects.push_back(std::move(o));
    return *on.objects.back();
  }
  PageObject& Add(ObjectKind kind, const std::string& name, Rect rect) { return Add(page, kind, name, rect); }
  Page& layer() { return *host.manager.masterLayer; }
  Page& masterPage() { return *host.manager.masterPage; }

  // A full click: a move with no buttons gives the router a hover first, then the press and
  // release land on the same point.
  void Click(Point p) {
    router.move(p, 0);
    router.leftDown(p);
    router.leftUp(p);
  }
  // Keeps only script lines so expectations ignore bubble, focus and capture requests.
  std::vector<std::string> Scripts() const {
    std::vector<std::string> scripts;
    for (const std::string& line : host.log)
      if (line.starts_with("script ")) scripts.push_back(line);
    return scripts;
  }
};

using Lines = std::vector<std::string>;

// Bottom lies under Top at (30, 30); per the rows, hidden or inactive objects are passed over, the
// master layer lies above the page and the page above the master page, and only the winner's press
// and click scripts run.
TEST(MouseRouter, TheTopmostShownActiveObjectTakesTheClick) {
  enum Where { OnPage, OnLayer, OnMasterPage };
  struct Case {
    const char* name;
    Where bottomOn, topOn;
    bool topHidden, topActive;
    const char* winner;
  };
  const Case cases[] = {
      {"later in drawing order", OnPage, OnPage, false, true, "Top"},
      {"hidden on top", OnPage, OnPage, true, true, "Bottom"},
      {"not active on top", OnPage, OnPage, false, false, "Bottom"},
      {"master layer over the page", OnPage, OnLayer, false, true, "Top"},
      {"page over the master page", OnMasterPage, OnPage, false, true, "Top"},
      {"hidden layer object over the master page", OnMasterPage, OnLayer, true, true, "Bottom"},
  };
  for (const Case& c : cases) {
    Scene s;
    auto pageOf = [&s](Where w) -> Page& { return w == OnLayer ? s.layer() : w == OnMasterPage ? s.masterPage() : s.page; };
    s.Add(pageOf(c.bottomOn), ObjectKind::HotSpot, "Bottom", {0, 0, 50, 50});
    PageObject& top = s.Add(pageOf(c.topOn), ObjectKind::TextBTN, "Top", {20, 20, 80, 80});
    top.hidden = c.topHidden;
    top.clickable = c.topActive;
    s.Click({30, 30});
    const std::string w = c.winner;
    EXPECT_EQ(s.Scripts(), (Lines{"script " + w + " 1", "script " + w + " 2"})) << c.name;
    EXPECT_TRUE(s.host.logged("cancel idle")) << c.name;
  }
}

TEST(MouseRouter, PressingOneButtonAndReleasingOnAnotherClicksNeither) {
  Scene s;
  PageObject& a = s.Add(ObjectKind::TextBTN, "A", {0, 0, 40, 20});
  PageObject& b = s.Add(ObjectKind::TextBTN, "B", {50, 0, 90, 20});
  a.action = 9;  // next page
  b.action = 6;  // exit
  s.router.move({10, 10}, 0);
  s.router.leftDown({10, 10});
  // The press shows the pressed look and captures the mouse.
  EXPECT_EQ(a.run.mouseState, 2);
  EXPECT_TRUE(s.host.logged("capture"));
  // Moving with the button held drops A's look to 0 and gives B the pressed look.
  s.router.move({60, 10}, kLeftButtonHeld);
  EXPECT_EQ(a.run.mouseState, 0);
  EXPECT_EQ(b.run.mouseState, 2) << "the button still down shows over whatever it reaches";
  // Released away from A, only A's press script ran: no click scripts, no page change, no exit and
  // no idle cancel, and B keeps the hover look.
  s.router.leftUp({60, 10});
  EXPECT_EQ(s.Scripts(), Lines{"script A 1"});
  EXPECT_TRUE(s.host.logged("release capture"));
  for (const char* line : {"page 3", "exit", "cancel idle"}) EXPECT_FALSE(s.host.logged(line)) << line;
  EXPECT_EQ(b.run.mouseState, 1);

  // Released where it was pressed, the same button clicks.
  s.host.take();
  s.Click({10, 10});
  // A full click logs the press's bubble hide, keyboard focus, capture and press script, then the
  // release's capture release and idle cancel, and last the page change of action 9.
  EXPECT_EQ(s.host.log, (Lines{"hide bubble", "keyboard focus", "capture", "script A 1", "release capture",
                               "cancel idle", "page 3"}));
}

TEST(MouseRouter, PressWithoutMoveAndReleaseElsewhereDropsThePressedLook) {
  Scene s;
  PageObject& a = s.Add(ObjectKind::TextBTN, "A", {0, 0, 40, 20});
  // No move came first, yet the press still finds A; the release elsewhere clears its look to 0.
  s.router.leftDown({10, 10});
  s.router.leftUp({200, 200});
  EXPECT_EQ(a.run.mouseState, 0);
  EXPECT_EQ(s.Scripts(), Lines{"script A 1"});
}

TEST(MouseRouter, TextHoverShowsItsTargetWhileThePointerIsOverIt) {
  Scene s;
  PageObject& text = s.Add(ObjectKind::Text, "Caption", {10, 10, 60, 30});
  PageObject& picture = s.Add(ObjectKind::Image, "Picture", {100, 100, 150, 150});
  picture.clickable = 0;
  picture.hidden = 1;
  text.hoverTarget = "picture";  // names compare without letter case
  text.hoverAction = 0;

  // Entering the text shows its hover target and gives the text the hover look; a second move over
  // the same text logs nothing.
  s.router.move({20, 20}, 0);
  EXPECT_EQ(picture.hidden, 0);
  EXPECT_EQ(text.run.mouseState, 1);
  EXPECT_EQ(s.host.take(), Lines{"show Picture"});
  s.router.move({25, 22}, 0);
  EXPECT_TRUE(s.host.take().empty()) << "staying on the text changes nothing";

  // Leaving hides the target and the bubble, and only the two objects' look areas are repainted,
  // never the whole window.
  s.router.move({5, 5}, 0);
  EXPECT_EQ(picture.hidden, 1);
  EXPECT_EQ(text.run.mouseState, 0);
  EXPECT_EQ(s.host.log, (Lines{"hide Picture", "hide bubble"}));
  EXPECT_EQ(s.host.windowRepaints, 0);
  EXPECT_EQ(s.host.repaints, (std::vector<Rect>{MouseLookArea(text), MouseLookArea(picture)}));
}

TEST(MouseRouter, LeavingAHoverHandlesWhatItShowedByItsAction) {
  struct Case {
    int32_t action;
    bool shownWhileOver;
    bool hiddenAfterLeaving;
    bool fadeStarted;
  };
  // Rows give hoverAction, shown while over, hidden after leaving, and fade started: 0 shows then
  // hides, 1 shows then fades out, 2 shows and leaves it shown, and 3 hides an already shown
  // target and keeps it hidden.
  const Case cases[] = {
      {0, true, true, false},
      {1, true, false, true},
      {2, true, false, false},
      {3, false, true, false},
  };
  for (const Case& c : cases) {
    Scene s;
    PageObject& a = s.Add(ObjectKind::HotSpot, "A", {0, 0, 40, 40});
    s.Add(ObjectKind::HotSpot, "B", {50, 0, 90, 40});
    PageObject& h = s.Add(ObjectKind::Image, "H", {0, 100, 40, 140});
    h.clickable = 0;
    // Only action 3 starts with its target shown.
    h.hidden = c.action == 3 ? 0 : 1;
    h.option7 = 1;
    a.hoverTarget = "H";
    a.hoverAction = c.action;
    s.router.move({10, 10}, 0);
    EXPECT_EQ(h.hidden == 0, c.shownWhileOver) << c.action;
    s.router.move({60, 10}, 0);  // onto B, which replaces A
    EXPECT_EQ(h.hidden != 0, c.hiddenAfterLeaving) << c.action;
    // A fade is seen both as the host's fade timer line and as run.fade.running on the target.
    EXPECT_EQ(s.host.logged("fade timer 1"), c.fadeStarted) << c.action;
    EXPECT_EQ(h.run.fade.running, c.fadeStarted) << c.action;
  }
}

TEST(MouseRouter, HoverScriptActionRunsTheTargetsMainScript) {
  Scene s;
  PageObject& a = s.Add(ObjectKind::HotSpot, "A", {0, 0, 40, 40});
  s.Add(ObjectKind::Script, "Sound", {});
  a.hoverTarget = "Sound";
  // Hover action 4 runs the target script's slot 2 as soon as the pointer enters.
  a.hoverAction = 4;
  s.router.move({10, 10}, 0);
  EXPECT_EQ(s.Scripts(), Lines{"script Sound 2"});
}

TEST(Fades, AFadeStepsByFiveSeventhsAndEndsHiddenWithItsOpacityBack) {
  Scene s;
  PageObject& h = s.Add(ObjectKind::Image, "H", {0, 0, 10, 10});
  h.opacity = 0.8;
  ASSERT_TRUE(StartFade(s.page, h, 1.0));
  EXPECT_FALSE(StartFade(s.page, h, 1.0)) << "a fading object is left alone";
  EXPECT_EQ(s.page.runningEffects, 1);
  std::vector<double> levels;
  int ticks = 0;
  while (!FadeStep(nullptr, s.page, h) && ++ticks < 100) levels.push_back(h.opacity);
  ASSERT_EQ(levels.size(), 7u);
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], std::pow(5.0 / 7.0, double(i + 1)), 1e-12);
  EXPECT_EQ(h.hidden, 1);
  EXPECT_EQ(h.opacity, 0.8);
  EXPECT_FALSE(h.run.fade.running);
  EXPECT_EQ(s.page.runningEffects, 0);
  EXPECT_FALSE(FadeStep(nullptr, s.page, h)) << "nothing left to step";

  // Without blending the fade starts at 0 and ends at the first tick.
  h.hidden = 0;
  ASSERT_TRUE(StartFade(s.page, h, 0.0));
  EXPECT_TRUE(FadeStep(nullptr, s.page, h));
  EXPECT_EQ(h.hidden, 1);
}

// The layer's fades run on the layer page: one StepFades takes H from 1.0 to 5/7, not from its own
// 0.3, and showing H again ends the fade, restores 0.3 and clears the layer's count.
TEST(Fades, ShowingAFadingObjectCancelsItsFade) {
  Scene s;
  PageObject& a = s.Add(s.layer(), ObjectKind::HotSpot, "A", {0, 0, 40, 40});
  PageObject& h = s.Add(s.layer(), ObjectKind::Image, "H", {0, 100, 40, 140});
  h.clickable = 0;
  h.hidden = 1;
  h.option7 = 1;
  h.opacity = 0.3;
  a.hoverTarget = "H";
  a.hoverAction = 1;
  s.router.move({10, 10}, 0);
  s.router.move({200, 200}, 0);  // off everything: the fade-out starts
  EXPECT_TRUE(s.host.logged("fade timer 6")) << "the master layer's fade timer";
  StepFades(nullptr, s.layer(), nullptr);
  EXPECT_NEAR(h.opacity, 5.0 / 7.0, 1e-12);
  s.router.move({10, 10}, 0);  // back on A: H shows again
  EXPECT_EQ(h.hidden, 0);
  EXPECT_FALSE(h.run.fade.running);
  EXPECT_EQ(h.opacity, 0.3);
  EXPECT_EQ(s.layer().runningEffects, 0);
}

// A group's fade starts one on each member found by name, skipping the group's own name and the
// missing one, so two effects run while the group itself does not fade; M1 goes from 0.5 to about
// 0.357, and M2's 0.05 ends after one step, hidden with 0.05 restored.
TEST(Fades, AGroupFadesItsMembersFromTheirOwnOpacity) {
  Scene s;
  PageObject& group = s.Add(ObjectKind::Group, "G", {});
  PageObject& m1 = s.Add(ObjectKind::Image, "M1", {});
  PageObject& m2 = s.Add(ObjectKind::Image, "M2", {});
  group.members = {"M1", "M2", "G", "Missing"};
  m1.opacity = 0.5;
  m2.opacity = 0.05;
  ASSERT_TRUE(StartFade(s.page, group, 1.0));
  EXPECT_FALSE(group.run.fade.running);
  EXPECT_EQ(s.page.runningEffects, 2);
  StepFades(nullptr, s.page, nullptr);
  EXPECT_NEAR(m1.opacity, 0.5 * 5 / 7, 1e-12);
  EXPECT_EQ(m2.hidden, 1);
  EXPECT_EQ(m2.opacity, 0.05);
  EXPECT_EQ(s.page.runningEffects, 1);
}

TEST(MouseRouter, PopupMenusCloseOnAPressOutsideExceptTheOneAnItemOpens) {
  Scene s;
  // A press outside a shown menu hides it unless that menu is the pressed item's press target;
  // containment uses the menu grown by one pixel.
  PageObject& menu1 = s.Add(ObjectKind::Rectangle, "CBK_Menu1", {0, 0, 100, 100});
  menu1.clickable = 0;
  PageObject& item1 = s.Add(ObjectKind::TextBTN, "Item1", {10, 10, 90, 30});
  item1.pressTarget = "CBK_Menu2";
  // Press action 8 shows its target on the press and leaves it shown.
  item1.pressAction = 8;
  PageObject& menu2 = s.Add(ObjectKind::Rectangle, "CBK_Menu2", {100, 0, 200, 100});
  menu2.clickable = 0;
  menu2.hidden = 1;
  s.Add(ObjectKind::TextBTN, "Item2", {110, 10, 190, 30});
  s.Add(ObjectKind::TextBTN, "Elsewhere", {300, 300, 350, 320});

  s.Click({20, 20});  // Item1 opens the second menu; the first one holds the point
  EXPECT_EQ(menu1.hidden, 0);
  EXPECT_EQ(menu2.hidden, 0);
  s.host.take();
  s.Click({20, 20});  // again: the open second menu is the item's target and stays
  EXPECT_EQ(menu2.hidden, 0);
  EXPECT_FALSE(s.host.logged("hide CBK_Menu2"));
  s.Click({100, 50});  // on the first menu's right edge, inside it grown by 1
  EXPECT_EQ(menu1.hidden, 0);
  s.Click({120, 20});  // Item2: outside the first menu
  EXPECT_EQ(menu1.hidden, 1);
  EXPECT_EQ(menu2.hidden, 0);
  s.host.take();
  s.Click({310, 310});
  EXPECT_EQ(menu2.hidden, 1);
  // Closing a menu repaints its look area.
  EXPECT_NE(std::find(s.host.repaints.begin(), s.host.repaints.end(), MouseLookArea(menu2)), s.host.repaints.end());
  menu2.hidden = 0;
  s.Click({500, 500});  // the bare background closes menus too
  EXPECT_EQ(menu2.hidden, 1);
}

TEST(MouseRouter, PressTargetsActOnPressAndOnRelease) {
  // Each row gives E's and F's actions, then E's hidden state before, after the press and after
  // the release, then F's: primary 0 shows only while pressed, 8 shows for good, 9 hides at the
  // release alone or at once with a second target, 10 toggles at the press; a second 0 or 10 acts
  // at the press, a second 9 at the release, and a missing name changes nothing.
  struct Case {
    const char* name;
    int32_t action;
    const char* second;  // the second target's name, or empty
    int32_t action2;
    bool eHidden, eAfterPress, eAfterRelease;
    bool fHidden, fAfterPress, fAfterRelease;
  };
  // Hidden states: true = hidden.
  const Case cases[] = {
      {"0 shows while pressed", 0, "", 0, true, false, true, true, true, true},
      {"8 shows", 8, "", 0, true, false, false, true, true, true},
      {"9 alone hides on release", 9, "", 0, false, false, true, true, true, true},
      {"9 with a second target hides at once", 9, "F", 8, false, true, true, true, false, false},
      {"10 toggles a shown one", 10, "", 0, false, true, true, true, true, true},
      {"10 toggles a hidden one", 10, "", 0, true, false, false, true, true, true},
      {"second 0 shows while pressed", 8, "F", 0, true, false, false, true, false, true},
      {"second 9 hides on release", 8, "F", 9, true, false, false, false, false, true},
      {"second 10 toggles", 8, "F", 10, true, false, false, false, true, true},
      {"missing second target", 8, "Nobody", 10, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Scene s;
    PageObject& button = s.Add(ObjectKind::TextBTN, "Button", {0, 0, 50, 20});
    PageObject& e = s.Add(ObjectKind::Image, "E", {0, 100, 40, 140});
    PageObject& f = s.Add(ObjectKind::Image, "F", {100, 100, 140, 140});
    e.clickable = f.clickable = 0;
    e.hidden = c.eHidden;
    f.hidden = c.fHidden;
    button.pressTarget = "E";
    button.pressAction = c.action;
    button.pressTarget2 = c.second;
    button.pressAction2 = c.action2;
    s.router.move({10, 10}, 0);
    s.router.leftDown({10, 10});
    EXPECT_EQ(e.hidden != 0, c.eAfterPress) << c.name;
    EXPECT_EQ(f.hidden != 0, c.fAfterPress) << c.name;
    s.router.leftUp({10, 10});
    EXPECT_EQ(e.hidden != 0, c.eAfterRelease) << c.name;
    EXPECT_EQ(f.hidden != 0, c.fAfterRelease) << c.name;
  }
}

TEST(MouseRouter, VideoPressActionsReachOnlyVideos) {
  struct Case {
    int32_t action, action2;
    ObjectKind targetKind;
    Lines expected;
  };
  // Press actions 1 and 7 on a video log the video request with that number before keyboard focus,
  // and action 3 on an image logs nothing; a second target's action 1 takes keyboard focus first,
  // while its 6 does not.
  const Case cases[] = {
      {1, 0, ObjectKind::Video, {"hide bubble", "video Clip 1", "keyboard focus", "script Button 1"}},
      {7, 0, ObjectKind::Video, {"hide bubble", "video Clip 7", "keyboard focus", "script Button 1"}},
      {3, 0, ObjectKind::Image, {"hide bubble", "keyboard focus", "script Button 1"}},
      // The second target's play gives the window the keyboard first.
      {8, 1, ObjectKind::Video, {"hide bubble", "keyboard focus", "video Clip 1", "keyboard focus", "script Button 1"}},
      {8, 6, ObjectKind::Video, {"hide bubble", "video Clip 6", "keyboard focus", "script Button 1"}},
  };
  for (const Case& c : cases) {
    Scene s;
    PageObject& button = s.Add(ObjectKind::HotSpot, "Button", {0, 0, 50, 20});
    // The clip becomes the second target when action2 is set and the first otherwise, leaving the
    // other name empty.
    PageObject& clip = s.Add(c.targetKind, "Clip", {0, 100, 40, 140});
    clip.clickable = 0;
    (c.action2 ? button.pressTarget2 : button.pressTarget) = "Clip";
    button.pressAction = c.action;
    button.pressAction2 = c.action2;
    // No move precedes the press, so the log holds only the press's lines.
    s.router.leftDown({10, 10});
    EXPECT_EQ(s.host.log, c.expected) << c.action << "/" << c.action2;
  }
}

TEST(MouseRouter, APressHidesWhatTheHoverShowedAndTheReleaseBringsItBack) {
  Scene s;
  PageObject& button = s.Add(ObjectKind::TextBTN, "Button", {0, 0, 50, 20});
  PageObject& h = s.Add(ObjectKind::Image, "H", {0, 100, 40, 140});
  PageObject& e = s.Add(ObjectKind::Image, "E", {100, 100, 140, 140});
  h.clickable = e.clickable = 0;
  h.hidden = e.hidden = 1;
  button.hoverTarget = "H";
  button.pressTarget = "E";
  button.pressAction = 0;
  s.router.move({10, 10}, 0);
  EXPECT_EQ(h.hidden, 0);
  // The press hides what the hover showed and shows the press target; the release reverses both.
  s.router.leftDown({10, 10});
  EXPECT_EQ(h.hidden, 1);
  EXPECT_EQ(e.hidden, 0);
  s.router.leftUp({10, 10});
  EXPECT_EQ(h.hidden, 0);
  EXPECT_EQ(e.hidden, 1);

  // While a press holds its target shown, hovers show nothing of their own.
  PageObject& other = s.Add(ObjectKind::HotSpot, "Other", {60, 0, 100, 20});
  PageObject& h2 = s.Add(ObjectKind::Image, "H2", {200, 100, 240, 140});
  h2.clickable = 0;
  h2.hidden = 1;
  other.hoverTarget = "H2";
  // With the press holding E shown, the held move gives Other the pressed look but not its hover;
  // after the release, leaving to (300, 300) and coming back makes a fresh hover that shows H2.
  s.router.leftDown({10, 10});
  s.router.move({70, 10}, kLeftButtonHeld);
  EXPECT_EQ(h2.hidden, 1);
  EXPECT_EQ(other.run.mouseState, 2) << "reached with the button down";
  s.router.leftUp({70, 10});
  s.router.move({300, 300}, 0);
  s.router.move({70, 10}, 0);
  EXPECT_EQ(h2.hidden, 0);
}

TEST(MouseRouter, AHoverScriptThatDeletesTheObjectUnderThePointerEndsTheMove) {
  Scene s;
  PageObject& a = s.Add(ObjectKind::HotSpot, "A", {0, 0, 40, 40});
  a.hoverTarget = "Sound";
  a.hoverAction = 4;
  a.hasComment = 1;
  a.comment = "gone";
  s.Add(ObjectKind::Script, "Sound", {});
  // The hover script deletes A, and forgetObject runs before the erase so the router drops its
  // pointer while A still exists; the move must then stop before A's bubble, and the later press
  // and release find nothing.
  s.host.onScript = [&s, &a](PageObject&, int) {
    s.router.forgetObject(&a);
    std::erase_if(s.page.objects, [&a](const auto& held) { return held.get() == &a; });
  };
  s.router.move({10, 10}, 0);
  EXPECT_FALSE(s.host.logged("bubble gone"));
  s.router.leftDown({10, 10});
  s.router.leftUp({10, 10});
  EXPECT_EQ(s.Scripts(), Lines{"script Sound 2"});
}

TEST(MouseRouter, ClickActions) {
  struct Case {
    int32_t action;
    const char* target;
    const char* parameters;
    Lines expected;  // the log after the release
  };
  // 4294967295 is the host's launch result 0xFFFFFFFF read as unsigned, both stored as a number
  // and mirrored as text.
  const Lines returned = {"set CBK_ReturnVal", "mirror CBK_ReturnVal=4294967295"};
  // A launch logs its action and target|parameters, stores the result in CBK_ReturnVal and, except
  // for action 5, then runs B's click script.
  auto launched = [&returned](const std::string& launch, bool script) {
    Lines l{"release capture", "cancel idle", launch};
    l.insert(l.end(), returned.begin(), returned.end());
    if (script) l.push_back("script B 2");
    return l;
  };
  // Non-launching actions log the release's two lines and their own one; only action 0's line is
  // the click script.
  auto plain = [](const std::string& line) {
    Lines l{"release capture", "cancel idle"};
    if (!line.empty()) l.push_back(line);
    return l;
  };
  // Action 5 launches only when the trimmed parameters are NEW_WINDOW in any letter case, alone or
  // followed by a comma; otherwise it opens the document with the trimmed text after the first
  // comma, or the whole trimmed text when there is none.
  const Case cases[] = {
      {0, "", "", plain("script B 2")},
      {1, "tool.exe", "WAIT c:\\a.txt", launched("launch 1 tool.exe|WAIT c:\\a.txt", true)},
      {2, "<SrcDir>\\Data", "", launched("launch 2 <SrcDir>\\Data|", true)},
      {3, "notes.txt", "", launched("launch 3 notes.txt|", true)},
      {4, "notes.txt", "x", launched("launch 4 notes.txt|x", true)},
      {5, "doc.ksd", "NEW_WINDOW", launched("launch 5 doc.ksd|NEW_WINDOW", false)},
      {5, "doc.ksd", "  new_window,Intro ", launched("launch 5 doc.ksd|new_window,Intro", false)},
      {5, "doc.ksd", "NEW_WINDOWS", plain("open doc.ksd|NEW_WINDOWS")},
      {5, "doc.ksd", "NEW_WINDOW Intro", plain("open doc.ksd|NEW_WINDOW Intro")},
      {5, "doc.ksd", "x,  Intro, Two", plain("open doc.ksd|Intro, Two")},
      {5, "doc.ksd", " Intro", plain("open doc.ksd|Intro")},
      {5, "doc.ksd", "", plain("open doc.ksd|")},
      {6, "", "", plain("exit")},
      {7, "", "", plain("page 0")},
      {8, "", "", plain("page 1")},
      {9, "", "", plain("page 3")},
      {10, "", "", plain("page 2")},
      {11, "Chapter 2", "", plain("page Chapter 2")},
      {12, "", "", plain("minimise")},
      {13, "", "", plain("")},
  };
  for (const Case& c : cases) {
    Scene s;
    s.host.launchResult = 0xFFFFFFFFu;
    PageObject& b = s.Add(ObjectKind::TextBTN, "B", {0, 0, 50, 20});
    b.action = c.action;
    b.actionTarget = c.target;
    b.actionParameters = c.parameters;
    s.router.move({10, 10}, 0);
    s.router.leftDown({10, 10});
    // Dropping the press's lines leaves only the release's in the log.
    s.host.take();
    s.router.leftUp({10, 10});
    EXPECT_EQ(s.host.log, c.expected) << c.action << " " << c.parameters;
    // Only launch rows have the set line at index 3.
    if (c.expected.size() > 3 && c.expected[3] == returned[0]) {
      EXPECT_EQ(s.host.numbers["CBK_ReturnVal"], 4294967295.0);
    }
  }
}

TEST(MouseRouter, MatrixPressesAndClicksNameTheCell) {
  Scene s;
  PageObject& grid = s.Add(ObjectKind::Matrix, "Grid", {100, 100, 150, 130});
  grid.picture1 = BlockOf(*PixelBuffer::Make(10, 10));
  grid.param1 = 3;  // columns: the grid is 30 × 20 inside a 50 × 30 rectangle
  grid.param2 = 2;
  struct Case {
    Point p;
    double column, row;
  };
  // Cells are 10 × 10 from the rectangle's top-left and numbered from 1: (125, 115) is offset (25,
  // 15), column 3 and row 2, while x offset 35 and y offset 25 fall outside the 3 × 2 grid and
  // give −1.
  const Case cases[] = {{{100, 100}, 1, 1}, {{125, 115}, 3, 2}, {{135, 105}, -1, 1}, {{105, 125}, 1, -1}};
  for (const Case& c : cases) {
    s.router.leftDown(c.p);
    EXPECT_EQ(s.host.numbers["MXCOL"], c.column) << c.p.x << "," << c.p.y;
    EXPECT_EQ(s.host.numbers["MXROW"], c.row) << c.p.x << "," << c.p.y;
    s.host.numbers.clear();
    s.router.leftUp(c.p);
    EXPECT_EQ(s.host.numbers["MXCOL"], c.column) << "the click names it again";
  }
  grid.picture1.reset();
  s.router.leftDown({100, 100});
  EXPECT_EQ(s.host.numbers["MXCOL"], -1) << "no cell picture, no cells";
}

TEST(MouseRouter, KeysRunTheScriptBoundToTheirName) {
  Scene s;
  // A key binding: hoverTarget holds the key name, style1 the trigger and style3 the ctrl flag.
  auto bind = [&s](Page& on, const std::string& name, const std::string& key, bool ctrl) -> PageObject& {
    PageObject& o = s.Add(on, ObjectKind::Script, name, {});
    o.hoverTarget = key;
    o.style1 = 1;
    o.style3 = ctrl;
    return o;
  };
  bind(s.page, "Help", "F1", false);
  bind(s.layer(), "Step", "RIGHT", false);
  bind(s.page, "Copy", "A", true);
  struct Case {
    int32_t key;
    KeyModifiers modifiers;
    HeldArrows held;
    const char* ran;  // empty: none
  };
  const Case cases[] = {
      {vk::kF1, {}, {}, "Help"},
      {'A', {}, {false, false, false, true}, "Step"},  // the held right arrow names the key
      {'A', {false, true, false}, {}, "Copy"},
      {'A', {}, {}, ""},
      {vk::kF1, {true, false, false}, {}, ""},  // shift was not asked for
  };
  for (const Case& c : cases) {
    s.host.take();
    // key reports whether a script ran; bindings on the master layer are reached as well as those
    // on the page.
    const bool ran = s.router.key(c.key, c.modifiers, c.held);
    EXPECT_EQ(ran, *c.ran != 0) << c.key;
    EXPECT_EQ(s.Scripts(), *c.ran ? Lines{std::string("script ") + c.ran + " 2"} : Lines{}) << c.key;
  }
  s.host.manager.currentPage = nullptr;
  EXPECT_FALSE(s.router.key(vk::kF1, {}, {}));
}

TEST(MouseRouter, TheWindowIsDraggedByItsBackgroundOnlyWithoutACaption) {
  struct Case {
    WindowDragFacts facts;
    bool drags;
  };
  // Only the first combination of facts lets a press on the bare background drag the window, and a
  // dragging press takes no keyboard focus; the drag moves the window from (100, 50) by the
  // pointer's (30, −10) since the press, to (130, 40).
  const Case cases[] = {
      {{false, true, false}, true},
      {{true, true, false}, false},
      {{false, false, false}, false},
      {{false, true, true}, false},
  };
  for (const Case& c : cases) {
    Scene s;
    s.Add(ObjectKind::HotSpot, "Spot", {0, 0, 10, 10});
    s.host.dragFacts = c.facts;
    s.router.leftDown({50, 50});
    EXPECT_EQ(s.router.draggingWindow(), c.drags);
    EXPECT_EQ(s.host.logged("keyboard focus"), !c.drags);
    s.host.screenCursor = {530, 390};
    s.router.move({80, 40}, kLeftButtonHeld);
    EXPECT_EQ(s.host.windowAt, (c.drags ? Point{130, 40} : Point{100, 50}));
    s.router.leftUp({80, 40});
    EXPECT_FALSE(s.router.draggingWindow());
  }
  Scene s;
  s.Add(ObjectKind::HotSpot, "Spot", {0, 0, 10, 10});
  s.host.dragFacts = {false, true, false};
  // (5, 5) lies on Spot, so the press goes to the object.
  s.router.leftDown({5, 5});
  EXPECT_FALSE(s.router.draggingWindow()) << "a press on an object never drags the window";
}

// A paragraph laid out as drawn: 10 lines in a 100-pixel-high area, 4 of them shown,
// the thumb at the top of the track.
PageObject& LaidOutParagraph(Scene& s) {
  // The numbers fit a scroll bar at x 85..100 with arrows above 15 and below 85: the 70 pixels
  // between hold 10 lines at 7 each, so a 4-line thumb is 28 pixels, from 15 to 43.
  PageObject& p = s.Add(ObjectKind::Paragraph, "Story", {0, 0, 100, 100});
  p.clickable = 0;
  auto layout = std::make_unique<ParagraphLayout>();
  layout->width = 85;
  layout->height = 100;
  layout->lineCount = 10;
  layout->visibleLines = 4;
  layout->thumb = {85, 15, 100, 43};
  p.run.paragraph = std::move(layout);
  return p;
}

TEST(MouseRouter, AParagraphThumbIsDraggedWithTheDragCursorUntilRelease) {
  Scene s;
  PageObject& story = LaidOutParagraph(s);
  PageObject& below = s.Add(ObjectKind::HotSpot, "Below", {0, 100, 100, 120});
  // (90, 20) lies on the thumb; the press shows the drag cursor and a later cursor request sends
  // it again.
  s.router.leftDown({90, 20});
  EXPECT_TRUE(s.router.dragCursorShown());
  EXPECT_TRUE(s.host.logged("cursor drag"));
  s.host.take();
  EXPECT_TRUE(s.router.setCursorRequest());
  EXPECT_EQ(s.host.take(), Lines{"cursor drag"});

  // The first line follows the pointer, 7 pixels a line, past the paragraph's own area.
  s.router.move({90, 15 + 3 * 7}, kLeftButtonHeld);
  // y 36 is 21 pixels below the thumb's top at 15, three lines of 7.
  EXPECT_EQ(story.run.paragraph->firstLine, 3);
  s.router.move({90, 110}, kLeftButtonHeld);
  EXPECT_EQ(below.run.mouseState, 0) << "while dragging, nothing below takes the hover";

  // The release ends the thumb drag and the drag cursor, after which hover works again.
  s.router.leftUp({90, 110});
  EXPECT_FALSE(s.router.dragCursorShown());
  EXPECT_FALSE(story.run.paragraph->thumbDragged);
  EXPECT_FALSE(s.router.setCursorRequest());
  s.router.move({50, 110}, 0);
  EXPECT_EQ(below.run.mouseState, 1);
}

TEST(MouseRouter, ParagraphPressesScrollByArrowAndPage) {
  struct Case {
    Point p;
    int32_t firstLine;
    bool repeats, dragCursor;
  };
  const Case cases[] = {
      {{90, 5}, 1, true, false},     // up arrow
      {{90, 95}, 3, true, false},    // down arrow
      {{90, 60}, 6, false, false},   // below the thumb: a page down
      {{40, 50}, 2, false, true},    // the text itself is dragged
  };
  for (const Case& c : cases) {
    Scene s;
    PageObject& story = LaidOutParagraph(s);
    story.run.paragraph->firstLine = 2;
    s.router.leftDown(c.p);
    EXPECT_EQ(story.run.paragraph->firstLine, c.firstLine) << c.p.y;
    EXPECT_EQ(s.host.logged("repeat timer"), c.repeats) << c.p.y;
    EXPECT_EQ(s.router.dragCursorShown(), c.dragCursor) << c.p.y;
    s.router.leftUp(c.p);
    EXPECT_FALSE(ParagraphPressed(story));
  }
}

TEST(MouseRouter, ADraggableImageViewFollowsThePointer) {
  Scene s;
  PageObject& view = s.Add(ObjectKind::Image, "View", {0, 0, 100, 100});
  view.clickable = 0;
  view.settingsV.v3 = 1;  // drag-scroll
  view.picture1 = BlockOf(*PixelBuffer::Make(200, 200));
  // The press starts an image drag and captures the mouse; the origin follows the pointer's offset
  // from the press, (30, 40) − (50, 50) = (−20, −10), with one window repaint.
  s.router.leftDown({50, 50});
  EXPECT_TRUE(s.router.draggingImage());
  EXPECT_TRUE(s.host.logged("capture"));
  s.router.move({30, 40}, kLeftButtonHeld);
  EXPECT_EQ(view.settingsV.originX, -20);
  EXPECT_EQ(view.settingsV.originY, -10);
  EXPECT_EQ(s.host.windowRepaints, 1);
  s.router.move({90, 90}, kLeftButtonHeld);  // the picture leaves no gap at the view's edges
  // The origin is held between 0 and 100 − 200 = −100: an offset of +40 gives 0 and one of −550
  // gives −100.
  EXPECT_EQ(view.settingsV.originX, 0);
  s.router.move({-500, 20}, kLeftButtonHeld);
  EXPECT_EQ(view.settingsV.originX, -100);
  s.router.leftUp({-500, 20});
  EXPECT_FALSE(s.router.draggingImage());
  EXPECT_TRUE(s.host.logged("release capture"));

  view.settingsV.v9 = 1;  // centred views never drag
  s.router.leftDown({50, 50});
  EXPECT_FALSE(s.router.draggingImage());
}

TEST(MouseRouter, EditBoxesTakePressesDragsDoubleClicksAndTheirMenu) {
  Scene s;
  PageObject& box = s.Add(ObjectKind::EditBox, "Name", {0, 0, 100, 20});
  PageObject& other = s.Add(ObjectKind::EditBox, "Town", {0, 30, 100, 50});
  s.Add(ObjectKind::TextBTN, "Ok", {0, 60, 100, 80});
  const auto focused = [](const PageObject& o) { return o.run.edit && o.run.edit->focused; };
  // Pressing a box creates its edit engine, focuses it and starts selecting, and the page's
  // interaction record keeps it as the focused box.
  s.router.leftDown({10, 10});
  ASSERT_TRUE(box.run.edit) << "the press makes the box's engine";
  EXPECT_TRUE(focused(box));
  EXPECT_TRUE(box.run.edit->selecting);
  EXPECT_FALSE(s.host.repaints.empty()) << "the pressed box is repainted";
  EXPECT_EQ(s.router.interaction(s.page)->focusedEditBox, &box);
  s.router.move({20, 10}, kLeftButtonHeld);
  EXPECT_TRUE(box.run.edit->selecting) << "a drag with the button held goes on selecting";
  s.router.leftUp({20, 10});
  EXPECT_FALSE(box.run.edit->selecting) << "the release ends selecting";
  EXPECT_EQ(s.router.captured(), &box) << "the box keeps the hot keys after the release";
  s.router.leftDown({10, 70});
  EXPECT_FALSE(focused(box)) << "a press elsewhere takes the focus away";
  // The box's press logs no capture, unlike the button's, while its release cancels idle and runs
  // its click script as other objects do.
  EXPECT_EQ(s.host.take(), (Lines{"hide bubble", "keyboard focus", "script Name 1", "cancel idle", "script Name 2",
                                  "hide bubble", "keyboard focus", "capture", "script Ok 1"}));
  s.router.leftUp({10, 70});

  s.host.take();
  // A double click only takes keyboard focus, selects all of Town and moves the focus there.
  s.router.doubleClick({10, 40});
  EXPECT_EQ(s.host.take(), (Lines{"keyboard focus"}));
  EXPECT_TRUE(focused(other)) << "a double click selects all and focuses";
  EXPECT_EQ(s.router.interaction(s.page)->focusedEditBox, &other);

  // A right press opens the edit menu only when the box has settingsV.v4; the box then regains
  // focus and is captured.
  s.router.rightDown({10, 10});
  EXPECT_TRUE(s.host.take().empty()) << "no clipboard, no menu";
  EXPECT_TRUE(focused(other));
  box.settingsV.v4 = 1;
  s.router.rightDown({10, 10});
  EXPECT_EQ(s.host.take(), (Lines{"edit menu Name"}));
  EXPECT_FALSE(focused(other));
  EXPECT_TRUE(focused(box));
  EXPECT_EQ(s.router.interaction(s.page)->focusedEditBox, &box);
  EXPECT_EQ(s.router.captured(), &box) << "a right press captures the box it opens the menu for";
}

TEST(MouseRouter, OnlyAReleaseThatEndsAPressClicks) {
  Scene s;
  s.Add(ObjectKind::TextBTN, "Ok", {0, 0, 100, 20});
  s.Click({10, 10});
  EXPECT_EQ(s.Scripts(), (Lines{"script Ok 1", "script Ok 2"}));
  s.host.take();
  // A button pressed outside the window and let go over the same object again.
  s.router.leftUp({10, 10});
  // A release with no press of its own runs no script, and the router still names Ok as captured.
  EXPECT_TRUE(s.Scripts().empty());
  EXPECT_EQ(s.router.captured()->name, "Ok");
}

TEST(MouseRouter, PlugInsHearTheMouseAtTheLevelTheyAskFor) {
  struct Case {
    int32_t level;
    Lines events;
  };
  // Level 0 sends nothing; level 1 sends 0, 3, 4 and 1 for leftDown, rightDown, rightUp and leftUp
  // in turn, and level 2 also sends 2 for the move; positions are relative to the plug-in, (15,
  // 26) − (10, 20) = (5, 6).
  const Case cases[] = {
      {0, {}},
      {1, {"plug-in P 0 at 5,6", "plug-in P 3 at 5,6", "plug-in P 4 at 5,6", "plug-in P 1 at 5,6"}},
      {2, {"plug-in P 2 at 5,6", "plug-in P 0 at 5,6", "plug-in P 3 at 5,6", "plug-in P 4 at 5,6",
           "plug-in P 1 at 5,6"}},
  };
  for (const Case& c : cases) {
    Scene s;
    s.Add(ObjectKind::PlugIn, "P", {10, 20, 60, 70});
    s.host.plugInLevel = c.level;
    const Point p{15, 26};
    s.router.move(p, 0);
    s.router.leftDown(p);
    s.router.rightDown(p);
    s.router.rightUp(p);
    s.router.leftUp(p);
    Lines events;
    for (const std::string& line : s.host.log)
      if (line.starts_with("plug-in P")) events.push_back(line);
    EXPECT_EQ(events, c.events) << c.level;
    EXPECT_TRUE(s.host.logged("plug-in level P")) << "asked, so the host can report what it cannot do";
  }
  Scene s;
  s.Add(s.layer(), ObjectKind::PlugIn, "P", {10, 20, 60, 70});
  s.host.plugInLevel = 1;
  s.router.rightDown({15, 26});
  EXPECT_TRUE(s.host.log.empty()) << "the right button reaches the current page only";
}

TEST(MouseRouter, CursorsAndBubblesFollowThePointer) {
  Scene s;
  PageObject& spot = s.Add(ObjectKind::HotSpot, "Spot", {0, 0, 50, 50});
  PageObject& custom = s.Add(ObjectKind::Rectangle, "Custom", {100, 0, 150, 50});
  PageObject& runner = s.Add(ObjectKind::Script, "Runner", {200, 0, 250, 50});
  // option6 names the cursor; the comment shows as a bubble, logged before the cursor.
  spot.option6 = 3;
  spot.hasComment = 1;
  spot.comment = "Start here";
  custom.option6 = 12;  // a project cursor the document does not hold
  runner.option6 = 3;   // not a kind that shows cursors
  s.router.move({10, 10}, 0);
  EXPECT_EQ(s.host.take(), (Lines{"bubble Start here", "cursor 3"}));
  s.router.move({110, 10}, 0);
  // Cursor 12 becomes the router's number without any host request, and the Script object's cursor
  // leaves that number unchanged.
  EXPECT_EQ(s.router.cursorNumber(), 12);
  EXPECT_TRUE(s.host.take().empty());
  s.router.move({210, 10}, 0);
  EXPECT_EQ(s.router.cursorNumber(), 12);
  EXPECT_TRUE(s.host.take().empty());
  s.router.move({400, 400}, 0);
  EXPECT_EQ(s.host.take(), Lines{"hide bubble"});

  // No cursor request is sent before page.cursor is set; once set, the request sends the page's
  // cursor.
  EXPECT_FALSE(s.router.setCursorRequest());
  s.page.cursor = 2;
  EXPECT_TRUE(s.router.setCursorRequest());
  EXPECT_EQ(s.host.take(), Lines{"cursor 2"});
}

TEST(MouseRouter, AnObjectDeletedByItsOwnScriptIsForgotten) {
  Scene s;
  PageObject& doomed = s.Add(ObjectKind::TextBTN, "Doomed", {0, 0, 50, 20});
  doomed.hoverTarget = "Shown";
  doomed.pressTarget = "Shown";
  s.Add(ObjectKind::Image, "Shown", {0, 100, 40, 140}).clickable = 0;
  // Doomed is deleted during its press script; the held move and release must then leave it alone,
  // so only that script runs and nothing stays captured.
  s.host.onScript = [&s](PageObject& o, int slot) {
    if (o.name != "Doomed" || slot != 1) return;
    s.router.forgetObject(&o);
    std::erase_if(s.page.objects, [&o](const auto& held) { return held.get() == &o; });
  };
  s.router.move({10, 10}, 0);
  s.router.leftDown({10, 10});
  s.router.move({12, 12}, kLeftButtonHeld);
  s.router.leftUp({10, 10});
  EXPECT_EQ(s.Scripts(), Lines{"script Doomed 1"});
  EXPECT_EQ(s.router.captured(), nullptr);
}

TEST(MouseRouter, APageResetDropsLooksAndFades) {
  Scene s;
  PageObject& a = s.Add(ObjectKind::TextBTN, "A", {0, 0, 50, 20});
  PageObject& h = s.Add(ObjectKind::Image, "H", {0, 100, 40, 140});
  h.opacity = 0.4;
  s.router.move({10, 10}, 0);
  s.router.leftDown({10, 10});
  // After one fade step, resetPage must drop A's pressed look, restore H's opacity, clear the
  // page's effect count and release the capture.
  ASSERT_TRUE(StartFade(s.page, h, 1.0));
  StepFades(nullptr, s.page, nullptr);
  s.router.resetPage(s.page);
  EXPECT_EQ(a.run.mouseState, 0);
  EXPECT_EQ(h.opacity, 0.4);
  EXPECT_EQ(s.page.runningEffects, 0);
  EXPECT_EQ(s.router.captured(), nullptr);
  s.router.leftUp({10, 10});
  EXPECT_EQ(s.Scripts(), Lines{"script A 1"}) << "a press from before the change clicks nothing";
}

}  // namespace
}  // namespace ksx
