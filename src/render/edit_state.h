#pragma once
// The edit engine an `EditBox` owns while the player runs: its text, caret, selection
// and text window. Drawing places the caret for the mouse and scrolls the text window
// (render/edit_box_draw.h); keys, characters and the clipboard change the text
// (input/edit_engine.h). Made from the caption on the first draw.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "document/page_object.h"
#include "document/object_fields/edit_box_fields.h"

namespace ksx {

// Why the text window may have to move at the next draw.
enum class EditScroll : int32_t { None, Typed, Left, Right, Home, End, Deleted, Pasted };

// What the box takes from its object; copied again on every draw, so settings changed
// by scripts apply from the next paint on.
// (document/object_fields/edit_box_fields.h says what each means.)
struct EditSettings {
  uint32_t textColour = 0;
  uint32_t backgroundColour = 0;
  uint32_t borderColour = 0;
  bool background = false;
  int32_t borderType = 0;
  int32_t inputType = 0;
  bool fixedWidth = false;
  bool scroll = false;
  bool password = false;
  bool clipboard = false;
};

inline EditSettings EditSettingsOf(const PageObject& o) {
  const EditBoxFields f{o};
  return {f.textColour(), f.backgroundColour(), f.borderColour(), f.background() != 0, f.borderType(),
          f.inputType(),  f.fixedWidth() != 0,  f.scroll() != 0,  f.password() != 0,   f.clipboard() != 0};
}

struct EditState {
  // Longest text the box holds; a paste is cut to it so a huge clipboard cannot stall
  // every redraw.
  static constexpr size_t kMaxText = 32767;

  std::string text;
  // Character positions; the selection lies between them. −1: not placed yet (the next
  // draw places both where the mouse went down).
  int32_t caret = -1;
  int32_t anchor = -1;
  int32_t firstVisible = 0;  // first character shown
  EditScroll scroll = EditScroll::None;
  bool focused = false;    // caret shown, typing accepted
  bool selecting = false;  // the left button went down inside and is still down
  bool hotKeys = false;    // Ctrl+C, Ctrl+V and Ctrl+X act on this box
  Point pressPoint;
  Point dragPoint;
  Rect box;                 // the box in client pixels, as last drawn
  int32_t clientWidth = 0;  // of the window the box was last drawn in
  EditSettings settings;

  // What the box shows: the text, or one "*" per character in password mode.
  std::string shown() const { return settings.password ? std::string(text.size(), '*') : text; }
  int32_t length() const { return int32_t(text.size()); }
  bool hasSelection() const { return caret >= 0 && anchor >= 0 && caret != anchor; }
};

// The object's engine, made from its caption when it has none yet.
inline EditState& EnsureEditState(PageObject& o) {
  if (!o.run.edit) {
    o.run.edit = std::make_shared<EditState>();
    o.run.edit->text = o.caption.substr(0, EditState::kMaxText);
    o.run.edit->settings = EditSettingsOf(o);
  }
  return *o.run.edit;
}

}  // namespace ksx
