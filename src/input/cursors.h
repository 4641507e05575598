#pragma once
// The cursors the pointer can take: the player's built-in pictures by resource id and
// the table of cursor numbers 1–17 that objects and pages name.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "input/cursor_image.h"

namespace ksx {

inline constexpr int32_t kCursorCount = 17;
// Numbers 12–16 hold the project's own cursor files 1–5.
inline constexpr int32_t kFirstProjectCursor = 12;
inline constexpr int32_t kProjectCursorCount = 5;
// Shown while a paragraph's scroll thumb is dragged.
inline constexpr int32_t kDragCursorId = 18015;
// A panorama's: held still, panning left, right, up, down, and over its link.
inline constexpr int32_t kPanCursorIds[] = {18004, 18020, 18021, 18022, 18023, 18024};

// The built-in cursor with that resource id (18004, 18007, 18008, 18015, 18020–18024,
// 18026–18035); none for other ids. Each is 32 × 32 pixels with its hot spot on an
// opaque pixel.
std::optional<CursorImage> BuiltInCursor(int32_t id);

// The built-in resource id behind cursor number 1–17; 0 for the project cursors and
// numbers outside the table.
int32_t BuiltInCursorId(int32_t number);

// "CURSOR_n.CUR", the embedded file of project cursor n (1–5).
std::string ProjectCursorFileName(int32_t n);

class CursorTable {
 public:
  // The built-in entries filled, the project entries empty.
  CursorTable();

  // The picture of cursor number 1–17; null when the entry is empty (the cursor then
  // stays as it is) or the number is outside the table.
  const CursorImage* entry(int32_t number) const;
  // Project cursor n (1–5); none empties its entry.
  void setProjectCursor(int32_t n, std::optional<CursorImage> cursor);
  const CursorImage& dragCursor() const { return drag_; }

 private:
  std::array<std::optional<CursorImage>, kCursorCount> entries_;
  CursorImage drag_;
};

}  // namespace ksx
