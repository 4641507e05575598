#include "render/object_draw_table.h"

#include <array>
#include <utility>

#include "render/shapes.h"

namespace ksx {
namespace {

// Hot spots, groups, scripts, media and timer objects show nothing; hosted windows
// (panorama, browser, Flash, list) paint themselves.
void DrawNothing(DrawContext&, PageObject&) {}

constexpr std::pair<ObjectKind, DrawFunction> kRoutines[] = {
    {ObjectKind::Rectangle, DrawRectangle},
    {ObjectKind::HotSpot, DrawNothing},
    {ObjectKind::Line, DrawLine},
    {ObjectKind::Circle, DrawCircle},
    {ObjectKind::Group, DrawNothing},
    {ObjectKind::Polygon, DrawPolygon},
    {ObjectKind::Script, DrawNothing},
    {ObjectKind::Panorama, DrawNothing},
    {ObjectKind::MciObject, DrawNothing},
    {ObjectKind::HtmlView, DrawNothing},
    {ObjectKind::Flash, DrawNothing},
    {ObjectKind::TimerObject, DrawNothing},
    {ObjectKind::ListBox, DrawNothing},
    {ObjectKind::ShapedHotSpot, DrawNothing},
};

constexpr size_t kKindSlots = 32;

constexpr std::array<DrawFunction, kKindSlots> MakeTable() {
  std::array<DrawFunction, kKindSlots> table{};
  for (const auto& [kind, draw] : kRoutines) table[size_t(kind)] = draw;
  table[26] = DrawNothing;  // the other timer object number
  return table;
}

constexpr std::array<DrawFunction, kKindSlots> kTable = MakeTable();

}  // namespace

DrawFunction DrawFunctionOf(ObjectKind kind) {
  const auto k = size_t(uint32_t(kind));
  return k < kTable.size() ? kTable[k] : nullptr;
}

}  // namespace ksx
