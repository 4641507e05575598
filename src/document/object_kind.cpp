/*
 * Keeps each object kind's name and shared-behaviour flags in one table, and answers lookups by
 * kind or by name. The table's constructor refuses to compile unless every kind has exactly one
 * row, so a new kind must be added here. TraitsOf and ObjectKindName index the table directly,
 * while ObjectKindFromName scans it in kind order.
 */
#include "document/object_kind.h"

#include "document/kind_table.h"

namespace ksx {
namespace {

// The flags the button kinds share: repainted at press and release, keep the mouse until release,
// and show their cursor.
constexpr uint32_t kButton = kPressLook | kCapturesMouse | kOwnCursor;

constexpr KindTable<KindTraits> kTraits({
    {ObjectKind::Text, {"Text", kPressLook | kOwnCursor}},
    {ObjectKind::Rectangle, {"Rectangle", kOwnCursor}},
    {ObjectKind::Image, {"Image", kOwnCursor | kDraggable | kPictureView | kTakesPicture}},
    {ObjectKind::HotSpot, {"HotSpot", kOwnCursor | kTakesPicture}},
    {ObjectKind::BitmapButton, {"BitmapButton", kButton}},
    {ObjectKind::Line, {"Line"}},
    {ObjectKind::Circle, {"Circle", kOwnCursor}},
    {ObjectKind::Group, {"Group"}},
    {ObjectKind::TextBTN, {"TextBTN", kButton}},
    {ObjectKind::Video, {"Video", kHostedView}},
    {ObjectKind::Polygon, {"Polygon", kOwnCursor}},
    {ObjectKind::Metafile, {"Metafile"}},
    {ObjectKind::Paragraph, {"Paragraph"}},
    {ObjectKind::AnimatedGif, {"AnimatedGif", kOwnsTimer}},
    {ObjectKind::Script, {"Script"}},
    {ObjectKind::Panorama, {"Panorama", kHostedView}},
    {ObjectKind::Matrix, {"Matrix", kOwnCursor}},
    {ObjectKind::Effect, {"Effect", kOwnsTimer}},
    {ObjectKind::PlugIn, {"PlugIn"}},
    {ObjectKind::EditBox, {"EditBox", kOwnCursor}},
    {ObjectKind::MciObject, {"MciObject"}},
    {ObjectKind::AppWindow, {"AppWindow", kHostedView}},
    {ObjectKind::HtmlView, {"HtmlView", kHostedView}},
    {ObjectKind::SecondTimerObject, {""}},
    {ObjectKind::Flash, {"Flash", kHostedView}},
    {ObjectKind::TimerObject, {"TimerObject", kOwnsTimer}},
    {ObjectKind::ListBox, {"ListBox", kHostedView}},
    {ObjectKind::ShapedHotSpot, {"ShapedHotSpot", kOwnCursor | kTakesPicture}},
});

}  // namespace

const KindTraits& TraitsOf(ObjectKind kind) { return kTraits[kind]; }

std::string_view ObjectKindName(ObjectKind kind) { return kTraits[kind].name; }

std::string ObjectKindLabel(ObjectKind kind) {
  const std::string_view name = ObjectKindName(kind);
  // SecondTimerObject has an empty name, so it is labelled "object kind 26"; a number no kind has,
  // such as 9, gives "object kind 9".
  return "object kind " + (name.empty() ? std::to_string(int32_t(kind)) : std::string(name));
}

ObjectKind ObjectKindFromName(std::string_view name) {
  // Checked first because SecondTimerObject's name is empty, so an empty name would otherwise
  // match it.
  if (name.empty()) return ObjectKind::None;
  for (ObjectKind kind : kObjectKinds)
    if (kTraits[kind].name == name) return kind;
  return ObjectKind::None;
}

}  // namespace ksx
