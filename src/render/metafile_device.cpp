/*
 * Carries out metafile records on a canvas through a device-context state (`dc_`), an object
 * table, a stack of saved states and a path being built. Each drawing call sends its logical
 * points through the world transform, the window/viewport mapping and the frame (toTarget) and
 * rounds them to pixels. It then draws them at once or, while a path is open, stores them as
 * figures for fillPath, strokePath, strokeAndFillPath or selectClipPath to use. The destructor
 * gives the canvas back the state saved at construction.
 */
#include "render/metafile_device.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/numbers.h"

namespace ksx {
namespace {

// SaveDC records past this depth are ignored, so the stack stays bounded.
constexpr size_t kMaxSavedStates = 256;
// A path holds at most this many points; figures past it are left out.
constexpr size_t kMaxPathPoints = 1 << 20;
// A select index with this bit set names a stock object by its remaining bits rather than a table
// slot.
constexpr uint32_t kStockBit = 0x80000000;

// The values modifyWorldTransform accepts for its mode; any other value changes nothing.
constexpr uint32_t kMwtIdentity = 1, kMwtLeftMultiply = 2, kMwtRightMultiply = 3, kMwtSet = 4;

const MetafileObject& StockObject(uint32_t id) {
  static const MetafileObject kNone;
  static const FontRecord kSystemFont{.height = 16, .weight = 700, .faceName = "System"};
  static const FontRecord kGuiFont{.height = -11, .faceName = "MS Sans Serif"};
  static const std::array<MetafileObject, 20> kStock = {
      MetafileBrush{false, 0xFFFFFF},  // WHITE_BRUSH
      MetafileBrush{false, 0xC0C0C0},  // LTGRAY_BRUSH
      MetafileBrush{false, 0x808080},  // GRAY_BRUSH
      MetafileBrush{false, 0x404040},  // DKGRAY_BRUSH
      MetafileBrush{false, 0x000000},  // BLACK_BRUSH
      MetafileBrush{true, 0},          // NULL_BRUSH
      MetafilePen{Pen::Style::Solid, 0xFFFFFF, 0, true},  // WHITE_PEN
      MetafilePen{Pen::Style::Solid, 0x000000, 0, true},  // BLACK_PEN
      MetafilePen{Pen::Style::Null, 0, 0, true},          // NULL_PEN
      std::monostate{},
      kGuiFont, kGuiFont, kGuiFont, kSystemFont, kSystemFont,  // OEM, ANSI fixed/var, SYSTEM, DEVICE
      std::monostate{},                                        // DEFAULT_PALETTE
      kSystemFont, kGuiFont,                                   // SYSTEM_FIXED, DEFAULT_GUI
      MetafileBrush{false, 0xFFFFFF},                          // DC_BRUSH
      MetafilePen{Pen::Style::Solid, 0, 0, true},              // DC_PEN
  };
  // Ids 0..19 index the table. Any other id gets the empty object, and selectObject ignores that
  // object.
  return id < kStock.size() ? kStock[id] : kNone;
}

// Millimetres per logical unit of the fixed mapping modes.
double MillimetresPerUnit(uint32_t mode) {
  // Text and the scaled modes return 0, and setMapMode then leaves the extents alone. Example: 0.1
  // mm per unit at 4 pixels per mm makes 0.4 pixels per unit.
  switch (mode) {
    case kMmLoMetric: return 0.1;
    case kMmHiMetric: return 0.01;
    case kMmLoEnglish: return 0.254;
    case kMmHiEnglish: return 0.0254;
    case kMmTwips: return 25.4 / 1440;
    default: return 0;
  }
}

// Mapping can swap corners when an axis flips, so the rectangle is rebuilt with left ≤ right and
// top ≤ bottom.
Rect Normalised(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

double Distance(DPoint a, DPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

MetafileDevice::MetafileDevice(Canvas& canvas, FontCache& fonts, const EmfHeaderInfo& header,
                               const Affine& frame)
    : canvas_(canvas),
      fonts_(fonts),
      initial_(canvas.save()),
      frame_(frame),
      pixelsPerMm_(PixelsPerMillimetre(header)),
      objects_(std::max<uint32_t>(header.handles, 1)) {}

MetafileDevice::~MetafileDevice() { canvas_.restore(initial_); }

// --- objects and saved states ---

void MetafileDevice::createObject(uint32_t index, MetafileObject object) {
  // Slot 0 is reserved and indices past the table are dropped. Creating into a used slot replaces
  // what was there.
  if (index == 0 || index >= objects_.size()) return;
  objects_[index] = std::move(object);
}

void MetafileDevice::selectObject(uint32_t index) {
  // The stock bit is checked first, then the table. An index past the table resolves to the empty
  // stock object, so it selects nothing, as does an empty or deleted slot.
  const MetafileObject& o = (index & kStockBit) ? StockObject(index & ~kStockBit)
                            : index < objects_.size() ? objects_[index]
                                                      : StockObject(UINT32_MAX);
  // The state keeps its own copies, so deleting a selected object changes nothing drawn.
  if (auto* pen = std::get_if<MetafilePen>(&o)) dc_.pen = *pen;
  if (auto* brush = std::get_if<MetafileBrush>(&o)) dc_.brush = *brush;
  if (auto* font = std::get_if<FontRecord>(&o)) dc_.font = *font;
}

void MetafileDevice::deleteObject(uint32_t index) {
  // Only the slot empties; the copy already selected into `dc_` stays in use.
  if (index != 0 && index < objects_.size()) objects_[index] = std::monostate{};
}

void MetafileDevice::saveDc() {
  if (saved_.size() >= kMaxSavedStates) return;
  saved_.push_back(dc_);
  // The saved copy records the canvas clip as it is now, which restoreDc puts back.
  saved_.back().clip = canvas_.clip();
}

void MetafileDevice::restoreDc(int32_t relative) {
  size_t index;
  // A negative value counts back from the newest save and a positive one counts from the oldest.
  // Example with three saves s0, s1, s2: −1 restores s2 and 1 restores s0. Zero, or a count past
  // the depth, does nothing.
  if (relative < 0) {
    // Widening before negating keeps INT32_MIN from overflowing.
    const uint64_t back = uint64_t(-int64_t(relative));
    if (back > saved_.size()) return;
    index = saved_.size() - size_t(back);
  } else if (relative > 0) {
    if (uint64_t(relative) > saved_.size()) return;
    index = size_t(relative) - 1;
  } else {
    return;
  }
  dc_ = std::move(saved_[index]);
  // The restored state and everything saved after it leave the stack.
  saved_.resize(index);
  // A state saved while the canvas had no clip region clears the clip again.
  if (dc_.clip) {
    canvas_.setClip(*dc_.clip);
  } else {
    canvas_.clearClip();
  }
}

// --- mapping ---

void MetafileDevice::setMapMode(uint32_t mode) {
  // Values outside 1..8 (text to anisotropic) are ignored.
  if (mode < kMmText || mode > kMmAnisotropic) return;
  dc_.mapMode = mode;
  if (mode == kMmText) {
    // In text mode one logical unit is one reference pixel.
    dc_.windowExtent = dc_.viewportExtent = {1, 1};
  } else if (const double mm = MillimetresPerUnit(mode); mm > 0) {
    // The fixed modes count y upwards.
    dc_.windowExtent = {1, 1};
    dc_.viewportExtent = {pixelsPerMm_.x * mm, -pixelsPerMm_.y * mm};
  }
  // The scaled modes keep the extents they inherit until the records set them.
}

void MetafileDevice::setWindowExtent(DPoint e) {
  // Only the isotropic and anisotropic modes take extents. A zero component is refused because
  // logicalToReference divides by the window extent.
  if (dc_.mapMode < kMmIsotropic || e.x == 0 || e.y == 0) return;
  dc_.windowExtent = e;
}

void MetafileDevice::setViewportExtent(DPoint e) {
  if (dc_.mapMode < kMmIsotropic || e.x == 0 || e.y == 0) return;
  dc_.viewportExtent = e;
}

void MetafileDevice::setWorldTransform(const Affine& a) {
  // A singular or non-finite transform is refused, so the world mapping stays invertible.
  if (a.finite() && a.determinant() != 0) dc_.world = a;
}

void MetafileDevice::modifyWorldTransform(const Affine& a, uint32_t mode) {
  // The identity mode resets the transform and ignores `a`.
  if (mode == kMwtIdentity) {
    dc_.world = Affine{};
    return;
  }
  if (!a.finite() || a.determinant() == 0) return;
  Affine next;
  switch (mode) {
    // Left multiply applies `a` before the existing world transform, and right multiply applies it
    // after.
    case kMwtLeftMultiply: next = a.then(dc_.world); break;
    case kMwtRightMultiply: next = dc_.world.then(a); break;
    case kMwtSet: next = a; break;
    default: return;
  }
  // The product is checked again, since two valid transforms can still combine to an unusable one.
  if (next.finite() && next.determinant() != 0) dc_.world = next;
}

Affine MetafileDevice::logicalToReference() const {
  double sx = dc_.viewportExtent.x / dc_.windowExtent.x;
  double sy = dc_.viewportExtent.y / dc_.windowExtent.y;
  // Isotropic keeps each axis's sign but uses the smaller magnitude for both. Example: window
  // (100, 100), viewport (400, −200) gives sx 4 and sy −2, which become 2 and −2.
  if (dc_.mapMode == kMmIsotropic) {
    const double m = std::min(std::fabs(sx), std::fabs(sy));
    sx = std::copysign(m, sx);
    sy = std::copysign(m, sy);
  }
  // The window origin lands on the viewport origin. Example: window origin x 10, viewport origin
  // 0, sx 2 gives an offset of −20.
  const Affine page{sx, 0, 0, sy, dc_.viewportOrigin.x - dc_.windowOrigin.x * sx,
                    dc_.viewportOrigin.y - dc_.windowOrigin.y * sy};
  return dc_.world.then(page);
}

Affine MetafileDevice::toTarget() const { return logicalToReference().then(frame_); }

// --- points ---

std::optional<std::vector<Point>> MetafileDevice::toPixels(std::span<const DPoint> device) const {
  std::vector<Point> out;
  out.reserve(device.size());
  for (DPoint p : device) {
    const std::optional<Point> q = ToPixel(p);
    // One point that cannot become a pixel drops the whole set, so no shape is drawn with a part
    // missing.
    if (!q) return std::nullopt;
    out.push_back(*q);
  }
  return out;
}

std::optional<std::vector<Point>> MetafileDevice::mapPoints(std::span<const DPoint> logical) const {
  const Affine t = toTarget();
  std::vector<DPoint> device;
  device.reserve(logical.size());
  for (DPoint p : logical) device.push_back(t.apply(p));
  return toPixels(device);
}

std::vector<DPoint> MetafileDevice::flattenBeziers(DPoint from, std::span<const DPoint> logical) const {
  // Affine maps keep Bézier curves Bézier curves, so the flattening happens on the
  // target, where the number of segments can follow the drawn size.
  const Affine t = toTarget();
  std::vector<DPoint> out{t.apply(from)};
  // Points are used three at a time and a trailing group of one or two is ignored. Each curve
  // starts from the last point already produced.
  for (size_t i = 0; i + 3 <= logical.size(); i += 3) {
    const DPoint p0 = out.back(), p1 = t.apply(logical[i]), p2 = t.apply(logical[i + 1]),
                 p3 = t.apply(logical[i + 2]);
    // The control polygon is never shorter than the curve, so its length gives enough segments.
    const double length = Distance(p0, p1) + Distance(p1, p2) + Distance(p2, p3);
    FlattenBezier(p0, p1, p2, p3, CurveSegments(length), out);
  }
  return out;
}

std::optional<Rect> MetafileDevice::deviceBox(DPoint a, DPoint b) const {
  // All four corners are mapped because a rotation can put any of them at the edge of the box.
  const DPoint corners[] = {a, {b.x, a.y}, b, {a.x, b.y}};
  const auto pts = mapPoints(corners);
  if (!pts) return std::nullopt;
  Rect box{(*pts)[0].x, (*pts)[0].y, (*pts)[0].x, (*pts)[0].y};
  for (const Point& p : *pts) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

int MetafileDevice::segmentsFor(DPoint a, DPoint b) const {
  // Example: a 100 × 50 logical box at scale 1 gives 240 and then 60 segments. The result always
  // lies between 8 and 256.
  const double perimeter =
      1.6 * toTarget().scale() * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y));
  if (!std::isfinite(perimeter)) return 256;
  return int(std::clamp(perimeter / 4, 8.0, 256.0));
}

// --- drawing on the canvas ---

Pen MetafileDevice::canvasPen() const {
  Pen p;
  p.style = dc_.pen.style;
  p.colour = dc_.pen.colour;
  // A cosmetic pen stays one pixel wide, and a geometric one scales with the mapping. Example:
  // width 0.5 at scale 3 rounds from 1.5 to 2.
  const double w = dc_.pen.cosmetic ? 1 : dc_.pen.width * toTarget().scale();
  p.width = std::max(1, SaturateTo<int32_t>(std::round(w)));  // the canvas limits wide pens
  return p;
}

Brush MetafileDevice::canvasBrush() const { return {dc_.brush.hollow, dc_.brush.colour}; }

void MetafileDevice::stroke(std::span<const Point> points) {
  // A single point draws nothing.
  if (dc_.pen.style == Pen::Style::Null || points.size() < 2) return;
  canvas_.setPen(canvasPen());
  canvas_.polyline(points);
}

void MetafileDevice::fillAndStroke(std::span<const std::vector<Point>> polygons, bool fill,
                                   bool outline) {
  // A hollow brush or a null pen turns its half off before any choice is made.
  fill = fill && !dc_.brush.hollow;
  outline = outline && dc_.pen.style != Pen::Style::Null;
  const Pen noPen{Pen::Style::Null, 0, 1};
  const Brush noBrush{true, 0};
  // A single polygon is drawn by one canvas call carrying both pen and brush.
  if (polygons.size() == 1) {
    if (polygons[0].size() < 2 || (!fill && !outline)) return;
    canvas_.setPen(outline ? canvasPen() : noPen);
    canvas_.setBrush(fill ? canvasBrush() : noBrush);
    canvas_.polygon(polygons[0]);
    return;
  }
  if (fill) {
    // One polygon through all of them, each joined to the first by an edge drawn there
    // and back: the two cancel, so the even-odd fill is the fill of the whole set.
    std::vector<Point> all;
    for (const std::vector<Point>& p : polygons) {
      if (p.empty()) continue;
      const bool first = all.empty();
      const Point home = first ? p.front() : all.front();
      all.insert(all.end(), p.begin(), p.end());
      all.push_back(p.front());
      // The point `home` closes the bridge back to the first polygon's start. Example with
      // polygons A and B: a0..an, a0, b0..bm, b0, a0.
      if (!first) all.push_back(home);
    }
    // Fewer than three points enclose no area.
    if (all.size() >= 3) {
      canvas_.setPen(noPen);
      canvas_.setBrush(canvasBrush());
      canvas_.polygon(all);
    }
  }
  // The outlines are drawn separately so that the bridge edges never show.
  if (outline) {
    canvas_.setPen(canvasPen());
    canvas_.setBrush(noBrush);
    for (const std::vector<Point>& p : polygons)
      if (p.size() >= 2) canvas_.polygon(p);
  }
}

// Inside a path the points only become a figure, and nothing reaches the canvas.
void MetafileDevice::shape(std::vector<Point> points, bool closed) {
  if (inPath_) {
    addFigure(std::move(points), closed, false);
  } else if (closed) {
    const std::vector<Point> one[] = {std::move(points)};
    fillAndStroke(one, true, true);
  } else {
    stroke(points);
  }
}

void MetafileDevice::addFigure(std::vector<Point> points, bool closed, bool continues) {
  // A figure that would push the path past the point limit is dropped whole.
  if (points.empty() || pathPoints_ + points.size() > kMaxPathPoints) return;
  pathPoints_ += points.size();
  // A closed last figure is never extended, so lines after closeFigure start a new one.
  if (continues && !path_.empty() && !path_.back().closed) {
    std::vector<Point>& last = path_.back().points;
    last.insert(last.end(), points.begin() + 1, points.end());  // the first is where it ends
  } else {
    path_.push_back({std::move(points), closed});
  }
}

// --- lines ---

void MetafileDevice::moveTo(DPoint p) {
  dc_.position = p;
  figureOpen_ = false;  // a line after this starts a new figure
}

void MetafileDevice::lineTo(DPoint p) {
  const DPoint line[] = {dc_.position, p};
  // The position moves before mapping, so it advances even when the line cannot be drawn.
  dc_.position = p;
  drawFromPosition(line);
}

// Lines that go on from the current position: strokes, or the open figure of a path.
void MetafileDevice::drawFromPosition(std::span<const DPoint> points) {
  const auto pts = mapPoints(points);
  if (!pts) return;
  if (inPath_) {
    addFigure(*pts, false, figureOpen_);
    figureOpen_ = true;
  } else {
    stroke(*pts);
  }
}

void MetafileDevice::polyline(std::span<const DPoint> points) {
  const auto pts = mapPoints(points);
  if (!pts) return;
  shape(*pts, false);
  figureOpen_ = false;  // the current position has not moved
}

void MetafileDevice::polylineTo(std::span<const DPoint> points) {
  if (points.empty()) return;
  // The drawn line starts at the old position, and the position becomes the last given point.
  std::vector<DPoint> all{dc_.position};
  all.insert(all.end(), points.begin(), points.end());
  dc_.position = points.back();
  drawFromPosition(all);
}

void MetafileDevice::polyBezier(std::span<const DPoint> points) {
  // At least a start point and one full group of three are needed.
  if (points.size() < 4) return;
  const auto pts = toPixels(flattenBeziers(points[0], points.subspan(1)));
  if (!pts) return;
  shape(*pts, false);
  figureOpen_ = false;
}

void MetafileDevice::polyBezierTo(std::span<const DPoint> points) {
  if (points.size() < 3) return;
  const auto pts = toPixels(flattenBeziers(dc_.position, points));
  // The position becomes the end of the last complete curve. Example: 7 points give index 5, and
  // the seventh point is ignored. The position moves even when drawing fails.
  dc_.position = points[points.size() / 3 * 3 - 1];
  if (!pts) return;
  if (inPath_) {
    addFigure(*pts, false, figureOpen_);
    figureOpen_ = true;
  } else {
    stroke(*pts);
  }
}

void MetafileDevice::polyPolyline(std::span<const std::vector<DPoint>> lines) {
  // Each line is drawn on its own and does not touch the current position.
  for (const std::vector<DPoint>& line : lines) polyline(line);
}

// --- shapes ---

void MetafileDevice::polygon(std::span<const DPoint> points) {
  if (const auto pts = mapPoints(points)) shape(*pts, true);
  figureOpen_ = false;
}

void MetafileDevice::polyPolygon(std::span<const std::vector<DPoint>> polygons) {
  std::vector<std::vector<Point>> mapped;
  for (const std::vector<DPoint>& p : polygons) {
    auto pts = mapPoints(p);
    // One unmappable polygon cancels the whole call.
    if (!pts) return;
    mapped.push_back(std::move(*pts));
  }
  figureOpen_ = false;
  if (inPath_) {
    // Inside a path each polygon becomes its own closed figure.
    for (std::vector<Point>& p : mapped) addFigure(std::move(p), true, false);
  } else {
    fillAndStroke(mapped, true, true);
  }
}

void MetafileDevice::rectangle(DPoint a, DPoint b) {
  figureOpen_ = false;
  const DPoint corners[] = {a, {b.x, a.y}, b, {a.x, b.y}};
  const auto pts = mapPoints(corners);
  if (!pts) return;
  // A rotated or sheared target, or an open path, needs the four mapped corners as a polygon.
  // Otherwise the canvas draws a plain rectangle from opposite corners 0 and 2.
  if (inPath_ || !toTarget().axisAligned()) {
    shape(*pts, true);
    return;
  }
  canvas_.setPen(dc_.pen.style == Pen::Style::Null ? Pen{Pen::Style::Null, 0, 1} : canvasPen());
  canvas_.setBrush(canvasBrush());
  canvas_.rectangle(Normalised((*pts)[0], (*pts)[2]));
}

void MetafileDevice::roundRect(DPoint a, DPoint b, DPoint corner) {
  figureOpen_ = false;
  // Each corner gets a quarter of the ellipse's segments and never fewer than 2.
  const int perCorner = std::max(2, segmentsFor(a, b) / 4);
  if (const auto pts = mapPoints(RoundRectPoints(a.x, a.y, b.x, b.y, corner.x, corner.y, perCorner)))
    shape(*pts, true);
}

void MetafileDevice::ellipse(DPoint a, DPoint b) {
  figureOpen_ = false;
  // Outside a path with an axis-aligned target, the canvas draws the ellipse from its two mapped
  // corners. Otherwise it is flattened to a polygon.
  if (!inPath_ && toTarget().axisAligned()) {
    const DPoint corners[] = {a, b};
    const auto pts = mapPoints(corners);
    if (!pts) return;
    canvas_.setPen(dc_.pen.style == Pen::Style::Null ? Pen{Pen::Style::Null, 0, 1} : canvasPen());
    canvas_.setBrush(canvasBrush());
    canvas_.ellipse(Normalised((*pts)[0], (*pts)[1]));
    return;
  }
  if (const auto pts = mapPoints(EllipsePoints(a.x, a.y, b.x, b.y, segmentsFor(a, b))))
    shape(*pts, true);
}

void MetafileDevice::arc(ArcKind kind, DPoint a, DPoint b, DPoint start, DPoint end) {
  figureOpen_ = false;
  // Arcs turn counter-clockwise on the device; a mapping that flips one axis turns
  // the logical sense around.
  const bool flipped = logicalToReference().determinant() < 0;
  // The direction passed is clockwise when exactly one of `clockwiseArcs` and `flipped` is true.
  std::vector<DPoint> points = ArcPoints(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                         std::max(a.y, b.y), start, end,
                                         dc_.clockwiseArcs != flipped, segmentsFor(a, b));
  if (points.empty()) return;
  // A pie closes through the centre and a chord closes straight across, while an arc stays open.
  if (kind == ArcKind::Pie) points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
  if (const auto pts = mapPoints(points)) shape(*pts, kind != ArcKind::Arc);
}

// --- paths ---

void MetafileDevice::beginPath() {
  // Beginning a path discards any path that was not finished.
  abortPath();
  inPath_ = true;
}

void MetafileDevice::abortPath() {
  path_.clear();
  pathPoints_ = 0;
  inPath_ = false;
  figureOpen_ = false;
}

void MetafileDevice::closeFigure() {
  // Later lines then start a new figure instead of extending this one.
  if (inPath_ && !path_.empty()) path_.back().closed = true;
  figureOpen_ = false;
}

void MetafileDevice::finishPath(bool fill, bool outline) {
  // The path is taken and reset before drawing, so it is gone however it ends.
  const std::vector<Figure> figures = std::move(path_);
  abortPath();
  // All figures, open ones too, are filled together as closed polygons.
  if (fill && !dc_.brush.hollow) {
    std::vector<std::vector<Point>> polygons;
    for (const Figure& f : figures) polygons.push_back(f.points);
    fillAndStroke(polygons, true, false);
  }
  if (outline && dc_.pen.style != Pen::Style::Null) {
    for (const Figure& f : figures) {
      // Closed figures are outlined as polygons and open ones as polylines.
      if (f.closed) {
        const std::vector<Point> one[] = {f.points};
        fillAndStroke(one, false, true);
      } else {
        stroke(f.points);
      }
    }
  }
}

Region MetafileDevice::pathRegion() const {
  // The figures are bridged into one polygon, the same way fillAndStroke fills a set.
  std::vector<Point> all;
  for (const Figure& f : path_) {
    if (f.points.empty()) continue;
    const bool first = all.empty();
    const Point home = first ? f.points.front() : all.front();
    all.insert(all.end(), f.points.begin(), f.points.end());
    all.push_back(f.points.front());
    if (!first) all.push_back(home);
  }
  // Only the part that can be drawn becomes bands of the region.
  const std::vector<Point> visible = ClipPolygon(all, canvas_.clipBox().inflate(2));
  return visible.size() >= 3 ? PolygonRegion(visible) : Region{};
}

void MetafileDevice::selectClipPath(uint32_t mode) {
  const Region shape = pathRegion();
  // The path is used up even when the mode is unknown.
  abortPath();
  // With no clip region, the clip box stands in as the current clip.
  const Region current = canvas_.clip() ? *canvas_.clip() : Region(canvas_.clipBox());
  switch (mode) {
    case kRgnAnd: setClip(current.intersect(shape)); break;
    case kRgnOr: setClip(current.unite(shape)); break;
    case kRgnXor: setClip(current.exclusiveOr(shape)); break;
    case kRgnDiff: setClip(current.subtract(shape)); break;
    case kRgnCopy: setClip(shape); break;
    default: break;
  }
}

// --- clipping ---

void MetafileDevice::setClip(const Region& r) {
  // The picture never draws outside the clip it was given.
  canvas_.setClip(initial_.clip ? r.intersect(*initial_.clip) : r);
}

void MetafileDevice::intersectClipRect(DPoint a, DPoint b) {
  // The canvas can only narrow its clip here, so no check against the initial clip is needed.
  if (const std::optional<Rect> box = deviceBox(a, b)) canvas_.intersectClip(*box);
}

void MetafileDevice::excludeClipRect(DPoint a, DPoint b) {
  const std::optional<Rect> box = deviceBox(a, b);
  if (!box) return;
  // The rectangle is cut out of the current clip, or out of the clip box when there is none.
  const Region current = canvas_.clip() ? *canvas_.clip() : Region(canvas_.clipBox());
  setClip(current.subtract(Region(*box)));
}

// --- pictures ---

void MetafileDevice::drawPicture(const PixelBuffer& picture, DPoint at, DPoint size) {
  const DPoint far{at.x + size.x, at.y + size.y};
  // Only an axis-aligned target can keep the picture's corners as mapped.
  if (toTarget().axisAligned()) {
    const DPoint corners[] = {at, far};
    // Corners in drawing order: a target whose sides are swapped mirrors the picture.
    if (const auto pts = mapPoints(corners))
      canvas_.stretchPixels(picture, {(*pts)[0].x, (*pts)[0].y, (*pts)[1].x, (*pts)[1].y});
  } else if (const std::optional<Rect> box = deviceBox(at, far)) {
    canvas_.stretchPixels(picture, *box);  // turned pictures stand upright in their bounds
  }
}

void MetafileDevice::fillArea(DPoint at, DPoint size, ColorRef colour) {
  // The filled box covers all four mapped corners, so on a turned target it is their bounding box.
  if (const std::optional<Rect> box = deviceBox(at, {at.x + size.x, at.y + size.y}))
    canvas_.fillRect(*box, colour);
}

}  // namespace ksx
