#pragma once
// The draw routine of each object kind, in one table.
#include "render/draw_context.h"

namespace ksx {

using DrawFunction = void (*)(DrawContext&, PageObject&);

// The kind's routine; kinds that show nothing of their own get a routine that draws
// nothing. None for a kind this player cannot draw yet.
DrawFunction DrawFunctionOf(ObjectKind kind);

}  // namespace ksx
