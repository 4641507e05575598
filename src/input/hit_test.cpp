#include "input/hit_test.h"

#include <algorithm>
#include <span>

#include "base/numbers.h"
#include "document/kind_table.h"
#include "document/object_fields/bitmap_button_fields.h"
#include "document/object_fields/image_fields.h"
#include "document/object_fields/picture_look_fields.h"
#include "render/canvas.h"
#include "render/draw_context.h"
#include "render/image_transform.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

// Hit shapes past the rectangle take the point relative to the shown top-left.
using ShapeTest = bool (*)(const PageObject& object, Point p, Point topLeft);

Point Relative(Point p, Point origin, int64_t dx = 0, int64_t dy = 0) {
  return {SaturateTo<int32_t>(int64_t(p.x) - origin.x - dx), SaturateTo<int32_t>(int64_t(p.y) - origin.y - dy)};
}

bool InPicture(const PixelBuffer& picture, Point q) {
  return q.x >= 0 && q.y >= 0 && q.x < picture.width && q.y < picture.height;
}

// The polygon as drawn at the object's size: vertices relative to its top-left.
bool PolygonHit(std::span<const Point> polygon, Point p, Point topLeft) {
  return polygon.empty() || PolygonContains(polygon, Relative(p, topLeft));
}

// The picture of an image, hot spot or shaped hot spot, placed at the view origin: its
// coverage mask when blended, else its pixels, leaving out the key colour when keyed.
bool PictureHit(const PageObject& o, Point p, Point topLeft) {
  const ImageFields image{o};
  const PictureLookFields look{o};
  if (image.useBackground()) return true;  // the view is filled with the background colour
  const PixelBuffer* picture = ImageSourcePicture(o);
  const PixelBuffer* mask = look.blended() ? ShownPicture(look.coverage()) : nullptr;
  if (!picture && !mask) return true;
  const Point q = Relative(p, topLeft, image.originX(), image.originY());
  if (mask) {
    // The mask is tiled over a larger picture, as the blend draws it.
    if (!InPicture(picture ? *picture : *mask, q)) return false;
    const int32_t my = q.y < mask->height ? q.y : q.y % mask->height;
    const int32_t mx = q.x < mask->width ? q.x : q.x % mask->width;
    return mask->row(my)[size_t(mx) * 3] >= 128;
  }
  if (!InPicture(*picture, q)) return false;
  if (!look.keyed()) return true;
  const uint8_t* px = picture->row(q.y) + size_t(q.x) * 3;
  return Rgb(px[0], px[1], px[2]) != (look.keyColour() & 0xFFFFFF);
}

// The polygon an `Image` has now: the one that followed its last transform, else the
// stored one.
std::span<const Point> ImagePolygon(const PageObject& o) {
  if (ImageFields{o}.showsTransformed() && !o.run.transform.polygon.empty()) return o.run.transform.polygon;
  return o.points;
}

bool ImageHit(const PageObject& o, Point p, Point topLeft) {
  return PolygonHit(ImagePolygon(o), p, topLeft) && PictureHit(o, p, topLeft);
}

bool ShapedHotSpotHit(const PageObject& o, Point p, Point topLeft) {
  return PolygonHit(o.points, p, topLeft) && PictureHit(o, p, topLeft);
}

bool PolygonKindHit(const PageObject& o, Point p, Point topLeft) { return PolygonHit(o.points, p, topLeft); }

// Shaped style: the quarter of the sheet at the top-left, through the coverage mask of
// the current mouse state (red, green or blue byte of the bottom-right quarter).
bool BitmapButtonHit(const PageObject& o, Point p, Point topLeft) {
  const BitmapButtonFields button{o};
  if (!button.shaped()) return true;
  const PixelBuffer* sheet = ShownPicture(button.sheet());
  if (!sheet) return true;
  const int32_t n = sheet->width / 2, m = sheet->height / 2;
  const Point q = Relative(p, topLeft);
  if (q.x < 0 || q.y < 0 || q.x >= n || q.y >= m) return false;
  const int32_t state = o.run.mouseState == 1 || o.run.mouseState == 2 ? o.run.mouseState : 0;
  return sheet->row(m + q.y)[size_t(n + q.x) * 3 + size_t(state)] > 10;
}

