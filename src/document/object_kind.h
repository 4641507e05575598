#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

enum class ObjectKind : int32_t {
  None = 0,
  Text = 1,
  Rectangle = 2,
  Image = 3,
  HotSpot = 4,
  BitmapButton = 5,
  Line = 6,
  Circle = 7,
  Group = 10,
  TextBTN = 11,
  Video = 12,
  Polygon = 13,
  Metafile = 14,
  Paragraph = 15,
  AnimatedGif = 16,
  Script = 17,
  Panorama = 18,
  Matrix = 19,
  Effect = 20,
  PlugIn = 21,
  EditBox = 22,
  MciObject = 23,
  AppWindow = 24,
  HtmlView = 25,
  Flash = 27,
  TimerObject = 28,
  ListBox = 29,
  ShapedHotSpot = 30,
};

// The kind's name ("Text", "TextBTN", ...), or empty for numbers no kind has.
std::string_view ObjectKindName(ObjectKind kind);
// How reports name a kind: "object kind Flash", or "object kind 26" for a number no
// kind has.
std::string ObjectKindLabel(ObjectKind kind);
// The kind with that name (exact case), or ObjectKind::None.
ObjectKind ObjectKindFromName(std::string_view name);

}  // namespace ksx
