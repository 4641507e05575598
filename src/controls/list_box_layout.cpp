/*
 * Measures a font once into widths, then splits a client width among the number, text and time
 * columns. The number column fits the largest row number, and the time column fits the widest time
 * form or "unkn.". Text gets the rest. When the width runs short, text drops to zero first, then
 * the time column shrinks.
 */
#include "controls/list_box_layout.h"

#include <algorithm>
#include <string_view>

namespace ksx::controls {
namespace {

int32_t Width(const Font& font, std::string_view text) { return font.measure(text).width; }

// Columns collapsed by a setting keep two pixels, as the classic list did.
constexpr int32_t kCollapsed = 2;

}  // namespace

ListBoxMetrics MeasureListBox(const Font& font) {
  ListBoxMetrics m;
  m.dot = Width(font, ".") + 8;
  // Uses the widest of the ten digits.
  for (char d = '0'; d <= '9'; ++d) m.digit = std::max(m.digit, Width(font, std::string_view(&d, 1)));
  const int32_t colon = Width(font, ":");
  m.shortTime = colon + 4 * m.digit + 12;
  m.longTime = 6 * m.digit + 2 * colon + 8;
  m.unknownTime = m.dot + Width(font, "u") + 2 * Width(font, "n") + Width(font, "k") + 8;
  return m;
}

ListBoxColumns LayOutColumns(const ListBoxMetrics& m, const ListBoxColumnInput& in) {
  ListBoxColumns c;
  c.number = kCollapsed;
  if (!in.hideNumbers && in.rows > 0) {
    c.number = m.digit + m.dot;
    // One more digit per decimal place. For example, 120 rows gives three digits plus the dot.
    for (size_t n = in.rows; n >= 10; n /= 10) c.number += m.digit;
  }
  c.time = in.hideTimes ? kCollapsed : std::max(in.longTimes ? m.longTime : m.shortTime, m.unknownTime);
  c.text = in.width - c.number - c.time;
  if (c.text < 0) {
    c.time = in.width - c.number;
    c.text = 0;
    // When even the number column does not fit, number and time each get half the width.
    if (c.time < 0) c.number = c.time = in.width / 2;
  }
  return c;
}

}  // namespace ksx::controls
