/*
 * Draws the four shape kinds onto a canvas: rectangles, ellipses, two-point lines and polygons
 * placed by the object's visual rectangle. Each draw function reads its fields and saves the
 * canvas state. It then sets pens and brushes, draws, and restores the state, so no pen, brush or
 * clip carries over to the next object. Rectangles, ellipses and polygons choose their outline
 * from the border type, and raised or sunken ellipses get two shaded passes. Border values outside
 * 0 to 3 become -1, which matches none of the named types.
 */
#include "render/shapes.h"

#include <array>
#include <vector>

#include "base/numbers.h"
#include "document/object_fields/shape_fields.h"

namespace ksx {
namespace {

// The outline colour of raised and sunken polygons, which get no shading.
constexpr ColorRef kWhite = Rgb(255, 255, 255);

// A one-pixel solid pen; every pen set in these shape functions is made here.
Pen SolidPen(ColorRef colour) { return {Pen::Style::Solid, colour, 1}; }

// The pens of the four strokes of a raised or sunken rectangle, in stroke order.
constexpr std::array<ColorRef, 4> kRaisedStrokes = {Rgb(224, 224, 224), Rgb(128, 128, 128),
                                                    Rgb(255, 255, 255), Rgb(64, 64, 64)};
// The same four greys as the raised frame, rotated one place, so the darkest stroke comes first.
constexpr std::array<ColorRef, 4> kSunkenStrokes = {Rgb(64, 64, 64), Rgb(224, 224, 224),
                                                    Rgb(128, 128, 128), Rgb(255, 255, 255)};

// A ring's pens: outer and inner, for the light pass and for the dark pass.
struct RingPens {
  // outer1 and inner1 draw the first pass over the whole ellipse; outer2 and inner2 draw the
  // second pass, which is clipped to the lower-right triangle.
  ColorRef outer1, inner1, outer2, inner2;
};
constexpr RingPens kRaisedRing = {Rgb(255, 255, 255), Rgb(224, 224, 224), Rgb(64, 64, 64),
                                  Rgb(128, 128, 128)};
// Sunken puts the darker greys in the full first pass and white and light grey in the clipped
// second pass, the reverse of raised.
constexpr RingPens kSunkenRing = {Rgb(128, 128, 128), Rgb(64, 64, 64), Rgb(255, 255, 255),
                                  Rgb(224, 224, 224)};

BorderType BorderOf(const PageObject& o) {
  const int32_t type = ShapeFields{o}.borderType();
  // For example, 4 or -2 both give BorderType(-1), which no switch case or comparison below
  // matches.
  return type >= 0 && type <= 3 ? BorderType(type) : BorderType(-1);
}

// The path must hold at least one point, because its first element is dereferenced before any
// check.
void Stroke(Canvas& canvas, ColorRef colour, std::initializer_list<Point> path) {
  canvas.setPen(SolidPen(colour));
  const Point* p = path.begin();
  canvas.moveTo(*p);
  for (++p; p != path.end(); ++p) canvas.lineTo(*p);
}

// Two ellipse outlines and the filled inner ellipse of one pass of a ring.
void RingPass(Canvas& canvas, const Rect& r, ColorRef outer, ColorRef inner, ColorRef fill) {
  // The first brush leaves the outer ellipses unfilled, so only their outlines are drawn.
  canvas.setBrush({true, 0});
  canvas.setPen(SolidPen(outer));
  canvas.ellipse(r);
  // Four more copies of the ellipse, each one pixel shorter on one side, thicken the outer
  // outline.
  canvas.ellipse({r.left + 1, r.top, r.right, r.bottom});
  canvas.ellipse({r.left, r.top + 1, r.right, r.bottom});
  canvas.ellipse({r.left, r.top, r.right - 1, r.bottom});
  canvas.ellipse({r.left, r.top, r.right, r.bottom - 1});
  canvas.setPen(SolidPen(inner));
  canvas.setBrush({false, fill});
  // The inner ellipse, inset by one pixel on every side, is outlined with the inner pen and filled
  // with the shape's colour.
  canvas.ellipse(r.inflate(-1));
}

}  // namespace

void DrawFrame3D(Canvas& canvas, const Rect& r, bool raised) {
  const auto& pens = raised ? kRaisedStrokes : kSunkenStrokes;
  // The stroke order matters, because later strokes overwrite the corners of earlier ones: inner
  // top-left, inner bottom-right, then outer top-left and outer bottom-right. For r = (0,0,10,10),
  // i is (1,1,9,9).
  const Rect i = r.inflate(-1);
  Stroke(canvas, pens[0], {{i.left, i.bottom}, {i.left, i.top}, {i.right, i.top}});
  Stroke(canvas, pens[1], {{i.right, i.top}, {i.right, i.bottom}, {r.left, i.bottom}});
  Stroke(canvas, pens[2], {{r.left, i.bottom}, {r.left, r.top}, {r.right, r.top}});
  Stroke(canvas, pens[3], {{r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
}

void DrawRectangle(DrawContext& context, PageObject& object) {
  const ShapeFields shape{object};
  Canvas& canvas = context.canvas;
  const Rect r = VisualRect(object);
  const Canvas::State saved = canvas.save();
  // The fill goes first so that any border is drawn over it.
  canvas.fillRect(r, shape.fill());
  switch (BorderOf(object)) {
    case BorderType::Line:
      // Five points, the last back at the start, close the outline.
      Stroke(canvas, shape.border(),
             {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}});
      break;
    case BorderType::Raised:
    case BorderType::Sunken:
      DrawFrame3D(canvas, r, BorderOf(object) == BorderType::Raised);
      break;
    default:
      break;
  }
  // Restoring drops the pen and brush set by Stroke or DrawFrame3D.
  canvas.restore(saved);
}

void DrawCircle(DrawContext& context, PageObject& object) {
  const ShapeFields shape{object};
  Canvas& canvas = context.canvas;
  const Rect r = VisualRect(object);
  const Canvas::State saved = canvas.save();
  const BorderType border = BorderOf(object);
  if (border == BorderType::Raised || border == BorderType::Sunken) {
    const RingPens& pens = border == BorderType::Raised ? kRaisedRing : kSunkenRing;
    RingPass(canvas, r, pens.outer1, pens.inner1, shape.fill());
    // The dark pass repeats the drawing over the lower-right triangle only.
    const std::array<Point, 3> triangle = {Point{r.left, r.bottom}, Point{r.right, r.bottom},
                                           Point{r.right, r.top}};
    // Intersecting with the current clip box keeps any clip set by the caller. The restore below
    // removes this triangle again.
    canvas.intersectClip(PolygonRegion(triangle, canvas.clipBox()));
    RingPass(canvas, r, pens.outer2, pens.inner2, shape.fill());
  } else {
    canvas.setBrush({false, shape.fill()});
    // Without a line border, the outline is drawn in the fill colour, so it does not show.
    canvas.setPen(SolidPen(border == BorderType::Line ? shape.border() : shape.fill()));
    canvas.ellipse(r);
  }
  canvas.restore(saved);
}

void DrawLine(DrawContext& context, PageObject& object) {
  const LineFields line{object};
  Canvas& canvas = context.canvas;
  const Rect r = VisualRect(object);
  const Canvas::State saved = canvas.save();
  canvas.setPen(SolidPen(line.colour()));
  // A rising line runs from bottom-left to top-right. Any other value runs from top-left to
  // bottom-right. Right and bottom minus one keep both ends inside the rectangle: r = (0,0,10,5)
  // rising gives (0,4) to (9,0).
  if (line.rising() == 1) {
    canvas.moveTo({r.left, r.bottom - 1});
    canvas.lineTo({r.right - 1, r.top});
  } else {
    canvas.moveTo({r.left, r.top});
    canvas.lineTo({r.right - 1, r.bottom - 1});
  }
  canvas.restore(saved);
}

void DrawPolygon(DrawContext& context, PageObject& object) {
  const ShapeFields shape{object};
  const std::vector<Point>& vertices = object.points;
  // An empty point list draws nothing and leaves the canvas state untouched.
  if (vertices.empty()) return;
  Canvas& canvas = context.canvas;
  const Rect r = VisualRect(object);
  std::vector<Point> placed;
  placed.reserve(vertices.size());
  // Vertices are offsets from the rectangle's top-left. The sum is taken in 64 bits and saturated,
  // so left 2147483000 plus x 1000 clamps to the int32 maximum instead of wrapping.
  for (const Point& v : vertices) placed.push_back({SaturateTo<int32_t>(int64_t(r.left) + v.x), SaturateTo<int32_t>(int64_t(r.top) + v.y)});
  const Canvas::State saved = canvas.save();
  const BorderType border = BorderOf(object);
  // Raised and sunken get white, None gets the fill colour, and Line or an out-of-range value gets
  // the border colour.
  const ColorRef pen = border == BorderType::Raised || border == BorderType::Sunken ? kWhite
                       : border == BorderType::None                                 ? shape.fill()
                                                                                    : shape.border();
  canvas.setPen(SolidPen(pen));
  canvas.setBrush({false, shape.fill()});
  canvas.polygon(placed);
  canvas.restore(saved);
}

}  // namespace ksx
