// The mouse, the keys and edit boxes reaching a running document through the window.
#include "player_fixture.h"

namespace ksx::test {
namespace {

// Each helper event is scheduled 1 ms past the clock's present time and the loop then runs 5 ms,
// so the event has been handled before the helper returns.
class InteractionTest : public PlayerTest {
 protected:
  // Every event carries the left button whatever its kind, so mouse calls need not set it; key and
  // text stay empty unless given.
  void Input(InputKind kind, int32_t x, int32_t y, int32_t key = 0, std::string text = {}) {
    InputEvent e;
    e.kind = kind;
    e.button = MouseButton::Left;
    e.x = x;
    e.y = y;
    e.key = key;
    e.text = std::move(text);
    loop_->scheduleInput(clock_->nowMs() + 1, e);
    RunFor(5);
  }
  // A whole key press, down then up, each at (0, 0) and each moving the clock on by 5 ms.
  void Key(int32_t key) {
    Input(InputKind::KeyDown, 0, 0, key);
    Input(InputKind::KeyUp, 0, 0, key);
  }
};

// Count and Other add to their counters from their main scripts, Go has action 9 and a script the
// first test expects never to run, Tip hovers Shown, which starts hidden, OnF1 is a script object
// tied to F1, and Field writes its text to typed$.
constexpr const char* kProject = R"j({
  "settings": {"pageWidth": 200, "pageHeight": 100},
  "pages": [
    {"name": "One", "objects": [
      {"kind": "TextBTN", "name": "Count", "rect": [10, 10, 60, 30], "caption": "Count", "clickable": 1,
       "scripts": [[], "clicks = clicks + 1"]},
      {"kind": "TextBTN", "name": "Go", "rect": [10, 75, 60, 95], "caption": "Go", "clickable": 1, "action": 9,
       "scripts": [[], "skipped = 1"]},
      {"kind": "TextBTN", "name": "Other", "rect": [70, 10, 120, 30], "caption": "Other", "clickable": 1,
       "scripts": [[], "others = others + 1"]},
      {"kind": "Text", "name": "Tip", "rect": [10, 50, 60, 70], "caption": "tip", "clickable": 1,
       "hoverTarget": "Shown", "hoverAction": 0},
      {"kind": "Rectangle", "name": "Shown", "rect": [150, 50, 190, 90], "hidden": 1, "initiallyHidden": 1},
      {"kind": "Script", "name": "OnF1", "hoverTarget": "F1", "style1": 1, "scripts": [[], "helped = 1"]},
      {"kind": "EditBox", "name": "Field", "rect": [70, 40, 140, 60], "actionTarget": "typed$", "clickable": 1}
    ]},
    {"name": "Two"}
  ]
})j";

TEST_F(InteractionTest, AClickRunsTheMainScriptOrChangesThePage) {
  Package(kProject);
  ASSERT_TRUE(StartAndShow());
  // (20, 20) lies inside Count (10..60, 10..30) and (20, 85) inside Go (10..60, 75..95); the
  // RunFor after each lets the click's work finish.
  ClickAfter(1, 20, 20);
  RunFor(10);
  EXPECT_EQ(Number("clicks"), 1);
  ClickAfter(1, 20, 85);
  RunFor(10);
  EXPECT_EQ(CurrentPage(), "Two");
  EXPECT_EQ(Number("skipped"), 0) << "a page action runs no main script";
}

TEST_F(InteractionTest, PressingOneButtonAndReleasingOnAnotherRunsNeither) {
  Package(kProject);
  ASSERT_TRUE(StartAndShow());
  // The press starts on Count at (20, 20) and the release comes on Other at (80, 20), so neither
  // button sees a whole click.
  Input(InputKind::MouseDown, 20, 20);
  Input(InputKind::MouseMove, 80, 20);
  Input(InputKind::MouseUp, 80, 20);
  EXPECT_EQ(Number("clicks"), 0);
  EXPECT_EQ(Number("others"), 0);
  EXPECT_EQ(CurrentPage(), "One");
}

TEST_F(InteractionTest, HoverShowsItsTargetWhileThePointerStays) {
  Package(kProject);
  ASSERT_TRUE(StartAndShow());
  // (20, 60) lies inside Tip, so Shown is unhidden; (100, 90) is over no object, so Shown hides
  // again.
  Input(InputKind::MouseMove, 20, 60);
  EXPECT_EQ(Find("Shown")->hidden, 0);
  Input(InputKind::MouseMove, 100, 90);
  EXPECT_EQ(Find("Shown")->hidden, 1);
}

TEST_F(InteractionTest, KeysRunTheirScriptsAndTypingFillsTheFocusedField) {
  Package(kProject);
  ASSERT_TRUE(StartAndShow());
  Key(vk::kF1);
  EXPECT_EQ(Number("helped"), 1);
  ClickAfter(1, 72, 50);  // an empty field is as narrow as its frame
  RunFor(5);
  // The click at (72, 50) gave Field the focus, so the text goes there, and Back then takes off
  // the last character.
  Input(InputKind::Text, 0, 0, 0, "abc");
  Key(vk::kBack);
  EXPECT_EQ(Text("typed$"), "ab");
}

// The bubble is a window of its own, outside the client area that screenshots show.
TEST_F(InteractionTest, BubbleHelpShowsOnlyOnceThePointerRestsHalfASecond) {
  Package(R"j({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [{"name": "One", "objects": [
      {"kind": "Text", "name": "Tip", "rect": [10, 50, 150, 70], "caption": "Some help here", "clickable": 1,
       "hasComment": 1, "comment": "Help"}]}]})j");
  ASSERT_TRUE(StartAndShow());
  // The popup position is in screen coordinates, so the client origin is the window position plus
  // the frame's left and top extents.
  const FrameExtents frame = display_->frameExtents(display_->style());
  const Point client = {display_->position().x + frame.left, display_->position().y + frame.top};

  Input(InputKind::MouseMove, 15, 60);  // the move happens 1 ms in, and 5 ms pass
  // The move lands 1 ms into the Input call and 4 ms of it remain, so 495 more makes 499 ms of
  // rest; the next 2 ms pass 500.
  RunFor(495);
  EXPECT_FALSE(display_->popupShown()) << "499 ms of rest";
  RunFor(2);
  ASSERT_TRUE(display_->popupShown());
  // The bubble shows at the pointer's x and 20 pixels below its y, both in client coordinates.
  EXPECT_EQ(display_->popupPosition(), (Point{client.x + 15, client.y + 60 + 20}));

  // A press takes it away; then a move of more than 5 pixels starts the wait again.
  Input(InputKind::MouseDown, 15, 60);
  Input(InputKind::MouseUp, 15, 60);
  EXPECT_FALSE(display_->popupShown());
  Input(InputKind::MouseMove, 18, 62);
  RunFor(300);
  // (24, 62) is 6 pixels right of (18, 62), more than 5, so the wait restarts; without that, 304 +
  // 5 + 300 ms since the first move would already have shown the bubble.
  Input(InputKind::MouseMove, 24, 62);
  RunFor(300);
  EXPECT_FALSE(display_->popupShown()) << "the wait began again at the second move";
  RunFor(200);
  ASSERT_TRUE(display_->popupShown());
  EXPECT_EQ(display_->popupPosition(), (Point{client.x + 24, client.y + 62 + 20}));

  Input(InputKind::MouseMove, 180, 90);  // off every object
  EXPECT_FALSE(display_->popupShown());
  RunFor(1000);
  EXPECT_FALSE(display_->popupShown());
}

}  // namespace
}  // namespace ksx::test
