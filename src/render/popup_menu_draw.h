#pragma once
// The classic pop-up menu look: a raised 3D frame around the button face, one row an
// item with its label in the menu font, greyed items embossed, the highlighted item
// in navy with white text. Where the menu and its rows lie is the caller's
// (input/popup_menu.h lays them out with the measures below).
#include <cstdint>
#include <span>
#include <string_view>

#include "base/geometry.h"
#include "document/font_record.h"
#include "render/canvas.h"
#include "render/fonts/font.h"

namespace ksx {

inline constexpr ColorRef kMenuHighlight = 0x800000;  // RGB(0, 0, 128)
inline constexpr ColorRef kMenuHighlightText = 0xFFFFFF;
inline constexpr ColorRef kMenuText = 0x000000;

// The frame: a two-pixel raised edge and one pixel of face inside it.
inline constexpr int32_t kMenuFrame = 3;
// Face above and below an item's text.
inline constexpr int32_t kMenuItemPadding = 2;
// Room for a check mark before a label and for a submenu arrow after it.
inline constexpr int32_t kMenuTextLeft = 18;
inline constexpr int32_t kMenuTextRight = 18;

// The system's menu font: 8-point MS Sans Serif.
FontRecord MenuFont();

// The width a label takes as drawn: its "&" marks are not shown.
int32_t MenuLabelWidth(const Font& font, std::string_view label);

struct MenuRow {
  Rect rect;
  std::string_view label;  // "&" underlines the next character
  bool enabled = true;
  bool highlighted = false;
};

void DrawPopupMenu(Canvas& canvas, const Font& font, const Rect& frame, std::span<const MenuRow> rows);

}  // namespace ksx
