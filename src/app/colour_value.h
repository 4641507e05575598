#pragma once
// Colours as scripts write them: "r,g,b", three number expressions, red in the low
// byte of the result.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

struct CommandContext;

// Each part truncated to a byte, as the system's colour macro does.
uint32_t TruncatedColour(double red, double green, double blue);

// A text that begins with CBK_SelColor (after blanks) stands for the colour the colour
// picker chose last.
std::string WithSelectedColour(CommandContext& c, std::string text);

// The first three comma-separated parts of `value` (after the CBK_SelColor
// replacement); a missing part is 0.
uint32_t ColourValue(CommandContext& c, std::string_view value);

}  // namespace ksx
