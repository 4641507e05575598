#pragma once
// Where a list box puts its three columns: widths measured from its font once, then
// laid out over the client width whenever rows, settings or size change.
#include <cstddef>
#include <cstdint>

#include "render/fonts/font.h"

namespace ksx::controls {

// Widths taken from the font when the list box is made.
struct ListBoxMetrics {
  int32_t dot = 0;          // "." plus the number column's margins
  int32_t digit = 0;        // the widest digit
  int32_t shortTime = 0;    // a minutes-and-seconds time with margins
  int32_t longTime = 0;     // a time with hours
  int32_t unknownTime = 0;  // "unkn." with margins
};
ListBoxMetrics MeasureListBox(const Font& font);

struct ListBoxColumns {
  int32_t number = 0;
  int32_t text = 0;
  int32_t time = 0;
};

struct ListBoxColumnInput {
  int32_t width = 0;  // the client width the columns share
  size_t rows = 0;
  bool hideNumbers = false;
  bool hideTimes = false;
  bool longTimes = false;
};
ListBoxColumns LayOutColumns(const ListBoxMetrics& metrics, const ListBoxColumnInput& input);

// Inner margins of the texts: the number column's left one, every other side.
inline constexpr int32_t kNumberLeftMargin = 2;
inline constexpr int32_t kCellMargin = 6;

}  // namespace ksx::controls
