// The kind table's rule, checked by the compiler (see CMakeLists.txt): every kind once
// builds; a kind left out, a kind named twice or a number that is no kind does not.
#include "document/kind_table.h"

namespace ksx {

// Each row maps a kind to its own enum number, so a lookup returns the number itself. The
// preprocessor branch swaps the last row for nothing, a repeat of Text, or the non-kind 8,
// depending on which macro the build defines; only the plain build compiles.
constexpr KindTable<int> kNumbers({
    {ObjectKind::Text, int(ObjectKind::Text)},
    {ObjectKind::Rectangle, int(ObjectKind::Rectangle)},
    {ObjectKind::Image, int(ObjectKind::Image)},
    {ObjectKind::HotSpot, int(ObjectKind::HotSpot)},
    {ObjectKind::BitmapButton, int(ObjectKind::BitmapButton)},
    {ObjectKind::Line, int(ObjectKind::Line)},
    {ObjectKind::Circle, int(ObjectKind::Circle)},
    {ObjectKind::Group, int(ObjectKind::Group)},
    {ObjectKind::TextBTN, int(ObjectKind::TextBTN)},
    {ObjectKind::Video, int(ObjectKind::Video)},
    {ObjectKind::Polygon, int(ObjectKind::Polygon)},
    {ObjectKind::Metafile, int(ObjectKind::Metafile)},
    {ObjectKind::Paragraph, int(ObjectKind::Paragraph)},
    {ObjectKind::AnimatedGif, int(ObjectKind::AnimatedGif)},
    {ObjectKind::Script, int(ObjectKind::Script)},
    {ObjectKind::Panorama, int(ObjectKind::Panorama)},
    {ObjectKind::Matrix, int(ObjectKind::Matrix)},
    {ObjectKind::Effect, int(ObjectKind::Effect)},
    {ObjectKind::PlugIn, int(ObjectKind::PlugIn)},
    {ObjectKind::EditBox, int(ObjectKind::EditBox)},
    {ObjectKind::MciObject, int(ObjectKind::MciObject)},
    {ObjectKind::AppWindow, int(ObjectKind::AppWindow)},
    {ObjectKind::HtmlView, int(ObjectKind::HtmlView)},
    {ObjectKind::SecondTimerObject, int(ObjectKind::SecondTimerObject)},
    {ObjectKind::Flash, int(ObjectKind::Flash)},
    {ObjectKind::TimerObject, int(ObjectKind::TimerObject)},
    {ObjectKind::ListBox, int(ObjectKind::ListBox)},
#if defined(KSX_LEAVE_OUT_A_KIND)
#elif defined(KSX_NAME_A_KIND_TWICE)
    {ObjectKind::Text, 1},
#elif defined(KSX_NAME_NO_KIND)
    {ObjectKind(8), 8},
#else
    {ObjectKind::ShapedHotSpot, int(ObjectKind::ShapedHotSpot)},
#endif
});

// These lookups run at compile time and pin the table to the enum: Polygon must read 13 and
// SecondTimerObject 26.
static_assert(kNumbers[ObjectKind::Polygon] == 13 && kNumbers[ObjectKind::SecondTimerObject] == 26);
// The values 9, -1 and 31 name no row, and the table answers 0 for them instead of refusing to
// compile.
static_assert(kNumbers[ObjectKind(9)] == 0 && kNumbers[ObjectKind(-1)] == 0 && kNumbers[ObjectKind(31)] == 0);

}  // namespace ksx
