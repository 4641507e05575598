/*
 * For each numbered project cursor the document embeds, decodes the copy reached through the
 * "<Embedded>" path and stores it, storing an empty entry otherwise.
 */
#include "app/project_cursors.h"

#include "input/cursor_file.h"

namespace ksx {

void LoadProjectCursors(CursorTable& table, const EmbeddedStore& store, PlayerApp& app) {
  for (int32_t n = 1; n <= kProjectCursorCount; ++n) {
    const std::string name = ProjectCursorFileName(n);
    std::optional<CursorImage> cursor;
    if (store.FindEntry(name)) {
      if (const auto path = app.resolve("<Embedded>\\" + name)) cursor = LoadCursorFile(*path);
    }
    table.setProjectCursor(n, std::move(cursor));
  }
}

}  // namespace ksx
