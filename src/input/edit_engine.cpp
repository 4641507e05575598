/*
 * Applies typed characters, editing keys, mouse presses, clipboard operations and selection reads
 * to an `EditState`, and reads its text as a number. The caret and anchor bound the selection, and
 * a negative value means the box has not placed it yet. `Normalise` turns such values into the
 * text's end before an edit reads them. `Insert` and `DeleteSelection` are the shared primitives:
 * inserting first replaces the selection and then caps the text at `kMaxText`. Each edit sets
 * `e.scroll` to say why the text moved, for the next draw to act on.
 */
#include "input/edit_engine.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ksx {
namespace {

// Positions a box has not placed yet (a key before the first draw) count as the end.
void Normalise(EditState& e) {
  const int32_t n = e.length();
  // With "abc" (n = 3), a caret of -1 becomes 3 and a caret of 7 becomes 3.
  e.caret = e.caret < 0 ? n : std::min(e.caret, n);
  // The caret is settled first because an unplaced anchor copies it, which leaves an empty
  // selection.
  e.anchor = e.anchor < 0 ? e.caret : std::min(e.anchor, n);
}

void Collapse(EditState& e, int32_t at) { e.caret = e.anchor = at; }

// Removes the selection; the caret lands where it began. False without a selection.
bool DeleteSelection(EditState& e) {
  if (e.caret == e.anchor) return false;
  const int32_t from = std::min(e.caret, e.anchor), to = std::max(e.caret, e.anchor);
  e.text.erase(size_t(from), size_t(to - from));
  Collapse(e, from);
  return true;
}

void Insert(EditState& e, std::string_view s) {
  // Removing the selection first frees room and moves the caret to the selection's start, so the
  // new text lands there.
  DeleteSelection(e);
  // The `std::min` keeps this unsigned subtraction from wrapping if the text is already at or past
  // the limit; `room` is then 0 and nothing is inserted.
  const size_t room = EditState::kMaxText - std::min(EditState::kMaxText, e.text.size());
  s = s.substr(0, room);
  e.text.insert(size_t(e.caret), s);
  // The caret advances by the length actually inserted, after truncation.
  Collapse(e, e.caret + int32_t(s.size()));
}

// Space, plus bytes 9 to 13.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool EditAccepts(int32_t inputType, uint8_t c) {
  const bool digitOrMinus = IsDigit(char(c)) || c == '-';
  switch (inputType) {
    case 1: return digitOrMinus;
    // Only a lowercase 'e' is accepted, and '.' and 'e' may come anywhere; `EditNumberValue` stops
    // reading at whatever does not fit.
    case 2: return digitOrMinus || c == '.' || c == 'e';
    default: return true;
  }
}

EditCharResult EditCharacter(EditState& e, uint8_t c) {
  if (!e.focused) return EditCharResult::Refused;
  // A box that widens with its text stops at the window's edge (once it has been drawn
  // and so knows both).
  if (!e.settings.fixedWidth && e.clientWidth > 0 && int64_t(e.box.right) > int64_t(e.clientWidth) - 10)
    return EditCharResult::Refused;
  if (!EditAccepts(e.settings.inputType, c)) return EditCharResult::Refused;
  // Only types other than 1 and 2 get this far with a byte under 32, because neither numeric type
  // accepts one.
  if (c < 32) return EditCharResult::NoEffect;
  Normalise(e);
  // A full text still takes a character over a selection, since the replaced selection frees room.
  if (e.text.size() >= EditState::kMaxText && e.caret == e.anchor) return EditCharResult::Refused;
  const char ch = char(c);
  Insert(e, {&ch, 1});
  if (e.settings.scroll) e.scroll = EditScroll::Typed;
  return EditCharResult::Inserted;
}

bool EditKey(EditState& e, int32_t virtualKey, bool shift) {
  if (!e.focused) return false;
  Normalise(e);
  const int32_t n = e.length();
  int32_t caret = e.caret;
  EditScroll reason = EditScroll::None;
  switch (virtualKey) {
    case 0x08:  // Backspace
      // With a selection, only the selection goes. Otherwise the byte before the caret goes. At
      // caret 0 nothing changes, but the key still counts as handled.
      if (!DeleteSelection(e) && e.caret > 0) {
        e.text.erase(size_t(e.caret - 1), 1);
        Collapse(e, e.caret - 1);
      }
      e.scroll = EditScroll::Deleted;
      return true;
    case 0x2E:  // Delete
      if (!DeleteSelection(e) && e.caret < n) e.text.erase(size_t(e.caret), 1);
      // The caret stays put, and the text after it moves up.
      Collapse(e, e.caret);
      e.scroll = EditScroll::Deleted;
      return true;
    case 0x24: caret = 0, reason = EditScroll::Home; break;
    case 0x23: caret = n, reason = EditScroll::End; break;
    // The caret moves one place even over a selection. Example: caret 0 stays 0.
    case 0x25: caret = std::max(caret - 1, 0), reason = EditScroll::Left; break;
    case 0x27: caret = std::min(caret + 1, n), reason = EditScroll::Right; break;
    default: return false;
  }
  e.caret = caret;
  // Without shift, the anchor follows the caret and the selection is dropped.
  if (!shift) e.anchor = caret;
  e.scroll = reason;
  return true;
}

