#pragma once
// The kinds of page objects and what sets each apart: its name and the behaviours that
// the mouse and the page treat alike for several kinds. Each layer keeps its own
// per-kind routines in a KindTable (document/kind_table.h).
#include <array>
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
  SecondTimerObject = 26,  // documents name it by its number only
  Flash = 27,
  TimerObject = 28,
  ListBox = 29,
  ShapedHotSpot = 30,
};

// Every kind, in number order.
inline constexpr std::array<ObjectKind, 28> kObjectKinds = {
    ObjectKind::Text,          ObjectKind::Rectangle, ObjectKind::Image,       ObjectKind::HotSpot,
    ObjectKind::BitmapButton,  ObjectKind::Line,      ObjectKind::Circle,      ObjectKind::Group,
    ObjectKind::TextBTN,       ObjectKind::Video,     ObjectKind::Polygon,     ObjectKind::Metafile,
    ObjectKind::Paragraph,     ObjectKind::AnimatedGif, ObjectKind::Script,    ObjectKind::Panorama,
    ObjectKind::Matrix,        ObjectKind::Effect,    ObjectKind::PlugIn,      ObjectKind::EditBox,
    ObjectKind::MciObject,     ObjectKind::AppWindow, ObjectKind::HtmlView,    ObjectKind::SecondTimerObject,
    ObjectKind::Flash,         ObjectKind::TimerObject, ObjectKind::ListBox,   ObjectKind::ShapedHotSpot,
};
inline constexpr ObjectKind kLastObjectKind = ObjectKind::ShapedHotSpot;

constexpr bool IsObjectKind(ObjectKind kind) {
  for (ObjectKind k : kObjectKinds)
    if (k == kind) return true;
  return false;
}

// Behaviours several kinds share, as bits of a kind's flags.
enum KindFlag : uint32_t {
  kPressLook = 1 << 0,      // looks different while pressed: repainted at press and release
  kCapturesMouse = 1 << 1,  // keeps the mouse from press to release
  kOwnCursor = 1 << 2,      // shows its cursor number while the pointer moves over it
  kHostedView = 1 << 3,     // has a window of its own over its rectangle
  kOwnsTimer = 1 << 4,      // runs a window timer while shown
  kDraggable = 1 << 5,      // its view may be dragged with the mouse
  kPictureView = 1 << 6,    // shows its picture through a view that scrolls, zooms and turns
  kTakesPicture = 1 << 7,   // Replace may give it a new picture
};

struct KindTraits {
  std::string_view name;  // empty for a kind documents name by its number
  uint32_t flags = 0;
  constexpr bool has(KindFlag flag) const { return (flags & flag) != 0; }
};

// The kind's row; no name and no flags for a number no kind has.
const KindTraits& TraitsOf(ObjectKind kind);
inline bool KindHas(ObjectKind kind, KindFlag flag) { return TraitsOf(kind).has(flag); }

// The kind's name ("Text", "TextBTN", ...), or empty for numbers no kind has.
std::string_view ObjectKindName(ObjectKind kind);
// How reports name a kind: "object kind Flash", or "object kind 26" for a number no
// kind has.
std::string ObjectKindLabel(ObjectKind kind);
// The kind with that name (exact case), or ObjectKind::None.
ObjectKind ObjectKindFromName(std::string_view name);

}  // namespace ksx