// Kinds whose hit shape is only their rectangle have none.
constexpr KindTable<ShapeTest> kShapeTests({
    {ObjectKind::Text, nullptr},
    {ObjectKind::Rectangle, nullptr},
    {ObjectKind::Image, ImageHit},
    {ObjectKind::HotSpot, PictureHit},
    {ObjectKind::BitmapButton, BitmapButtonHit},
    {ObjectKind::Line, nullptr},
    {ObjectKind::Circle, nullptr},
    {ObjectKind::Group, nullptr},
    {ObjectKind::TextBTN, nullptr},
    {ObjectKind::Video, nullptr},
    {ObjectKind::Polygon, PolygonKindHit},
    {ObjectKind::Metafile, nullptr},
    {ObjectKind::Paragraph, nullptr},
    {ObjectKind::AnimatedGif, nullptr},
    {ObjectKind::Script, nullptr},
    {ObjectKind::Panorama, nullptr},
    {ObjectKind::Matrix, nullptr},
    {ObjectKind::Effect, nullptr},
    {ObjectKind::PlugIn, nullptr},
    {ObjectKind::EditBox, nullptr},
    {ObjectKind::MciObject, nullptr},
    {ObjectKind::AppWindow, nullptr},
    {ObjectKind::HtmlView, nullptr},
    {ObjectKind::SecondTimerObject, nullptr},
    {ObjectKind::Flash, nullptr},
    {ObjectKind::TimerObject, nullptr},
    {ObjectKind::ListBox, nullptr},
    {ObjectKind::ShapedHotSpot, ShapedHotSpotHit},
});

// Whether the rectangle, its left/right and top/bottom put in order, holds `p`: between
// two edges exactly when on or past one of them and not the other.
bool InRect(const Rect& r, Point p) {
  return (p.x >= r.left) != (p.x >= r.right) && (p.y >= r.top) != (p.y >= r.bottom);
}

// References drawn through references end on the last one's place; a chain longer
// than this is a loop.
constexpr int kMaxReferenceChain = 16;

}  // namespace

bool CanDragView(const PageObject& o) { return KindHas(o.kind, kDraggable) && ImageFields{o}.draggable(); }

bool IsMouseCandidate(const PageObject& o) {
  if (o.kind == ObjectKind::Group || o.hidden) return false;
  return o.kind == ObjectKind::Paragraph || o.clickable || CanDragView(o);
}

bool HitShapeContains(const PageObject& o, Point p, Point offset) {
  const Rect r = VisualRect(o).offset(offset.x, offset.y);
  if (!InRect(r, p)) return false;
  const ShapeTest test = kShapeTests[o.kind];
  return !test || test(o, p, {std::min(r.left, r.right), std::min(r.top, r.bottom)});
}

bool HitsObject(CPageManager& pages, const PageObject& object, Point p) {
  if (!object.isReference) return HitShapeContains(object, p);
  if (!InRect(object.rect, p)) return false;
  // As drawn: the final target shows at the place of the reference that names it.
  const PageObject* place = &object;
  const PageObject* target = pages.FindObject(object.caption);
  for (int depth = 0; target && target->isReference; ++depth) {
    if (depth == kMaxReferenceChain || target == &object) return HitShapeContains(object, p);
    place = target;
    target = pages.FindObject(target->caption);
  }
  if (!target) return HitShapeContains(object, p);
  const Point offset{SaturateTo<int32_t>(int64_t(place->rect.left) - target->rect.left),
                     SaturateTo<int32_t>(int64_t(place->rect.top) - target->rect.top)};
  return HitShapeContains(*target, p, offset);
}

PageObject* TopmostObject(CPageManager& pages, const Page& page, Point p) {
  for (auto it = page.objects.rbegin(); it != page.objects.rend(); ++it) {
    PageObject& o = **it;
    // The object's own rectangle first: it is next to the kind, so most objects are
    // passed over without touching the rest of their record. A reference's rectangle
    // takes its target's size whenever it is drawn.
    if (!InRect(o.rect, p)) continue;
    if (IsMouseCandidate(o) && HitsObject(pages, o, p)) return &o;
  }
  return nullptr;
}

PointerPages PagesUnderPointer(const CPageManager& pages) {
  PointerPages order;
  Page* current = pages.currentPage;
  Page* master = pages.masterPage.get();
  Page* layer = pages.masterLayer.get();
  if (!current) return order;  // nothing is shown
  if (current == master || current == layer) {
    order.pages[order.count++] = current;
    return order;
  }
  for (Page* page : {layer, current, master})
    if (page) order.pages[order.count++] = page;
  return order;
}

PointerHit ObjectUnderPointer(CPageManager& pages, Point p) {
  for (Page* page : PagesUnderPointer(pages))
    if (PageObject* o = TopmostObject(pages, *page, p)) return {page, o};
  return {};
}

}  // namespace ksx
