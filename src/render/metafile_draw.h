#pragma once
// The Metafile object kind.
#include "render/draw_context.h"

namespace ksx {

// Plays the object's metafile into its rectangle; `param2` mirrors it: 1 upside down,
// 2 left to right, 3 both.
void DrawMetafile(DrawContext& context, PageObject& object);

}  // namespace ksx
