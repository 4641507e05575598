/*
 * Connects edit-box page objects to their text engine and the host window. Each entry point finds
 * or makes the box's EditState and hands the input to the engine. When the engine reports a
 * change, it invalidates the box's area through the host. Changes to the text then go through
 * Changed, which writes the bound text and number variables and runs the change object's main
 * script. Keyboard input goes to whichever shown box is focused, looked up anew each time rather
 * than stored.
 */
#include "input/edit_box.h"

#include <algorithm>
#include <vector>

#include "document/object_fields/edit_box_fields.h"
#include "platform/input_event.h"
#include "render/draw_context.h"

namespace ksx {
namespace {

bool IsEditBox(const PageObject& o) { return o.kind == ObjectKind::EditBox; }
bool IsShownEditBox(const PageObject& o) { return IsEditBox(o) && !o.hidden; }

// What a change of the box repaints: the box, and for a box that widens with its text
// everything up to the window's right edge, where the wider box will reach.
Rect ChangedArea(const PageObject& o, const EditState& e) {
  // When e.box is empty, the object's visual rectangle stands in. A widening box reaches to
  // clientWidth: with a right edge of 200 and clientWidth 640, the area ends at 641 after the
  // one-pixel inflate.
  Rect r = e.box.isEmpty() ? VisualRect(o) : e.box;
  if (!e.settings.fixedWidth) r.right = std::max(r.right, e.clientWidth);
  return r.inflate(1);
}

// The variables and the change script after the text changed. Nothing of `box` may be
// used afterwards: the script may remove it.
void Changed(Page& page, PageObject& box, EditBoxHost& host) {
  StoreEditBoxVariables(box, host);
  const std::string& changeObjectName = EditBoxFields{box}.changeScriptObject();
  if (changeObjectName.empty()) return;
  // The change object is found by name on the page. An empty name, or a name no object has, runs
  // nothing. Slot 2 is the main script.
  if (PageObject* changeObject = page.find(changeObjectName, true)) host.runScript(page, *changeObject, 2);
}

void StoreVariables(const PageObject& box, std::string_view text, EditBoxHost& host) {
  const EditBoxFields f{box};
  if (!f.textVariable().empty()) host.setText(f.textVariable(), text);
  // Input types 1 and 2 are the numeric ones; only they give the number variable EditNumberValue
  // of the text.
  if ((f.inputType() == 1 || f.inputType() == 2) && !f.numberVariable().empty())
    host.setNumber(f.numberVariable(), EditNumberValue(text, f.inputType()));
}

}  // namespace

void EditBoxPress(PageObject& box, Point at, bool keepSelection, EditBoxHost& host) {
  EditState& e = EnsureEditState(box);
  // Where the object is now, which a script may have moved since the last paint.
  e.box = VisualRect(box);
  if (EditPress(e, at, keepSelection)) host.invalidate(ChangedArea(box, e), false);
}

void EditBoxDrag(PageObject& box, Point at, bool buttonDown, EditBoxHost& host) {
  // Drag, release and lose-focus do nothing for a box without an engine. Press, select-all and
  // clipboard create one.
  if (!box.run.edit) return;
  if (EditDrag(*box.run.edit, at, buttonDown)) host.invalidate(ChangedArea(box, *box.run.edit), false);
}

void EditBoxRelease(PageObject& box) {
  if (box.run.edit) box.run.edit->selecting = false;
}

void EditBoxSelectAll(PageObject& box, EditBoxHost& host) {
  EditState& e = EnsureEditState(box);
  EditSelectAll(e);
  host.invalidate(ChangedArea(box, e), false);
}

void EditBoxLoseFocus(PageObject& box, EditBoxHost& host) {
  if (box.run.edit && EditLoseFocus(*box.run.edit)) host.invalidate(ChangedArea(box, *box.run.edit), false);
}

bool EditBoxCharacter(Page& page, PageObject& box, uint8_t c, EditBoxHost& host) {
  if (!box.run.edit) return false;
  EditState& e = *box.run.edit;
  if (EditCharacter(e, c) == EditCharResult::Refused) return false;
  host.invalidate(ChangedArea(box, e), false);
  // Changed may run a script that removes the box, so e is not used after it. updateNow paints the
  // typed character before the next input arrives.
  Changed(page, box, host);
  host.updateNow();
  return true;
}

bool EditBoxKey(Page& page, PageObject& box, int32_t virtualKey, bool shift, EditBoxHost& host) {
  if (!box.run.edit) return false;
  EditState& e = *box.run.edit;
  if (!EditKey(e, virtualKey, shift)) return false;
  host.invalidate(ChangedArea(box, e), false);
  // Only Backspace and Delete run Changed; other keys the engine takes only repaint.
  if (virtualKey == vk::kBack || virtualKey == vk::kDelete) Changed(page, box, host);
  return true;
}

void EditBoxClipboard(Page& page, PageObject& box, EditClipboardOp op, EditBoxHost& host) {
  EditState& e = EnsureEditState(box);
  if (!EditClipboard(e, op, host.clipboard())) return;
  if (op == EditClipboardOp::Paste) {
    host.invalidateWindow();
  } else {
    host.invalidate(ChangedArea(box, e), false);
  }
  Changed(page, box, host);
}

void EditBoxSetText(PageObject& box, std::string_view text, EditBoxHost& host) {
  if (EditState* e = box.run.edit.get()) {
    host.invalidate(ChangedArea(box, *e), false);
    // The engine keeps at most kMaxText bytes. Caret and anchor both sit at the end, so nothing is
    // selected.
    e->text = text.substr(0, EditState::kMaxText);
    e->caret = e->anchor = e->length();
    e->scroll = e->settings.scroll ? EditScroll::End : EditScroll::None;
  }
  // The variables are stored even when the box has no engine yet.
  StoreVariables(box, text, host);
}

void StoreEditBoxVariables(const PageObject& box, EditBoxHost& host) {
  // Without an engine, the caption stands for the text.
  StoreVariables(box, box.run.edit ? std::string_view(box.run.edit->text) : box.caption, host);
}

PageObject* FocusedEditBox(const Page& page) {
  for (const auto& o : page.objects) {
    // The first match in page.objects order wins, so if two boxes claim the focus, the earlier one
    // gets the input.
    if (IsShownEditBox(*o) && o->run.edit && o->run.edit->focused) return o.get();
  }
  return nullptr;
}

bool RouteEditKey(Page& page, int32_t virtualKey, uint32_t modifiers, EditBoxHost& host) {
  if (virtualKey == vk::kTab) return FocusNextEditBox(page, host);
  // Escape is never reported as consumed, so the window still sees it after the boxes lose focus.
  if (virtualKey == vk::kEscape) {
    EditBoxesLoseFocus(page, host);
    return false;
  }
  PageObject* box = FocusedEditBox(page);
  return box && EditBoxKey(page, *box, virtualKey, (modifiers & kModShift) != 0, host);
}

void RouteEditText(Page& page, std::string_view characters, EditBoxHost& host) {
  for (const char c : characters) {
    // The box is looked up again for each character, because the change script run by the previous
    // character may move the focus or remove the box.
    PageObject* box = FocusedEditBox(page);
    if (!box) return;
    EditBoxCharacter(page, *box, uint8_t(c), host);
  }
}

bool FocusNextEditBox(Page& page, EditBoxHost& host) {
  std::vector<PageObject*> boxes;
  for (const auto& o : page.objects) {
    if (IsShownEditBox(*o)) boxes.push_back(o.get());
  }
  if (boxes.empty()) return false;
  PageObject* focused = FocusedEditBox(page);
  auto at = std::find(boxes.begin(), boxes.end(), focused);
  // For example, with shown boxes A, B and C: B focused gives C, C focused gives A, and none
  // focused (find returns end) gives A. A lone focused box is selected again and keeps the focus,
  // since the old box loses focus only when it differs from the next.
  PageObject* next = at == boxes.end() || at + 1 == boxes.end() ? boxes.front() : *(at + 1);
  EditBoxSelectAll(*next, host);
  if (focused && focused != next) EditBoxLoseFocus(*focused, host);
  return true;
}

void EditBoxesLoseFocus(Page& page, EditBoxHost& host) {
  for (const auto& o : page.objects) {
    // Hidden boxes lose the focus too, so a box hidden while focused does not keep it.
    if (IsEditBox(*o)) EditBoxLoseFocus(*o, host);
  }
}

void StoreEditBoxesVariables(const Page& page, EditBoxHost& host) {
  for (const auto& o : page.objects) {
    if (IsEditBox(*o)) StoreEditBoxVariables(*o, host);
  }
}

bool EditBoxHotKey(Page& page, PageObject* captured, int32_t virtualKey, uint32_t modifiers, EditBoxHost& host) {
  if (!captured || !IsEditBox(*captured) || !captured->run.edit || !captured->run.edit->hotKeys) return false;
  // Ctrl must be the only one of the three modifiers held, so Ctrl+Shift+C is not taken.
  if ((modifiers & (kModShift | kModCtrl | kModAlt)) != kModCtrl) return false;
  constexpr std::pair<int32_t, EditClipboardOp> kHotKeys[] = {
      {'C', EditClipboardOp::Copy}, {'V', EditClipboardOp::Paste}, {'X', EditClipboardOp::Cut}};
  for (const auto& [key, op] : kHotKeys) {
    if (key == virtualKey) {
      EditBoxClipboard(page, *captured, op, host);
      return true;
    }
  }
  return false;
}

std::array<EditMenuItem, 3> EditMenuItems(const PageObject& box) {
  const EditState* e = box.run.edit.get();
  // Cut and Copy need a selection in a box that is not a password box, so this menu never copies a
  // password box's text. Paste is always offered.
  const bool copyable = e && e->hasSelection() && !e->settings.password;
  return {{{kEditMenuCut, "Cu&t", copyable}, {kEditMenuCopy, "&Copy", copyable}, {kEditMenuPaste, "&Paste", true}}};
}

void RunEditMenuCommand(Page& page, PageObject& box, int32_t id, EditBoxHost& host) {
  EditBoxRelease(box);
  if (id == 0) return;
  const EditClipboardOp op = id == kEditMenuCopy  ? EditClipboardOp::Copy
                             : id == kEditMenuCut ? EditClipboardOp::Cut
                                                  : EditClipboardOp::Paste;
  EditBoxClipboard(page, box, op, host);
}

}  // namespace ksx
