// The edit boxes' context menu in a running player: it shows over the page, its
// commands reach the clipboard and the boxes' variables, and while it is open it
// takes every press and key.
#include <functional>

#include "player_fixture.h"
#include "render/edit_state.h"
#include "render/popup_menu_draw.h"

namespace ksx::test {
namespace {

constexpr const char* kProject = R"j({
  "settings": {"pageWidth": 300, "pageHeight": 200},
  "pages": [
    {"name": "One", "objects": [
      {"kind": "EditBox", "name": "From", "rect": [10, 10, 150, 30], "caption": "hello", "actionTarget": "from$",
       "clickable": 1, "style1": 1, "settingsV": {"v4": 1}},
      {"kind": "EditBox", "name": "To", "rect": [10, 50, 150, 70], "actionTarget": "to$",
       "clickable": 1, "style1": 1, "settingsV": {"v4": 1}},
      {"kind": "EditBox", "name": "Secret", "rect": [10, 90, 150, 110], "caption": "pin", "actionTarget": "pin$",
       "clickable": 1, "style1": 1, "settingsV": {"v3": 1, "v4": 1}},
      {"kind": "TextBTN", "name": "Count", "rect": [200, 150, 280, 180], "caption": "Count", "clickable": 1,
       "scripts": [[], "clicks = clicks + 1"]}
    ]},
    {"name": "Two"}
  ]
})j";

enum Item { kCut, kCopy, kPaste };

// The steps of one test are scheduled a few milliseconds apart and played in one run:
// the menu pumps the loop itself until it closes, and a run that ends first closes it.
class ContextMenuTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    Package(kProject);
    ASSERT_TRUE(StartAndShow());
    FontCache fonts;
    rowHeight_ = fonts.get(MenuFont()).height() + 2 * kMenuItemPadding;
  }

  void Event(InputKind kind, Point p = {}, MouseButton button = MouseButton::Left, int32_t key = 0,
             uint32_t modifiers = 0) {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = p.x;
    e.y = p.y;
    e.key = key;
    e.modifiers = modifiers;
    loop_->scheduleInput(nextTime(), e);
  }
  void Click(Point p) {
    Event(InputKind::MouseDown, p);
    Event(InputKind::MouseUp, p);
  }
  void DoubleClick(Point p) {
    Click(p);
    Event(InputKind::MouseDoubleClick, p);
    Event(InputKind::MouseUp, p);
  }
  void RightClick(Point p) {
    Event(InputKind::MouseDown, p, MouseButton::Right);
    Event(InputKind::MouseUp, p, MouseButton::Right);
  }
  void Key(int32_t key, uint32_t modifiers = 0) {
    Event(InputKind::KeyDown, {}, MouseButton::None, key, modifiers);
    Event(InputKind::KeyUp, {}, MouseButton::None, key, modifiers);
  }
  // Characters as a window reports them after their key.
  void Type(std::string text) {
    InputEvent e;
    e.kind = InputKind::Text;
    e.text = std::move(text);
    loop_->scheduleInput(nextTime(), e);
  }
  // Runs `check` at its place among the steps.
  void Then(std::function<void()> check) { loop_->scheduleCall(nextTime(), std::move(check)); }
  void Play() {
    RunFor(steps_ * kStepMs + 10);
    steps_ = 0;
  }

  // The middle of an item's row, the menu having opened at `pointer` (left of it and
  // below it there is room).
  Point Row(Point pointer, Item item) const {
    return {pointer.x + kMenuFrame + 10, pointer.y + kMenuFrame + rowHeight_ * item + rowHeight_ / 2};
  }
  // Pixels of `colour` in an item's row, up to a little into its label.
  int CountIn(Point pointer, Item item, ColorRef colour) {
    loop_->paintNow();
    const Surface32& shown = display_->presented();
    const int32_t top = pointer.y + kMenuFrame + rowHeight_ * item;
    int count = 0;
    for (int32_t y = top; y < top + rowHeight_; ++y)
      for (int32_t x = pointer.x + kMenuFrame; x < pointer.x + kMenuFrame + kMenuTextLeft + 20; ++x)
        count += ColorRefOf(shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)]) == colour;
    return count;
  }
  // The menu's raised frame at its top-left corner, just right of the pointer.
  bool MenuShownAt(Point pointer) {
    return Pixel(pointer.x, pointer.y) == SurfaceRgb(kButtonLight) &&
           Pixel(pointer.x + 1, pointer.y + 1) == SurfaceRgb(kButtonHighlight) &&
           Pixel(pointer.x + 2, pointer.y + 2) == SurfaceRgb(kButtonFace);
  }
  // The menu opened at `pointer` offers Paste, with Cut and Copy greyed.
  void ExpectOnlyPaste(Point pointer) {
    for (Item item : {kCut, kCopy}) {
      EXPECT_GT(CountIn(pointer, item, kButtonShadow), 10) << item;
      EXPECT_EQ(CountIn(pointer, item, kMenuText), 0) << item;
    }
    EXPECT_GT(CountIn(pointer, kPaste, kMenuText), 10);
  }
  std::string BoxText(const std::string& name) { return Find(name)->run.edit ? Find(name)->run.edit->text : "?"; }
  static uint32_t SurfaceRgb(ColorRef c) { return SurfaceColour(c) & 0xFFFFFFu; }

  static constexpr int64_t kStepMs = 3;
  int64_t nextTime() { return clock_->nowMs() + ++steps_ * kStepMs; }
  int steps_ = 0;
  int32_t rowHeight_ = 0;
};

