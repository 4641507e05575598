#pragma once
// The project's own cursor files, carried in the document and written out with the
// other embedded files when it was read.
#include "app/player_app.h"
#include "document/embedded_store.h"
#include "input/cursors.h"

namespace ksx {

// Fills the project entries of `table` from "<Embedded>\CURSOR_n.CUR" (n = 1–5) for
// each entry the document carries; files that are absent or do not decode leave their
// entry empty.
void LoadProjectCursors(CursorTable& table, const EmbeddedStore& store, PlayerApp& app);

}  // namespace ksx
