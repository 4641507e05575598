/*
 * Drives edit boxes placed on a Page through the routing functions, with WindowRecord standing in
 * for the window. WindowRecord records the variables written, scripts run, repaints asked for and
 * clipboard contents. A box gets its editing state (run.edit) and its place only when Paint draws
 * it, so tests call Paint before pressing or typing and again after a press so the caret is
 * placed. Focus, hot keys, the context menu, password and number settings and the window-edge
 * limit are each checked through the results they leave in the host.
 */
#include "input/edit_box.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_clipboard.h"
#include "platform/input_event.h"
#include "render/edit_box_draw.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {
namespace {

// The window as edit boxes see it: variables, script runs and repaints, written down.
class WindowRecord final : public EditBoxHost {
 public:
  // Keyed by variable name; a later write replaces an earlier one.
  void setText(std::string_view variable, std::string_view text) override { texts[std::string(variable)] = text; }
  void setNumber(std::string_view variable, double value) override { numbers[std::string(variable)] = value; }
  // Each run is recorded as the object name, then "#", then the script slot.
  void runScript(Page&, PageObject& object, int slot) override { scripts.push_back(object.name + "#" + std::to_string(slot)); }
  // Keeps one rectangle covering every area asked to be repainted.
  void invalidate(const Rect& rect, bool) override { invalid = invalid.unite(rect); }
  void invalidateWindow() override { ++wholeWindow; }
  void updateNow() override { ++updates; }
  Clipboard& clipboard() override { return board; }

