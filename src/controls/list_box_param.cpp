/*
 * Applies one parameter text to a list box. The part after '=' is resolved through the host and
 * has trailing blanks cut. The whole text is trimmed and lower-cased, and the first key it starts
 * with is applied. Switch keys read on or off from how that whole text ends, so "Numbers = ON "
 * shows numbers. Colour keys need an '=' and take up to three comma-separated expressions for red,
 * green and blue.
 */
#include "controls/list_box_param.h"

#include <array>
#include <cmath>
#include <functional>

#include "base/ansi.h"
#include "base/numbers.h"

namespace ksx::controls {
namespace {

// The colour picker leaves its choice in this variable; a value of exactly its name
// means that choice.
constexpr std::string_view kSelColor = "CBK_SelColor";

// Evaluates the part, truncates towards zero, saturates to int64 and keeps the low byte. So 300
// becomes 44, and -1 becomes 255.
uint8_t ColourPart(ListBoxParamHost& host, std::string_view part) {
  return uint8_t(SaturateTo<int64_t>(std::trunc(host.evaluate(part))) & 0xFF);
}

ColorRef ColourOf(std::string value, ListBoxParamHost& host) {
  if (value == kSelColor) value = host.resolve(kSelColor);
  std::array<uint8_t, 3> rgb{};
  std::string_view rest = value;
  for (uint8_t& part : rgb) {
    const size_t comma = rest.find(',');
    part = ColourPart(host, rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  // Red is the low byte. For example, "255,128,0" gives 0x000080FF.
  return ColorRef(rgb[0]) | ColorRef(rgb[1]) << 8 | ColorRef(rgb[2]) << 16;
}

struct ParamKey {
  std::string_view key;
  bool needsValue;  // only "key=value" forms count
  std::function<void(ListBoxView&, std::string_view lower, const std::string& value, ListBoxParamHost&)> apply;
};

bool EndsWith(std::string_view text, std::string_view end) { return text.ends_with(end); }

// Keys are tried in this order, and the first prefix match wins.
const std::array<ParamKey, 7>& Keys() {
  static const std::array<ParamKey, 7> keys{{
      {"drag&drop", false, [](ListBoxView& v, std::string_view t, auto&, auto&) { v.setAcceptDrops(!EndsWith(t, "off")); }},
      {"numbers", false, [](ListBoxView& v, std::string_view t, auto&, auto&) { v.setHideNumbers(!EndsWith(t, "on")); }},
      {"times", false, [](ListBoxView& v, std::string_view t, auto&, auto&) { v.setHideTimes(!EndsWith(t, "on")); }},
      {"idtags", false, [](ListBoxView& v, std::string_view t, auto&, auto&) { v.setRepaintEach(EndsWith(t, "on")); }},
      {"mpegaccurate", false, [](ListBoxView& v, std::string_view t, auto&, auto&) { v.setAccurateMpeg(EndsWith(t, "on")); }},
      {"background", true,
       [](ListBoxView& v, std::string_view, const std::string& value, ListBoxParamHost& h) {
         v.setColours(ColourOf(value, h), v.settings().text);
       }},
      {"text", true,
       [](ListBoxView& v, std::string_view, const std::string& value, ListBoxParamHost& h) {
         v.setColours(v.settings().background, ColourOf(value, h));
       }},
  }};
  return keys;
}

}  // namespace

// Without '=', value stays empty and only keys that need no value can match.
void ApplyListBoxParam(ListBoxView& view, std::string_view text, ListBoxParamHost& host) {
  const size_t eq = text.find('=');
  std::string value;
  if (eq != std::string_view::npos) {
    value = host.resolve(text.substr(eq + 1));
    const size_t end = value.find_last_not_of(" \t\r\n\v\f");
    value.resize(end == std::string::npos ? 0 : end + 1);
  }
  const std::string lower = AnsiLower(Trim(text));
  for (const ParamKey& k : Keys()) {
    if (!lower.starts_with(k.key) || (k.needsValue && eq == std::string_view::npos)) continue;
    k.apply(view, lower, value, host);
    return;
  }
}

}  // namespace ksx::controls
