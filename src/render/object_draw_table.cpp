#include "render/object_draw_table.h"

#include <array>
#include <utility>

#include "render/animated_gif_draw.h"
#include "render/bitmap_button_draw.h"
#include "render/edit_box_draw.h"
#include "render/hosted_kinds_draw.h"
#include "render/image_draw.h"
#include "render/matrix_draw.h"
#include "render/metafile_draw.h"
#include "render/paragraph.h"
#include "render/shapes.h"
#include "render/text_button_draw.h"
#include "render/text_draw.h"

namespace ksx {
namespace {

// Hot spots, groups, scripts, media and timer objects show nothing; hosted windows
// (panorama, browser, Flash, list) paint themselves.
void DrawNothing(DrawContext&, PageObject&) {}

constexpr std::pair<ObjectKind, DrawFunction> kRoutines[] = {
    {ObjectKind::Text, DrawTextObject},
    {ObjectKind::Rectangle, DrawRectangle},
    {ObjectKind::Image, DrawImage},
    {ObjectKind::HotSpot, DrawNothing},
    {ObjectKind::BitmapButton, DrawBitmapButton},
    {ObjectKind::Line, DrawLine},
    {ObjectKind::Circle, DrawCircle},
    {ObjectKind::Group, DrawNothing},
    {ObjectKind::TextBTN, DrawTextButton},
    {ObjectKind::Video, DrawVideoStill},
    {ObjectKind::Polygon, DrawPolygon},
    {ObjectKind::Metafile, DrawMetafile},
    {ObjectKind::Paragraph, DrawParagraph},
    {ObjectKind::AnimatedGif, DrawAnimatedGif},
    {ObjectKind::Matrix, DrawMatrix},
    {ObjectKind::PlugIn, DrawPlugIn},
    {ObjectKind::EditBox, DrawEditBox},
    {ObjectKind::AppWindow, DrawAppWindow},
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
