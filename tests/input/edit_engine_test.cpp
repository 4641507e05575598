/*
 * Checks the edit engine on plain EditState values, with no window or page. EditCharacter filters
 * characters by input type, maximum length and the window edge. EditKey handles deleting and caret
 * keys. EditPress, EditDrag, EditSelectAll and EditLoseFocus handle the pointer and focus.
 * EditClipboard copies, cuts and pastes, and EditNumberValue reads the number a text holds. Every
 * state starts from Focused, which turns the width limit off.
 */
#include "input/edit_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/headless/headless_clipboard.h"
#include "platform/input_event.h"

namespace ksx {
namespace {

// The fixed width keeps the window-edge limit from refusing characters, unless a test clears it.
EditState Focused(std::string text, int32_t caret, int32_t anchor, EditSettings settings = {}) {
  EditState e;
  e.text = std::move(text);
  e.caret = caret;
  e.anchor = anchor;
  e.focused = true;
  e.settings = settings;
  e.settings.fixedWidth = true;
  return e;
}

EditSettings WithInput(int32_t inputType) {
  EditSettings s;
  s.inputType = inputType;
  return s;
}

// Type 0 accepts any byte, even 0xE9. Type 1 accepts digits and the minus sign. Type 2 also
// accepts '.' and a lowercase 'e', so 'x' and 'E' are refused.
TEST(EditEngine, TypingFollowsTheInputType) {
  struct Case {
    int32_t inputType;
    std::string typed;
    std::string text;
  } cases[] = {
      {0, "a1-.e!\xE9", "a1-.e!\xE9"},
      {1, "a1-.e2", "1-2"},
      {1, "-5-", "-5-"},  // a minus at any position
      {2, "a1-.e2xE", "1-.e2"},
      {7, "Az", "Az"},  // an unknown type takes everything
  };
  for (const Case& c : cases) {
    EditState e = Focused("", 0, 0, WithInput(c.inputType));
    for (char ch : c.typed) EditCharacter(e, uint8_t(ch));
    EXPECT_EQ(e.text, c.text) << c.inputType << " " << c.typed;
    EXPECT_EQ(e.caret, int32_t(c.text.size()));
    EXPECT_EQ(e.anchor, e.caret);
  }
}

TEST(EditEngine, CharactersReplaceTheSelectionAndControlCodesChangeNothing) {
  // The selection from 1 to 4 is "ell". Typing X replaces it, giving "hXo" with the caret after
  // the X.
  EditState e = Focused("hello", 4, 1);
  EXPECT_EQ(EditCharacter(e, 'X'), EditCharResult::Inserted);
  EXPECT_EQ(e.text, "hXo");
  EXPECT_EQ(e.caret, 2);
  EXPECT_EQ(EditCharacter(e, '\r'), EditCharResult::NoEffect);
  EXPECT_EQ(e.text, "hXo");
  EditState digits = Focused("1", 1, 1, WithInput(1));
  // A digits-only box reports Refused for a carriage return, not NoEffect.
  EXPECT_EQ(EditCharacter(digits, '\r'), EditCharResult::Refused) << "the type filter comes first";

  EditState unfocused = Focused("a", 1, 1);
  unfocused.focused = false;
  EXPECT_EQ(EditCharacter(unfocused, 'b'), EditCharResult::Refused);
  EXPECT_EQ(unfocused.text, "a");

  EditState scrolling = Focused("", 0, 0);
  scrolling.settings.scroll = true;
  EditCharacter(scrolling, 'q');
  EXPECT_EQ(scrolling.scroll, EditScroll::Typed);
}

TEST(EditEngine, ABoxThatWidensStopsAtTheWindowEdge) {
  EditState e = Focused("abc", 3, 3);
  e.settings.fixedWidth = false;
  e.clientWidth = 200;
  e.box = {100, 0, 190, 20};
  // The limit is clientWidth - 10 = 190. A right edge at 190 still takes a character, while one at
  // 191 is refused.
  EXPECT_EQ(EditCharacter(e, 'd'), EditCharResult::Inserted) << "right edge 190 = 200 − 10 still takes one";
  e.box.right = 191;
  EXPECT_EQ(EditCharacter(e, 'e'), EditCharResult::Refused);
  e.settings.fixedWidth = true;
  EXPECT_EQ(EditCharacter(e, 'e'), EditCharResult::Inserted) << "a fixed box scrolls instead";
  EXPECT_EQ(e.text, "abcde");
}

TEST(EditEngine, EditingKeys) {
  struct Case {
    std::string text;
    int32_t caret, anchor;
    int32_t key;
    bool shift;
    std::string after;
    int32_t caretAfter, anchorAfter;
    EditScroll reason;
  } cases[] = {
      {"abc", 2, 2, vk::kBack, false, "ac", 1, 1, EditScroll::Deleted},
      {"abc", 0, 0, vk::kBack, false, "abc", 0, 0, EditScroll::Deleted},
      {"abcd", 3, 1, vk::kBack, false, "ad", 1, 1, EditScroll::Deleted},
      {"abc", 1, 1, vk::kDelete, false, "ac", 1, 1, EditScroll::Deleted},
      {"abc", 3, 3, vk::kDelete, false, "abc", 3, 3, EditScroll::Deleted},
      {"abcd", 1, 3, vk::kDelete, true, "ad", 1, 1, EditScroll::Deleted},
      {"abc", 2, 2, vk::kHome, false, "abc", 0, 0, EditScroll::Home},
      {"abc", 2, 2, vk::kHome, true, "abc", 0, 2, EditScroll::Home},
      {"abc", 1, 1, vk::kEnd, false, "abc", 3, 3, EditScroll::End},
      {"abc", 1, 1, vk::kEnd, true, "abc", 3, 1, EditScroll::End},
      {"abc", 0, 0, vk::kLeft, false, "abc", 0, 0, EditScroll::Left},
      {"abc", 2, 0, vk::kLeft, false, "abc", 1, 1, EditScroll::Left},
      {"abc", 2, 2, vk::kLeft, true, "abc", 1, 2, EditScroll::Left},
      {"abc", 3, 3, vk::kRight, false, "abc", 3, 3, EditScroll::Right},
      {"abc", 1, 1, vk::kRight, true, "abc", 2, 1, EditScroll::Right},
      {"abc", -1, -1, vk::kLeft, false, "abc", 2, 2, EditScroll::Left},  // not placed: from the end
      {"abc", 9, 9, vk::kBack, false, "ab", 2, 2, EditScroll::Deleted},  // past the end: at the end
  };
  for (const Case& c : cases) {
    EditState e = Focused(c.text, c.caret, c.anchor);
    EXPECT_TRUE(EditKey(e, c.key, c.shift)) << c.text << " key " << c.key;
    EXPECT_EQ(e.text, c.after) << c.text << " key " << c.key;
    EXPECT_EQ(e.caret, c.caretAfter) << c.text << " key " << c.key;
    EXPECT_EQ(e.anchor, c.anchorAfter) << c.text << " key " << c.key;
    EXPECT_EQ(e.scroll, c.reason) << c.text << " key " << c.key;
  }
  EditState e = Focused("abc", 1, 1);
  // Keys the engine does not handle return false, leaving them for others.
  for (int32_t other : {vk::kUp, vk::kDown, vk::kReturn, vk::kTab, int32_t('A')}) EXPECT_FALSE(EditKey(e, other, false));
  e.focused = false;
  EXPECT_FALSE(EditKey(e, vk::kBack, false));
  EXPECT_EQ(e.text, "abc");
}

TEST(EditEngine, ShiftArrowsSelectAndBackspaceDeletesTheSelection) {
  EditState e = Focused("hello", 5, 5);
  EditKey(e, vk::kLeft, true);
  EditKey(e, vk::kLeft, true);
  EXPECT_EQ(EditSelection(e), "lo");
  EditKey(e, vk::kBack, false);
  EXPECT_EQ(e.text, "hel");
  EXPECT_EQ(e.caret, 3);
}

TEST(EditEngine, PressesDragsAndFocus) {
  EditState e = Focused("text", 1, 3);
  e.focused = false;
  e.box = {10, 10, 60, 30};
  // Pressing inside an unfocused box focuses it, turns on its hot keys and starts selecting.
  // Passing true keeps the selection from 1 to 3 that is already there.
  EXPECT_TRUE(EditPress(e, {20, 15}, true));
  EXPECT_EQ(e.caret, 1) << "keep with a selection leaves it";
  EXPECT_TRUE(e.focused && e.selecting && e.hotKeys);
  // Without keep, caret and anchor become -1 and the press point is stored. The next draw turns
  // that point into a caret.
  EXPECT_TRUE(EditPress(e, {20, 15}, false));
  EXPECT_EQ(e.caret, -1) << "placed at the next draw";
  EXPECT_EQ(e.anchor, -1);
  EXPECT_EQ(e.pressPoint, (Point{20, 15}));

  // A drag returns true only when the point moved while the button is still held.
  EXPECT_TRUE(EditDrag(e, {30, 15}, true));
  EXPECT_EQ(e.dragPoint, (Point{30, 15}));
  EXPECT_FALSE(EditDrag(e, {30, 15}, true)) << "no move, nothing to repaint";
  EXPECT_FALSE(EditDrag(e, {40, 15}, false));
  EXPECT_FALSE(e.selecting) << "a released button ends the selecting";
  EXPECT_FALSE(EditDrag(e, {45, 15}, true));

  // (5, 5) lies outside the box {10, 10, 60, 30}.
  EXPECT_TRUE(EditPress(e, {5, 5}, false)) << "a press outside takes the focus away";
  EXPECT_FALSE(e.focused || e.hotKeys || e.selecting);
  EXPECT_FALSE(EditPress(e, {5, 5}, false)) << "unfocused: nothing to repaint";

  EditSelectAll(e);
  EXPECT_EQ(e.caret, 0);
  EXPECT_EQ(e.anchor, 4);
  EXPECT_TRUE(e.focused && e.hotKeys);
  // Only the first call has a focus to lose.
  EXPECT_TRUE(EditLoseFocus(e));
  EXPECT_FALSE(EditLoseFocus(e));
}

// A clipboard the system refuses to open.
class LockedClipboard final : public Clipboard {
 public:
  std::string text() override { return {}; }
  bool setText(std::string_view) override { return false; }
};

TEST(EditEngine, ClipboardRoundTrip) {
  EditSettings clip;
  clip.clipboard = true;
  HeadlessClipboard clipboard;
  EditState e = Focused("secret", 1, 4, clip);
  // Copy leaves the text as it was and so returns false. The selection from 1 to 4 of "secret" is
  // "ecr".
  EXPECT_FALSE(EditClipboard(e, EditClipboardOp::Copy, clipboard));
  EXPECT_EQ(clipboard.text(), "ecr");
  EXPECT_TRUE(EditClipboard(e, EditClipboardOp::Cut, clipboard));
  EXPECT_EQ(e.text, "set");
  EXPECT_EQ(e.caret, 1);
  EXPECT_EQ(e.anchor, 1);
  EditKey(e, vk::kEnd, false);
  // A paste at the end gives "setecr", with the caret after the pasted text.
  EXPECT_TRUE(EditClipboard(e, EditClipboardOp::Paste, clipboard));
  EXPECT_EQ(e.text, "setecr");
  EXPECT_EQ(e.caret, 6);
  EXPECT_EQ(e.scroll, EditScroll::Pasted);
  e.anchor = 0;  // a paste replaces the selection
  EXPECT_TRUE(EditClipboard(e, EditClipboardOp::Paste, clipboard));
  EXPECT_EQ(e.text, "ecr");

  // Nothing selected, nothing on the clipboard, a locked clipboard, no clipboard setting.
  EditState none = Focused("abc", 2, 2, clip);
  clipboard.setText("kept");
  // With nothing selected, a cut copies nothing, leaving "kept" on the clipboard.
  EXPECT_FALSE(EditClipboard(none, EditClipboardOp::Cut, clipboard));
  EXPECT_EQ(clipboard.text(), "kept");
  HeadlessClipboard empty;
  EXPECT_FALSE(EditClipboard(none, EditClipboardOp::Paste, empty));
  EXPECT_EQ(none.text, "abc");
  LockedClipboard locked;
  none.anchor = 0;
  EXPECT_FALSE(EditClipboard(none, EditClipboardOp::Cut, locked));
  EXPECT_EQ(none.text, "abc") << "a cut that could not copy deletes nothing";
  // Without the clipboard setting, cut and paste do nothing.
  EditState plain = Focused("abc", 0, 3);
  EXPECT_FALSE(EditClipboard(plain, EditClipboardOp::Cut, clipboard));
  EXPECT_FALSE(EditClipboard(plain, EditClipboardOp::Paste, clipboard));
  EXPECT_EQ(plain.text, "abc");
  EXPECT_EQ(clipboard.text(), "kept");
}

// Its text stays in the box: copy and cut do nothing, a paste still goes in.
TEST(EditEngine, APasswordBoxOnlyPastes) {
  EditSettings secret;
  secret.clipboard = true;
  secret.password = true;
  HeadlessClipboard clipboard;
  clipboard.setText("kept");
  // The whole of "secret" is selected, yet neither copy nor cut reaches the clipboard.
  EditState e = Focused("secret", 0, 6, secret);
  for (EditClipboardOp op : {EditClipboardOp::Copy, EditClipboardOp::Cut}) {
    EXPECT_FALSE(EditClipboard(e, op, clipboard));
    EXPECT_EQ(clipboard.text(), "kept");
    EXPECT_EQ(e.text, "secret");
  }
  EXPECT_TRUE(EditClipboard(e, EditClipboardOp::Paste, clipboard));
  EXPECT_EQ(e.text, "kept");
  EXPECT_EQ(e.shown(), "****");
}

TEST(EditEngine, TheTextHasAMaximumLength) {
  EditSettings clip;
  clip.clipboard = true;
  // Two characters short of the maximum, so only "12" of the five pasted ones fit.
  EditState e = Focused(std::string(EditState::kMaxText - 2, 'a'), 0, 0, clip);
  HeadlessClipboard clipboard;
  clipboard.setText("12345");
  EXPECT_TRUE(EditClipboard(e, EditClipboardOp::Paste, clipboard));
  EXPECT_EQ(e.text.size(), EditState::kMaxText);
  EXPECT_EQ(e.text.substr(0, 3), "12a") << "the paste is cut to the room left";
  EXPECT_EQ(e.caret, 2);
  EXPECT_EQ(EditCharacter(e, 'z'), EditCharResult::Refused);
  e.anchor = 3;
  // Replacing the one selected character keeps the length at the maximum.
  EXPECT_EQ(EditCharacter(e, 'z'), EditCharResult::Inserted) << "replacing a selection fits";
  EXPECT_EQ(e.text.size(), EditState::kMaxText - 0);
}

TEST(EditEngine, NumberValues) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string text;
    int32_t inputType;
    double value;
  } cases[] = {
      {"12abc", 1, 12},        {"-5", 1, -5},          {"-", 1, 0},           {" \t7", 1, 7},
      {"1-2", 1, 1},           {"", 1, 0},             {"99999999999", 1, 2147483647},
      {"-99999999999", 1, -2147483648.0},              {"1.5", 1, 1},         {"1.5e2x", 2, 150},
      {"-.5", 2, -0.5},        {"e5", 2, 0},           {"1e", 2, 1},          {"1e-", 2, 1},
      {"+3", 2, 3},            {"5.", 2, 5},           {".", 2, 0},           {"-", 2, 0},
      {"1e999", 2, inf},       {"-1e999", 2, -inf},    {"1e-999", 2, 0},      {"0.000e999", 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(EditNumberValue(c.text, c.inputType), c.value) << c.text;
}

}  // namespace
}  // namespace ksx