bool EditPress(EditState& e, Point p, bool keep) {
  if (!e.box.contains(p)) {
    e.selecting = false;
    // The result says whether the box lost focus and so needs a repaint.
    return EditLoseFocus(e);
  }
  e.pressPoint = e.dragPoint = p;
  // A value of -1 leaves the caret for the next draw to place from `pressPoint`. A key pressed
  // before that draw puts it at the end through `Normalise`.
  if (!(keep && e.hasSelection())) e.caret = e.anchor = -1;
  e.focused = e.selecting = e.hotKeys = true;
  return true;
}

bool EditDrag(EditState& e, Point p, bool buttonDown) {
  if (!e.selecting) return false;
  if (!buttonDown) {
    e.selecting = false;
    return false;
  }
  // An unchanged point needs no repaint.
  if (p == e.dragPoint) return false;
  e.dragPoint = p;
  return true;
}

void EditSelectAll(EditState& e) {
  e.caret = 0;
  e.anchor = e.length();
  e.focused = e.hotKeys = true;
}

bool EditLoseFocus(EditState& e) {
  e.selecting = false;
  // Selecting ends even for a box without focus.
  if (!e.focused) return false;
  e.focused = e.hotKeys = false;
  return true;
}

std::string_view EditSelection(const EditState& e) {
  if (!e.hasSelection()) return {};
  const int32_t n = e.length();
  // The state is not normalised here, so a -1 or an out-of-range caret or anchor is clamped into
  // the text.
  const int32_t from = std::clamp(std::min(e.caret, e.anchor), 0, n);
  const int32_t to = std::clamp(std::max(e.caret, e.anchor), 0, n);
  return std::string_view(e.text).substr(size_t(from), size_t(to - from));
}

bool EditClipboard(EditState& e, EditClipboardOp op, Clipboard& clipboard) {
  if (!e.settings.clipboard) return false;
  Normalise(e);
  switch (op) {
    case EditClipboardOp::Copy:
    case EditClipboardOp::Cut: {
      // What a password box holds never reaches a clipboard every program can read.
      if (e.settings.password) return false;
      const std::string_view selected = EditSelection(e);
      if (selected.empty()) return false;
      // Copy returns false even when it succeeds, because the text is unchanged. A cut whose
      // `setText` fails keeps its selection.
      if (!clipboard.setText(selected) || op == EditClipboardOp::Copy) return false;
      DeleteSelection(e);
      e.scroll = EditScroll::Deleted;
      return true;
    }
    case EditClipboardOp::Paste: {
      const std::string pasted = clipboard.text();
      if (pasted.empty()) return false;
      Insert(e, pasted);
      e.scroll = EditScroll::Pasted;
      return true;
    }
  }
  // Reached only for values outside the three named operations.
  return false;
}

double EditNumberValue(std::string_view text, int32_t inputType) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  const size_t start = i;
  bool negative = false;
  // A sign is taken only directly after the leading spaces.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (inputType == 1) {
    int64_t value = 0;
    // The cap at 2^32 keeps the int64 from overflowing. "99999999999" caps at 4294967296 and
    // clamps to 2147483647; with a minus sign it clamps to -2147483648.
    for (size_t k = digits; k < i; ++k) value = std::min<int64_t>(value * 10 + (text[k] - '0'), int64_t(1) << 32);
    value = negative ? -value : value;
    return double(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }
  bool any = i > digits;
  // Where the number's first significant digit stands, for telling overflow from
  // underflow: the count of whole digits, or minus the zeros that open the fraction.
  int64_t magnitude = 0;
  // Leading zeros are skipped, so "00123" gives 3.
  for (size_t k = digits; k < i; ++k) magnitude += (magnitude > 0 || text[k] != '0') ? 1 : 0;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction = ++i;
    bool leading = magnitude == 0;
    while (i < text.size() && IsDigit(text[i])) {
      // "0.001" gives -2, one per zero that opens the fraction after the point.
      if (leading && text[i] == '0') --magnitude;
      leading = leading && text[i] == '0';
      ++i;
    }
    any = any || i > fraction;
  }
  // A lone "-" or "." has no digits and gives 0.
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    bool minus = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) minus = text[k++] == '-';
    // An exponent is consumed only when digits follow, so "1e" and "1e+" read as 1.
    if (k < text.size() && IsDigit(text[k])) {
      int64_t exponent = 0;
      while (k < text.size() && IsDigit(text[k])) exponent = std::min<int64_t>(exponent * 10 + (text[k++] - '0'), 1 << 20);
      magnitude += minus ? -exponent : exponent;
      i = k;
    }
  }
  // from_chars takes no plus sign; the number itself is already delimited.
  const size_t from = text[start] == '+' ? start + 1 : start;
  double value = 0;
  if (std::from_chars(text.data() + from, text.data() + i, value).ec == std::errc::result_out_of_range) {
    // As the C library: too large gives an infinity, too small zero.
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
  }
  return value;
}

}  // namespace ksx
