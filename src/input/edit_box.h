#pragma once
// `EditBox` objects as the window drives them: mouse presses and drags, characters
// and keys routed to the focused box of the current page, Tab order, the hot keys and
// the context menu for the clipboard, and the variables and script every change feeds.
// The text engine itself is input/edit_engine.h; the drawing render/edit_box_draw.h.
#include <cstdint>
#include <array>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "base/repaint_host.h"
#include "document/page.h"
#include "input/edit_engine.h"
#include "platform/clipboard.h"

namespace ksx {

// What edit boxes need from the player window.
class EditBoxHost : public RepaintHost {
 public:
  virtual void setText(std::string_view variable, std::string_view text) = 0;
  virtual void setNumber(std::string_view variable, double value) = 0;
  // Runs script slot `slot` of `object` (on `page`; 1 mouse-down, 2 main) with it as
  // the owner. Page changes the script asks for wait until it returns, as they always do.
  virtual void runScript(Page& page, PageObject& object, int slot) = 0;
  // Paints what is invalid now, before the next input (a typed character shows at once).
  virtual void updateNow() = 0;
  virtual Clipboard& clipboard() = 0;
};

// --- One box. Each makes the box's engine when it has none yet. ---

// Left or right button down at `at` (the page's press, or the right press before the
// context menu with `keepSelection`).
void EditBoxPress(PageObject& box, Point at, bool keepSelection, EditBoxHost& host);
// The pointer moved over the box; `buttonDown` tells whether the left button is held.
void EditBoxDrag(PageObject& box, Point at, bool buttonDown, EditBoxHost& host);
// The left button went up: selecting ends.
void EditBoxRelease(PageObject& box);
// Double click, Tab, and `Show` on a box already shown: all text selected, focused.
void EditBoxSelectAll(PageObject& box, EditBoxHost& host);
void EditBoxLoseFocus(PageObject& box, EditBoxHost& host);

// A typed character and an editing key for the box (which must be focused for them to
// count); `page` is the current page, where the change object is looked for. True
// when the box took the input.
bool EditBoxCharacter(Page& page, PageObject& box, uint8_t c, EditBoxHost& host);
bool EditBoxKey(Page& page, PageObject& box, int32_t virtualKey, bool shift, EditBoxHost& host);
void EditBoxClipboard(Page& page, PageObject& box, EditClipboardOp op, EditBoxHost& host);

// The box's text replaced from outside (`DisplayValue`): an engine takes it with the
// caret at its end, and the bound variables follow; no change script runs. The caption
// is the caller's to set.
void EditBoxSetText(PageObject& box, std::string_view text, EditBoxHost& host);
// The text variable gets the box's text (its engine's, else its caption) and, for the
// number input types, the numeric variable its value.
void StoreEditBoxVariables(const PageObject& box, EditBoxHost& host);

// --- The current page, as the hidden keyboard window sees it. ---

// The first `EditBox` in drawing order that is shown and focused; none when no box is.
PageObject* FocusedEditBox(const Page& page);

// A key going down: Tab moves the focus to the next box (consumed when a box took it),
// Escape takes the focus from every box, any other key is an editing key of the
// focused box (consumed when the box handled it). Modifiers are kModShift etc. The
// focused box may have changed afterwards: FocusedEditBox tells which it is.
bool RouteEditKey(Page& page, int32_t virtualKey, uint32_t modifiers, EditBoxHost& host);
// Typed characters (Windows-1252), each one for the focused box.
void RouteEditText(Page& page, std::string_view characters, EditBoxHost& host);

// Tab: the shown box after the focused one in drawing order selects all and takes the
// focus; after the last one, or with none focused, the first shown box. False when
// the page has no shown box.
bool FocusNextEditBox(Page& page, EditBoxHost& host);
// Escape, a page change and the keyboard leaving the window.
void EditBoxesLoseFocus(Page& page, EditBoxHost& host);
// A started page's boxes write their texts into their variables.
void StoreEditBoxesVariables(const Page& page, EditBoxHost& host);

// Ctrl+C, Ctrl+V and Ctrl+X (no other modifier) while `captured`, the window's
// captured object, is an `EditBox` that registered them by taking the focus. True
// when the key was one of them.
bool EditBoxHotKey(Page& page, PageObject* captured, int32_t virtualKey, uint32_t modifiers,
                   EditBoxHost& host);

// --- The context menu, offered on a right press in a box with the clipboard setting. ---

inline constexpr int32_t kEditMenuCut = 57635;
inline constexpr int32_t kEditMenuCopy = 57634;
inline constexpr int32_t kEditMenuPaste = 57637;

struct EditMenuItem {
  int32_t id = 0;
  std::string_view label;  // "&" marks the access key
  bool enabled = true;
};

// Cut, Copy and Paste; Cut and Copy greyed without a selection and in a password box.
// Show it after the press (EditBoxPress with keepSelection) and a repaint, which
// places the caret.
std::array<EditMenuItem, 3> EditMenuItems(const PageObject& box);
// The chosen item: Copy and Cut as named, 0 (the menu dismissed) nothing, any other
// id pastes. Selecting ends either way.
void RunEditMenuCommand(Page& page, PageObject& box, int32_t id, EditBoxHost& host);

}  // namespace ksx
