#include "document/object_kind.h"

#include <array>
#include <utility>

namespace ksx {
namespace {

constexpr std::array<std::pair<ObjectKind, std::string_view>, 28> kNames = {{
    {ObjectKind::Text, "Text"},           {ObjectKind::Rectangle, "Rectangle"},
    {ObjectKind::Image, "Image"},         {ObjectKind::HotSpot, "HotSpot"},
    {ObjectKind::BitmapButton, "BitmapButton"}, {ObjectKind::Line, "Line"},
    {ObjectKind::Circle, "Circle"},       {ObjectKind::Group, "Group"},
    {ObjectKind::TextBTN, "TextBTN"},     {ObjectKind::Video, "Video"},
    {ObjectKind::Polygon, "Polygon"},     {ObjectKind::Metafile, "Metafile"},
    {ObjectKind::Paragraph, "Paragraph"}, {ObjectKind::AnimatedGif, "AnimatedGif"},
    {ObjectKind::Script, "Script"},       {ObjectKind::Panorama, "Panorama"},
    {ObjectKind::Matrix, "Matrix"},       {ObjectKind::Effect, "Effect"},
    {ObjectKind::PlugIn, "PlugIn"},       {ObjectKind::EditBox, "EditBox"},
    {ObjectKind::MciObject, "MciObject"}, {ObjectKind::AppWindow, "AppWindow"},
    {ObjectKind::HtmlView, "HtmlView"},   {ObjectKind::Flash, "Flash"},
    {ObjectKind::TimerObject, "TimerObject"}, {ObjectKind::ListBox, "ListBox"},
    {ObjectKind::ShapedHotSpot, "ShapedHotSpot"}, {ObjectKind::None, ""},
}};

}  // namespace

std::string_view ObjectKindName(ObjectKind kind) {
  for (const auto& [k, name] : kNames)
    if (k == kind) return name;
  return {};
}

std::string ObjectKindLabel(ObjectKind kind) {
  const std::string_view name = ObjectKindName(kind);
  return "object kind " + (name.empty() ? std::to_string(int32_t(kind)) : std::string(name));
}

ObjectKind ObjectKindFromName(std::string_view name) {
  if (name.empty()) return ObjectKind::None;
  for (const auto& [k, n] : kNames)
    if (n == name) return k;
  return ObjectKind::None;
}

}  // namespace ksx
