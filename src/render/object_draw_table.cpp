/*
 * Maps each object kind to the routine that draws it, as one constant table read through
 * DrawFunctionOf. The page painter looks the routine up for each object and calls it with the draw
 * context. Kinds whose entry is DrawNothing are accepted but paint nothing, so they are not
 * reported as unsupported.
 */
#include "render/object_draw_table.h"

#include "document/kind_table.h"
#include "render/animated_gif_draw.h"
#include "render/bitmap_button_draw.h"
#include "render/edit_box_draw.h"
#include "render/effect_draw.h"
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

// Each kind appears once. A kind left out of this list has no routine here, and the page painter
// treats a null result as a kind it cannot draw and reports its label.
constexpr KindTable<DrawFunction> kRoutines({
    {ObjectKind::Text, DrawTextObject},
    {ObjectKind::Rectangle, DrawRectangle},
    {ObjectKind::Image, DrawImage},
    {ObjectKind::HotSpot, DrawNothing},
    {ObjectKind::BitmapButton, DrawBitmapButton},
    {ObjectKind::Line, DrawLine},
    {ObjectKind::Circle, DrawCircle},
    {ObjectKind::Group, DrawNothing},
    {ObjectKind::TextBTN, DrawTextButton},
    {ObjectKind::Video, DrawVideo},
    {ObjectKind::Polygon, DrawPolygon},
    {ObjectKind::Metafile, DrawMetafile},
    {ObjectKind::Paragraph, DrawParagraph},
    {ObjectKind::AnimatedGif, DrawAnimatedGif},
    {ObjectKind::Script, DrawNothing},
    {ObjectKind::Panorama, DrawNothing},
    {ObjectKind::Matrix, DrawMatrix},
    {ObjectKind::Effect, DrawEffect},
    {ObjectKind::PlugIn, DrawPlugIn},
    {ObjectKind::EditBox, DrawEditBox},
    {ObjectKind::MciObject, DrawNothing},
    {ObjectKind::AppWindow, DrawAppWindow},
    {ObjectKind::HtmlView, DrawNothing},
    {ObjectKind::SecondTimerObject, DrawNothing},
    {ObjectKind::Flash, DrawNothing},
    {ObjectKind::TimerObject, DrawNothing},
    {ObjectKind::ListBox, DrawNothing},
    {ObjectKind::ShapedHotSpot, DrawNothing},
});

}  // namespace

// A plain table lookup with no fallback of its own.
DrawFunction DrawFunctionOf(ObjectKind kind) { return kRoutines[kind]; }

}  // namespace ksx