constexpr Point kInFrom{60, 20};
constexpr Point kInTo{60, 60};
constexpr Point kInSecret{60, 100};

TEST_F(ContextMenuTest, CopyFromOneBoxAndPasteIntoAnother) {
  DoubleClick(kInFrom);  // selects all
  RightClick(kInFrom);
  Then([this] {
    EXPECT_TRUE(MenuShownAt(kInFrom));
    EXPECT_GT(CountIn(kInFrom, kCopy, kMenuText), 10) << "Copy is offered";
  });
  Event(InputKind::MouseMove, Row(kInFrom, kCopy));
  Then([this] { EXPECT_GT(CountIn(kInFrom, kCopy, kMenuHighlight), 100) << "the item under the pointer"; });
  Click(Row(kInFrom, kCopy));
  Then([this] {
    EXPECT_EQ(clipboard_.text(), "hello");
    EXPECT_FALSE(MenuShownAt(kInFrom)) << "the page shows again";
  });
  RightClick(kInTo);
  Click(Row(kInTo, kPaste));
  Play();
  EXPECT_EQ(Text("to$"), "hello");
  EXPECT_EQ(BoxText("From"), "hello");
  EXPECT_EQ(BoxText("To"), "hello");
}

TEST_F(ContextMenuTest, CutTakesTheSelectionAndAnAccessKeyChooses) {
  DoubleClick(kInFrom);
  RightClick(kInFrom);
  Event(InputKind::KeyDown, {}, MouseButton::None, 'T');
  Type("t");  // the key's character, which the menu took with it
  Event(InputKind::KeyUp, {}, MouseButton::None, 'T');
  Then([this] {
    EXPECT_EQ(clipboard_.text(), "hello");
    EXPECT_EQ(Text("from$"), "");
  });
  RightClick(kInTo);
  Key('P');
  Type("!");
  Play();
  EXPECT_EQ(Text("to$"), "hello!") << "typing goes on after the menu";
}