  std::map<std::string, std::string> texts;
  std::map<std::string, double> numbers;
  std::vector<std::string> scripts;
  Rect invalid;
  int wholeWindow = 0;
  int updates = 0;
  HeadlessClipboard board;
};

PageObject& AddBox(Page& page, std::string name, Rect rect) {
  auto o = std::make_unique<PageObject>();
  o->kind = ObjectKind::EditBox;
  o->name = std::move(name);
  o->rect = rect;
  // With a fixed width, the box never widens as text is typed.
  o->style1 = 1;  // fixed width
  page.objects.push_back(std::move(o));
  return *page.objects.back();
}

PageObject& AddObject(Page& page, ObjectKind kind, std::string name) {
  auto o = std::make_unique<PageObject>();
  o->kind = kind;
  o->name = std::move(name);
  page.objects.push_back(std::move(o));
  return *page.objects.back();
}

// Draws every object of the page the way the painter would, so boxes know their place.
void Paint(Page& page, FontCache& fonts, int32_t width = 400) {
  Surface32 surface{width, 200, std::vector<uint32_t>(size_t(width) * 200, 0xFFFFFFFF)};
  Canvas canvas(surface);
  DrawContext context{canvas, fonts};
  for (auto& o : page.objects) {
    // Hidden boxes are not drawn, so they get no engine and no place.
    if (o->kind == ObjectKind::EditBox && !o->hidden) DrawEditBox(context, *o);
  }
}

struct EditPage : ::testing::Test {
  Page page;
  FontCache fonts;
  WindowRecord window;
};

TEST_F(EditPage, EveryChangeWritesTheVariablesAndRunsTheChangeScript) {
  PageObject& box = AddBox(page, "Age", {10, 10, 110, 30});
  // Setting option3 to 1 lets only digits and the minus sign in, so the 'a' of "4a2" is refused.
  box.option3 = 1;
  box.actionTarget = "age$";
  box.actionParameters = "age";
  // The change script is looked up by this name without regard to case, which is why "onchange"
  // finds the object named OnChange.
  box.actionExtra1 = "onchange";
  AddObject(page, ObjectKind::Script, "OnChange");
  Paint(page, fonts);
  // A press followed by a paint puts the caret in place.
  EditBoxPress(box, {20, 15}, false, window);
  Paint(page, fonts);

  // The two accepted characters give two script runs and two updates; the refused 'a' gives
  // neither.
  RouteEditText(page, "4a2", window);
  EXPECT_EQ(window.texts["age$"], "42");
  EXPECT_EQ(window.numbers["age"], 42);
  EXPECT_EQ(window.scripts, (std::vector<std::string>{"OnChange#2", "OnChange#2"})) << "a refused character runs nothing";
  EXPECT_EQ(window.updates, 2) << "each typed character shows at once";

  EXPECT_TRUE(RouteEditKey(page, vk::kBack, 0, window));
  EXPECT_EQ(window.texts["age$"], "4");
  EXPECT_EQ(window.numbers["age"], 4);
  EXPECT_EQ(window.scripts.size(), 3u);
  EXPECT_TRUE(RouteEditKey(page, vk::kHome, 0, window));
  EXPECT_EQ(window.scripts.size(), 3u) << "moving the caret changes nothing";
  // Up is not an edit key, so it is passed on.
  EXPECT_FALSE(RouteEditKey(page, vk::kUp, 0, window));

  // No change object on the page: nothing runs; no variable named: none written.
  box.actionExtra1 = "missing";
  // With no text variable named, only the number is written: "7" typed after "4" gives 74.
  box.actionTarget.clear();
  window.texts.clear();
  RouteEditText(page, "7", window);
  EXPECT_EQ(window.scripts.size(), 3u);
  EXPECT_TRUE(window.texts.empty());
  EXPECT_EQ(window.numbers["age"], 74);
}

TEST_F(EditPage, PasswordBoxesStoreTheRealText) {
  PageObject& box = AddBox(page, "Pin", {10, 10, 110, 30});
  // Setting settingsV.v3 makes this a password box.
  box.settingsV.v3 = 1;
  box.actionTarget = "pin$";
  box.actionParameters = "pin";  // any text: no number
  Paint(page, fonts);
  EditBoxSelectAll(box, window);
  RouteEditText(page, "abc", window);
  EXPECT_EQ(window.texts["pin$"], "abc");
  EXPECT_EQ(box.run.edit->shown(), "***");
  EXPECT_TRUE(window.numbers.empty());
}

// Tab skips the text object and the hidden box, and after B it returns to A.
TEST_F(EditPage, TabMovesTheFocusInDrawingOrder) {
  PageObject& a = AddBox(page, "A", {10, 10, 110, 30});
  AddObject(page, ObjectKind::Text, "Label");
  PageObject& hidden = AddBox(page, "Hidden", {10, 40, 110, 60});
  hidden.hidden = 1;
  PageObject& b = AddBox(page, "B", {10, 70, 110, 90});
  a.caption = "first";
  Paint(page, fonts);
  EXPECT_EQ(FocusedEditBox(page), nullptr);

  const std::vector<PageObject*> expected = {&a, &b, &a, &b};
  for (PageObject* next : expected) {
    EXPECT_TRUE(RouteEditKey(page, vk::kTab, 0, window));
    EXPECT_EQ(FocusedEditBox(page), next);
    int focused = 0;
    for (auto& o : page.objects) focused += o->run.edit && o->run.edit->focused;
    EXPECT_EQ(focused, 1) << "the box left behind loses the focus";
  }
  // The caption "first" has 5 characters, so select-all puts the caret at 0 and the anchor at 5.
  EXPECT_EQ(a.run.edit->caret, 0);
  EXPECT_EQ(a.run.edit->anchor, 5) << "the box Tab reaches has all its text selected";

  // Escape takes the focus away, yet reports the key as unused.
  EXPECT_FALSE(RouteEditKey(page, vk::kEscape, 0, window));
  EXPECT_EQ(FocusedEditBox(page), nullptr);

  // A focused box that is hidden receives nothing.
  EXPECT_TRUE(RouteEditKey(page, vk::kTab, 0, window));
  // Hiding the box after it was focused makes FocusedEditBox give nothing, and typed text is lost.
  a.hidden = 1;
  EXPECT_EQ(FocusedEditBox(page), nullptr);
  RouteEditText(page, "x", window);
  EXPECT_EQ(a.run.edit->text, "first");

  Page empty;
  EXPECT_FALSE(RouteEditKey(empty, vk::kTab, 0, window)) << "no box takes it: the key goes on";
}

TEST_F(EditPage, HotKeysWorkOnTheCapturedBoxWithTheClipboardSetting) {
  PageObject& box = AddBox(page, "Note", {10, 10, 200, 30});
  box.caption = "copy me";
  // Setting settingsV.v4 turns the clipboard on for this box.
  box.settingsV.v4 = 1;
  box.actionTarget = "note$";
  Paint(page, fonts);
  EditBoxSelectAll(box, window);

  // Hot keys need the captured box. Ctrl+Shift+C and Ctrl+A are not among them.
  EXPECT_FALSE(EditBoxHotKey(page, nullptr, 'C', kModCtrl, window)) << "only while captured";
  EXPECT_FALSE(EditBoxHotKey(page, &box, 'C', kModCtrl | kModShift, window));
  EXPECT_FALSE(EditBoxHotKey(page, &box, 'A', kModCtrl, window));
  EXPECT_TRUE(window.board.text().empty());
  EXPECT_TRUE(EditBoxHotKey(page, &box, 'C', kModCtrl, window));
  EXPECT_EQ(window.board.text(), "copy me");
  EXPECT_TRUE(EditBoxHotKey(page, &box, 'X', kModCtrl, window));
  EXPECT_EQ(box.run.edit->text, "");
  EXPECT_EQ(window.texts["note$"], "") << "a cut is a change";
  EXPECT_TRUE(EditBoxHotKey(page, &box, 'V', kModCtrl, window));
  EXPECT_TRUE(EditBoxHotKey(page, &box, 'V', kModCtrl, window));
  EXPECT_EQ(box.run.edit->text, "copy mecopy me");
  EXPECT_EQ(window.texts["note$"], "copy mecopy me");
  // Each of the two pastes repaints the whole window; the cut does not.
  EXPECT_EQ(window.wholeWindow, 2) << "a paste repaints the whole window";

  EditBoxLoseFocus(box, window);
  EXPECT_FALSE(EditBoxHotKey(page, &box, 'V', kModCtrl, window)) << "losing the focus unregisters them";
}

TEST_F(EditPage, ContextMenu) {
  PageObject& box = AddBox(page, "Note", {10, 10, 200, 30});
  box.caption = "abc";
  box.settingsV.v4 = 1;
  Paint(page, fonts);
  // This press keeps any selection. With none present, the caret is placed at the next paint and
  // nothing is selected.
  EditBoxPress(box, {12, 15}, true, window);
  Paint(page, fonts);
  auto items = EditMenuItems(box);
  EXPECT_EQ(items[0].id, kEditMenuCut);
  EXPECT_EQ(items[1].id, kEditMenuCopy);
  EXPECT_EQ(items[2].id, kEditMenuPaste);
  EXPECT_FALSE(items[0].enabled) << "nothing selected: Cut and Copy greyed";
  EXPECT_FALSE(items[1].enabled);
  EXPECT_TRUE(items[2].enabled);

  EditBoxSelectAll(box, window);
  EXPECT_TRUE(EditMenuItems(box)[1].enabled);
  RunEditMenuCommand(page, box, kEditMenuCopy, window);
  EXPECT_EQ(window.board.text(), "abc");
  EXPECT_FALSE(box.run.edit->selecting) << "selecting ends with the menu";
  // Command 0 stands for a dismissed menu.
  RunEditMenuCommand(page, box, 0, window);
  EXPECT_EQ(box.run.edit->text, "abc") << "a dismissed menu does nothing";
  RunEditMenuCommand(page, box, kEditMenuCut, window);
  EXPECT_EQ(box.run.edit->text, "");
  // After the cut the clipboard still holds "abc", so the unknown id pastes it back.
  RunEditMenuCommand(page, box, 12345, window);
  EXPECT_EQ(box.run.edit->text, "abc") << "any other command pastes";
}

TEST_F(EditPage, TextSetFromOutsideAndPageStartCopies) {
  PageObject& typed = AddBox(page, "Typed", {10, 10, 200, 30});
  // Setting option3 to 2 allows numbers with a fraction and an exponent, so "2.5e1" gives 25.
  typed.option3 = 2;
  typed.actionTarget = "x$";
  typed.actionParameters = "x";
  PageObject& fresh = AddBox(page, "Fresh", {10, 40, 200, 60});
  fresh.caption = "caption";
  fresh.actionTarget = "y$";
  Paint(page, fonts);
  // Text set from outside writes the variables and puts the caret at the end. It runs no change
  // script.
  EditBoxSetText(typed, "2.5e1", window);
  EXPECT_EQ(typed.run.edit->text, "2.5e1");
  EXPECT_EQ(typed.run.edit->caret, 5);
  EXPECT_EQ(window.numbers["x"], 25);
  EXPECT_TRUE(window.scripts.empty());

  window.texts.clear();
  // Writes every box's text, including one still showing only its caption.
  StoreEditBoxesVariables(page, window);
  EXPECT_EQ(window.texts["x$"], "2.5e1");
  EXPECT_EQ(window.texts["y$"], "caption");
  PageObject& undrawn = AddBox(page, "Undrawn", {10, 70, 200, 90});
  undrawn.actionTarget = "z$";
  // A box that was never drawn still writes its variable but makes no engine.
  EditBoxSetText(undrawn, "later", window);
  EXPECT_EQ(window.texts["z$"], "later");
  EXPECT_FALSE(undrawn.run.edit) << "an undrawn box makes its engine from its caption when drawn";
}

TEST_F(EditPage, TypingStopsWhereAWideningBoxWouldPassTheWindowEdge) {
  // The box starts at 300 to 310 in a 400-wide window. Without a fixed width it grows with each W
  // until its right edge passes 390.
  PageObject& box = AddBox(page, "Wide", {300, 10, 310, 30});
  box.style1 = 0;
  box.style3 = 1;  // scrolling, so the text is never cut to the window
  Paint(page, fonts);
  EditBoxSelectAll(box, window);
  for (int i = 0; i < 40; ++i) {
    RouteEditText(page, "W", window);
    Paint(page, fonts);
  }
  const EditState& e = *box.run.edit;
  EXPECT_GT(e.length(), 0);
  EXPECT_LT(e.length(), 40);
  // The width of one W, used to show that the box was still within the limit just before the last
  // character was typed.
  const int32_t w = fonts.get(box.font).advance('W');
  EXPECT_LE(box.rect.right - w, 400 - 10) << "the last character came while the edge was before the limit";
  EXPECT_GT(box.rect.right, 400 - 10);
}

TEST_F(EditPage, PressAndDragSelectByCharacter) {
  PageObject& box = AddBox(page, "Sel", {20, 10, 300, 30});
  box.caption = "abcdef";
  Paint(page, fonts);
  const Font& font = fonts.get(box.font);
  // A character boundary is the box left 20, plus a margin of 2, plus the width of the first i
  // characters.
  auto boundary = [&](int i) { return 20 + 2 + TextExtent(font, std::string_view("abcdef").substr(0, size_t(i))).width; };

  // One pixel past the first boundary puts the caret after 'a'.
  EditBoxPress(box, {boundary(1) + 1, 15}, false, window);
  Paint(page, fonts);
  EXPECT_EQ(box.run.edit->caret, 1);
  EXPECT_EQ(box.run.edit->anchor, 1);
  EditBoxDrag(box, {boundary(4), 15}, true, window);
  Paint(page, fonts);
  EXPECT_EQ(box.run.edit->caret, 4);
  EXPECT_EQ(box.run.edit->anchor, 1);
  EXPECT_EQ(EditSelection(*box.run.edit), "bcd");
  EditBoxRelease(box);
  EditBoxDrag(box, {boundary(6), 15}, true, window);
  Paint(page, fonts);
  EXPECT_EQ(box.run.edit->caret, 4) << "after the release the pointer selects nothing";
  // The recorded repaint area covers the inside of the box.
  EXPECT_TRUE(window.invalid.contains({25, 15}));

  // Moved by a script since its last paint, the box takes presses where it is now.
  EditBoxLoseFocus(box, window);
  // Moved 100 pixels down without a repaint, the press at y 115 must still reach it.
  box.rect = box.rect.offset(0, 100);
  EditBoxPress(box, {25, 115}, false, window);
  EXPECT_TRUE(box.run.edit->focused);
}

}  // namespace
}  // namespace ksx
