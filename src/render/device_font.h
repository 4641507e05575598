#pragma once
// The font a fresh device context draws with: what a window writes before it chose one.
#include "document/font_record.h"

namespace ksx {

inline FontRecord DeviceFont() {
  FontRecord font;
  font.height = 16;
  font.weight = 700;
  font.faceName = "System";
  return font;
}

}  // namespace ksx
