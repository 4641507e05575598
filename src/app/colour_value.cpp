/*
 * Turns a script's "r,g,b" text into a packed colour. First, a text that begins with CBK_SelColor
 * is swapped for that variable's text. The result is split into parts, and each part is evaluated
 * as a number expression. Each number is then cut to a byte.
 */
#include "app/colour_value.h"

#include "base/ansi.h"
#include "base/numbers.h"
#include "document/page_object.h"
#include "script/command_dispatch.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {

uint32_t TruncatedColour(double red, double green, double blue) {
  // Saturated to int32 and then cut to its low byte, so the parts wrap rather than clamp: 300
  // gives 44 and -1 gives 255.
  const auto byte = [](double v) { return uint8_t(SaturateTo<int32_t>(v)); };
  return Rgb(byte(red), byte(green), byte(blue));
}

std::string WithSelectedColour(CommandContext& c, std::string text) {
  // An unset CBK_SelColor is replaced by an empty text.
  if (Trim(text).starts_with("CBK_SelColor"))
    text = c.engine.evaluator().variables().getText("CBK_SelColor").value_or(std::string());
  return text;
}

uint32_t ColourValue(CommandContext& c, std::string_view value) {
  const std::vector<std::string> parts = SplitList(WithSelectedColour(c, std::string(value)), 3);
  const auto part = [&](size_t i) { return i < parts.size() ? c.numberOf(parts[i]) : 0.0; };
  return TruncatedColour(part(0), part(1), part(2));
}

}  // namespace ksx
