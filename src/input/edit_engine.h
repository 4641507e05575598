#pragma once
// The text side of an `EditBox`'s engine: characters, editing keys, the selection and
// the clipboard, on the state the box keeps (render/edit_state.h). Nothing here draws
// or measures; the next draw places the caret for the mouse and scrolls the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "platform/clipboard.h"
#include "render/edit_state.h"

namespace ksx {

// Whether a character passes the box's input type: 1 takes "0"–"9" and "-", 2 also
// "." and "e", any other type everything.
bool EditAccepts(int32_t inputType, uint8_t c);

enum class EditCharResult {
  Refused,   // the type or the window edge refuses it; nothing happened
  NoEffect,  // a control character: accepted, the text stays
  Inserted,
};

// A typed character (only when focused): the selection is replaced by it.
EditCharResult EditCharacter(EditState& e, uint8_t c);

// An editing key by virtual-key code (only when focused): Backspace, Delete, Home, End,
// Left and Right; with `shift` the anchor stays where it is. False for other keys.
bool EditKey(EditState& e, int32_t virtualKey, bool shift);

// A press at `p` (client pixels). Outside the box: selecting ends and focus goes; the
// result says whether the box must be repainted. Inside: the box takes the focus and
// starts selecting; the caret goes where the mouse went down at the next draw, unless
// `keep` and there is a selection.
bool EditPress(EditState& e, Point p, bool keep);
// The pointer moved while selecting; a released button ends the selecting.
bool EditDrag(EditState& e, Point p, bool buttonDown);
// The whole text selected and the focus taken (double click, Tab, `Show`).
void EditSelectAll(EditState& e);
// True when the box had the focus (it must be repainted).
bool EditLoseFocus(EditState& e);

// The selected text, empty without a selection.
std::string_view EditSelection(const EditState& e);

enum class EditClipboardOp : int32_t { Copy = 1, Paste = 2, Cut = 3 };
// Copy, cut or paste, only for a box with the clipboard setting; a password box only
// pastes. True when the text changed.
bool EditClipboard(EditState& e, EditClipboardOp op, Clipboard& clipboard);

// The text as a number for the numeric variable: its leading integer (input type 1) or
// leading real number (type 2), as the C library reads them; 0 when none starts it.
double EditNumberValue(std::string_view text, int32_t inputType);

}  // namespace ksx
