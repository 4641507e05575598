/*
 * Maps cursor numbers 1–17 to built-in resource ids: 1 is the pointing hand 18007, 2–11 are
 * 18026–18035 in order, and 17 is the open hand 18008. The table is filled from these ids. Numbers
 * 12–16 stay empty until setProjectCursor fills them at index 11 + n − 1.
 */
#include "input/cursors.h"

namespace ksx {

int32_t BuiltInCursorId(int32_t number) {
  if (number == 1) return 18007;
  if (number >= 2 && number <= 11) return 18026 + (number - 2);
  if (number == kCursorCount) return 18008;
  return 0;
}

std::string ProjectCursorFileName(int32_t n) { return "CURSOR_" + std::to_string(n) + ".CUR"; }

CursorTable::CursorTable() : drag_(*BuiltInCursor(kDragCursorId)) {
  for (int32_t number = 1; number <= kCursorCount; ++number)
    if (const int32_t id = BuiltInCursorId(number)) entries_[size_t(number - 1)] = BuiltInCursor(id);
}

const CursorImage* CursorTable::entry(int32_t number) const {
  if (number < 1 || number > kCursorCount) return nullptr;
  const auto& e = entries_[size_t(number - 1)];
  return e ? &*e : nullptr;
}

void CursorTable::setProjectCursor(int32_t n, std::optional<CursorImage> cursor) {
  if (n < 1 || n > kProjectCursorCount) return;
  entries_[size_t(kFirstProjectCursor - 1 + n - 1)] = std::move(cursor);
}

}  // namespace ksx