TEST_F(ContextMenuTest, EscapeAndAPressOutsideChooseNothingAndTakeTheInput) {
  clipboard_.setText("old");
  DoubleClick(kInFrom);
  RightClick(kInFrom);
  Key(vk::kEscape);
  Then([this] { EXPECT_FALSE(MenuShownAt(kInFrom)); });
  RightClick(kInFrom);
  Then([this] { EXPECT_TRUE(MenuShownAt(kInFrom)); });
  Click({240, 165});  // on the button, outside the menu
  Then([this] {
    EXPECT_FALSE(MenuShownAt(kInFrom));
    EXPECT_EQ(Number("clicks"), 0) << "the press that closed the menu went nowhere";
  });
  Click({240, 165});
  Play();
  EXPECT_EQ(Number("clicks"), 1) << "afterwards presses reach the page again";
  EXPECT_EQ(clipboard_.text(), "old");
  EXPECT_EQ(BoxText("From"), "hello");
  EXPECT_EQ(trace_.timeOf("exit"), -1) << "the menu's Escape did not close the window";
}

TEST_F(ContextMenuTest, CopyAndCutAreGreyedWithoutASelection) {
  clipboard_.setText("old");
  Click(kInFrom);  // a caret, nothing selected
  RightClick(kInFrom);
  Then([this] { ExpectOnlyPaste(kInFrom); });
  Click(Row(kInFrom, kCut));
  Key('C');
  Then([this] { EXPECT_TRUE(MenuShownAt(kInFrom)) << "greyed items cannot be chosen"; });
  Key(vk::kEscape);
  Play();
  EXPECT_EQ(clipboard_.text(), "old");
  EXPECT_EQ(BoxText("From"), "hello");
}

// What a password box holds never reaches the clipboard; a paste still goes in.
TEST_F(ContextMenuTest, APasswordBoxGreysCopyAndCutAndIgnoresTheirKeys) {
  clipboard_.setText("new");
  DoubleClick(kInSecret);
  Key('C', kModCtrl);
  Key('X', kModCtrl);
  Then([this] {
    ASSERT_TRUE(Find("Secret")->run.edit && Find("Secret")->run.edit->hasSelection());
    EXPECT_EQ(clipboard_.text(), "new");
    EXPECT_EQ(BoxText("Secret"), "pin");
  });
  RightClick(kInSecret);
  Then([this] { ExpectOnlyPaste(kInSecret); });
  Click(Row(kInSecret, kPaste));
  Play();
  EXPECT_EQ(clipboard_.text(), "new");
  EXPECT_EQ(BoxText("Secret"), "new");
  EXPECT_EQ(Text("pin$"), "new");
}

TEST_F(ContextMenuTest, TheMenuClosesWithoutChoiceWhenTheRunEnds) {
  DoubleClick(kInFrom);
  RightClick(kInFrom);
  Play();  // ends with the menu open
  EXPECT_FALSE(MenuShownAt(kInFrom));
  EXPECT_EQ(clipboard_.text(), "");
  Key('C');  // no menu takes it now
  Play();
  EXPECT_EQ(clipboard_.text(), "");
  EXPECT_EQ(BoxText("From"), "hello");
}

TEST_F(ContextMenuTest, APageChangeWhileTheMenuIsOpenClosesIt) {
  DoubleClick(kInFrom);
  RightClick(kInFrom);
  Then([this] {
    Message m;
    m.id = PM_RUNSCRIPTTEXT;
    m.text = "NextPage()";
    loop_->post(std::move(m));
  });
  Then([this] {
    EXPECT_EQ(CurrentPage(), "Two");
    EXPECT_FALSE(MenuShownAt(kInFrom));
  });
  Key('C');
  Play();
  EXPECT_EQ(clipboard_.text(), "");
}

// The hot keys reach the box the last press went to, after its release too.
TEST_F(ContextMenuTest, HotKeysCopyAndPasteBetweenBoxesAfterTheirClicks) {
  DoubleClick(kInFrom);
  Key('C', kModCtrl);
  Click(kInTo);
  Key('V', kModCtrl);
  Play();
  EXPECT_EQ(clipboard_.text(), "hello");
  EXPECT_EQ(Text("to$"), "hello");
}

}  // namespace
}  // namespace ksx::test
