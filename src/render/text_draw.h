#pragma once
// The `Text` kind: a caption in one or more lines, plain or smoothed, whose rectangle
// follows its text on every draw.
#include <string>
#include <string_view>
#include <vector>

#include "render/draw_context.h"

namespace ksx {

// The lines of a caption: cut at each line feed (dropping the character before it),
// then, when no line feed remains, at each backslash followed by "n".
std::vector<std::string_view> CaptionLines(std::string_view caption);

void DrawTextObject(DrawContext& context, PageObject& object);

}  // namespace ksx
