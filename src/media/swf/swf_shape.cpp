/*
 * Reads shape styles and edge records from a bit stream, builds per-style geometry from them and
 * tests points against it. ReadShape reads the bounds and first style set, then ReadRecords turns
 * the stored relative deltas into absolute twips positions, appending every new style set it
 * meets. BuildGeometry walks those records with a running pen and the current fill0, fill1 and
 * line indices, feeding each edge to a LayerBuilder; a record that names a new style set closes
 * the current layer and opens another, and ChainOutlines joins each fill's edges into outlines.
 * GeometryContains then checks fills by ray crossings and lines by distance.
 */
#include "media/swf/swf_shape.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ksx::swf {
namespace {

// Fill type bytes; the bitmap types 0x40–0x43 are matched by range in ReadFillStyle.
constexpr uint8_t kSolid = 0x00, kLinear = 0x10, kRadial = 0x12, kFocal = 0x13;

Rgba ReadColour(BitReader& in, int shapeVersion) { return shapeVersion >= 3 ? in.rgba() : in.rgb(); }

// From version 4 the head byte's top two bits give the spread, clamped so a stored 3 reads as
// Repeat, and bits 4–5 equal to 1 select linear-light interpolation. The low four bits are the
// stop count, so a gradient has at most 15 stops. The focal point follows the stops and is clamped
// to -1 … 1.
Gradient ReadGradient(BitReader& in, int shapeVersion, bool focal) {
  Gradient g;
  const uint8_t head = in.u8();
  if (shapeVersion >= 4) {
    g.spread = Spread(std::min(head >> 6, 2));
    g.linearRgb = ((head >> 4) & 3) == 1;
  }
  const int count = head & 0x0F;
  for (int i = 0; i < count && in.ok(); ++i) {
    GradientStop s;
    s.ratio = in.u8();
    s.colour = ReadColour(in, shapeVersion);
    g.stops.push_back(s);
  }
  if (focal) g.focal = std::clamp(in.fixed8(), -1.0, 1.0);
  return g;
}

// A count byte of 0xFF is an escape: the real count follows as a 16-bit value, so counts of 255
// and more take three bytes.
size_t StyleCount(BitReader& in) {
  size_t n = in.u8();
  if (n == 0xFF) n = in.u16();
  return n;
}

// Before version 4 a line is just a width and a colour. From version 4, cap, join and the flags
// take 16 bits, then an optional miter limit (only for miter joins), then either a fill style or
// an RGBA colour. A solid fill is folded into `colour`, so `fill` holds only gradient or bitmap
// strokes.
LineStyle ReadLineStyle(BitReader& in, int shapeVersion) {
  LineStyle l;
  l.width = in.u16();
  if (shapeVersion < 4) {
    l.colour = ReadColour(in, shapeVersion);
    return l;
  }
  l.cap = LineCap(std::min<uint32_t>(in.ub(2), 2));
  l.join = LineJoin(std::min<uint32_t>(in.ub(2), 2));
  const bool hasFill = in.ub(1);
  // The skipped bits must still be read so the 2+2+1+3+5+1+2 flag bits stay aligned and the miter
  // limit and fill start at the right place.
  in.ub(3);  // scaling and hinting hints
  in.ub(5);
  in.ub(1);  // open paths stay open either way
  in.ub(2);  // the end cap follows the start cap here
  if (l.join == LineJoin::Miter) l.miterLimit = in.fixed8();
  if (hasFill) {
    FillStyle f = ReadFillStyle(in, shapeVersion);
    if (f.kind == FillKind::Solid) l.colour = f.colour;
    else l.fill = f;
  } else {
    l.colour = in.rgba();
  }
  return l;
}

// Fills are read before lines; each loop stops as soon as the reader fails, leaving a shorter
// list.
ShapeStyles ReadStyles(BitReader& in, int shapeVersion) {
  ShapeStyles s;
  for (size_t n = StyleCount(in); n > 0 && in.ok(); --n) s.fills.push_back(ReadFillStyle(in, shapeVersion));
  for (size_t n = StyleCount(in); n > 0 && in.ok(); --n) s.lines.push_back(ReadLineStyle(in, shapeVersion));
  return s;
}

// The records up to the end record; new style sets go to `styleSets` when given.
std::vector<ShapeRecord> ReadRecords(BitReader& in, int shapeVersion, std::vector<ShapeStyles>* styleSets,
                                     size_t& edges) {
  // The index widths are read once at the start and replaced after every new style set, since the
  // new set may have more styles.
  std::vector<ShapeRecord> records;
  int fillBits = int(in.ub(4));
  int lineBits = int(in.ub(4));
  PointF pen;
  while (in.ok()) {
    ShapeRecord r;
    // A leading 0 bit marks a style change; five zero flag bits after it are the end record.
    if (in.ub(1) == 0) {
      const uint32_t flags = in.ub(5);
      if (flags == 0) break;
      // A move is absolute: it sets the pen rather than adding to it.
      if (flags & 0x01) {
        const int n = int(in.ub(5));
        r.move = true;
        pen.x = in.sb(n);
        pen.y = in.sb(n);
        r.to = pen;
      }
      // Only the indices whose flag is set are written; the others stay -1, which BuildGeometry
      // reads as "unchanged".
      if (flags & 0x02) r.fill0 = int32_t(in.ub(fillBits));
      if (flags & 0x04) r.fill1 = int32_t(in.ub(fillBits));
      if (flags & 0x08) r.line = int32_t(in.ub(lineBits));
      // New style sets are read only from version 2 and only when `styleSets` is given;
      // ReadPlainRecords passes null and version 1.
      if ((flags & 0x10) && styleSets && shapeVersion >= 2) {
        styleSets->push_back(ReadStyles(in, shapeVersion));
        r.styleSet = int32_t(styleSets->size() - 1);
        fillBits = int(in.ub(4));
        lineBits = int(in.ub(4));
      }
    } else {
      ++edges;
      const bool straight = in.ub(1);
      // Edge deltas use the 4-bit field plus 2 bits, so widths run from 2 to 17.
      const int n = int(in.ub(4)) + 2;
      if (straight) {
        r.kind = ShapeRecord::Straight;
        double dx = 0, dy = 0;
        // A general line carries both deltas; otherwise the next bit picks a vertical line (dy
        // only) or a horizontal one (dx only).
        if (in.ub(1)) {
          dx = in.sb(n);
          dy = in.sb(n);
        } else if (in.ub(1)) {
          dy = in.sb(n);
        } else {
          dx = in.sb(n);
        }
        pen = {pen.x + dx, pen.y + dy};
      } else {
        r.kind = ShapeRecord::Curve;
        // The control point is relative to the pen and the anchor relative to the control point:
        // pen (100,0) with deltas 20,0,0,40 gives control (120,0) and end (120,40).
        const double cx = in.sb(n), cy = in.sb(n), ax = in.sb(n), ay = in.sb(n);
        r.control = {pen.x + cx, pen.y + cy};
        pen = {r.control.x + ax, r.control.y + ay};
      }
      r.to = pen;
    }
    // The edge that passes the limit is not kept and reading stops there, so the caller must look
    // at `edges` rather than the records to see that the shape was cut.
    if (edges > kMaxShapeEdges) break;
    records.push_back(r);
  }
  return records;
}

struct Edge {
  PointF from, control, to;
  bool curve;
};

// Points hash by their exact coordinates, so edges join only where an end equals a start exactly.
struct PointKey {
  size_t operator()(const PointF& p) const {
    return std::hash<double>()(p.x) * 31 + std::hash<double>()(p.y);
  }
};

// Joins one fill's edges end to start into closed outlines.
Path ChainOutlines(const std::vector<Edge>& edges) {
  Path path;
  if (edges.empty()) return path;
  std::unordered_map<PointF, std::vector<uint32_t>, PointKey> byStart;
  for (uint32_t i = uint32_t(edges.size()); i-- > 0;) byStart[edges[i].from].push_back(i);
  std::vector<bool> used(edges.size(), false);
  for (uint32_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    const PointF start = edges[first].from;
    path.push_back({PathOp::Move, {}, start});
    uint32_t i = first;
    for (;;) {
      used[i] = true;
      const Edge& e = edges[i];
      path.push_back({e.curve ? PathOp::Quad : PathOp::Line, e.control, e.to});
      if (e.to == start) break;
      auto it = byStart.find(e.to);
      if (it == byStart.end()) break;
      auto& candidates = it->second;
      while (!candidates.empty() && used[candidates.back()]) candidates.pop_back();
      if (candidates.empty()) break;
      i = candidates.back();
    }
  }
  return path;
}

// Collects, for the current style set, each fill's edges and each line's path. begin sizes the
// vectors to the set's style counts; finish chains the fills into a layer and clears `styles`, so
// a second finish adds nothing.
struct LayerBuilder {
  const ShapeStyles* styles = nullptr;
  std::vector<std::vector<Edge>> fillEdges;
  std::vector<Path> linePaths;
  std::vector<PointF> lineEnds;

  void begin(const ShapeStyles& s) {
    styles = &s;
    fillEdges.assign(s.fills.size(), {});
    linePaths.assign(s.lines.size(), {});
    // NaN ends never compare equal, so the first edge of every line starts with a Move.
    lineEnds.assign(s.lines.size(), PointF{NAN, NAN});
  }
  void finish(ShapeGeometry& g) {
    if (!styles) return;
    ShapeLayer layer{styles->fills, styles->lines, {}, std::move(linePaths)};
    for (auto& edges : fillEdges) layer.fillPaths.push_back(ChainOutlines(edges));
    g.layers.push_back(std::move(layer));
    styles = nullptr;
  }
  void addEdge(const Edge& e, int32_t fill0, int32_t fill1, int32_t line) {
    // Style indices are 1-based; 0 means no style and an index past the set is dropped.
    auto fillIndex = [&](int32_t f) { return f > 0 && size_t(f) <= fillEdges.size() ? size_t(f - 1) : SIZE_MAX; };
    // The fill on the left is walked backwards, so each fill's edges run one way round.
    if (const size_t f = fillIndex(fill0); f != SIZE_MAX && fill0 != fill1)
      fillEdges[f].push_back({e.to, e.control, e.from, e.curve});
    if (const size_t f = fillIndex(fill1); f != SIZE_MAX && fill0 != fill1) fillEdges[f].push_back(e);
    if (line > 0 && size_t(line) <= linePaths.size()) {
      Path& p = linePaths[size_t(line - 1)];
      PointF& end = lineEnds[size_t(line - 1)];
      // A Move is added only when the edge does not continue from where this line last ended, so
      // connected edges form one stroke.
      if (!(end == e.from)) p.push_back({PathOp::Move, {}, e.from});
      p.push_back({e.curve ? PathOp::Quad : PathOp::Line, e.control, e.to});
      end = e.to;
    }
  }
};

}  // namespace

// An unknown type byte fails the reader, which ends the style loops through ok(). For bitmaps a
// clear bit 0 means repeat and a clear bit 1 means smoothed: 0x41 is clipped and smoothed, 0x42
// repeated and unsmoothed.
FillStyle ReadFillStyle(BitReader& in, int shapeVersion) {
  FillStyle f;
  const uint8_t type = in.u8();
  if (type == kSolid) {
    f.colour = ReadColour(in, shapeVersion);
  } else if (type == kLinear || type == kRadial || type == kFocal) {
    f.kind = type == kLinear ? FillKind::Linear : type == kRadial ? FillKind::Radial : FillKind::Focal;
    f.matrix = in.matrix();
    f.gradient = ReadGradient(in, shapeVersion, type == kFocal);
  } else if (type >= 0x40 && type <= 0x43) {
    f.kind = FillKind::Bitmap;
    f.bitmapId = in.u16();
    f.matrix = in.matrix();
    f.repeat = !(type & 1);
    f.smooth = !(type & 2);
  } else {
    in.fail();
  }
  return f;
}

std::optional<ShapeDefinition> ReadShape(BitReader& in, int shapeVersion) {
  ShapeDefinition s;
  s.bounds = in.rect();
  // Version 4 shapes carry a second rectangle and a hint byte that are read only to skip them.
  if (shapeVersion >= 4) {
    in.rect();  // the edge bounds
    in.u8();    // stroke hints
  }
  s.styleSets.push_back(ReadStyles(in, shapeVersion));
  // Only a failure in the first style set rejects the shape; records that end early leave a
  // shorter record list.
  if (!in.ok()) return std::nullopt;
  s.records = ReadRecords(in, shapeVersion, &s.styleSets, s.edges);
  return s;
}

// Styles come from elsewhere, so version 1 is used and no style set is read; the edge count is
// dropped.
std::vector<ShapeRecord> ReadPlainRecords(BitReader& in) {
  size_t edges = 0;
  return ReadRecords(in, 1, nullptr, edges);
}

// Edges are counted first so an oversized record list yields an empty geometry marked tooComplex.
// With no style sets the static empty set is used, so every index is out of range and no paths are
// made. The builder holds a pointer into `styleSets`, which must stay alive until the final
// finish.
ShapeGeometry BuildGeometry(const std::vector<ShapeStyles>& styleSets, std::span<const ShapeRecord> records) {
  ShapeGeometry g;
  size_t edges = 0;
  for (const ShapeRecord& r : records) edges += r.kind != ShapeRecord::StyleChange;
  if (edges > kMaxShapeEdges) {
    g.tooComplex = true;
    return g;
  }
  static const ShapeStyles kNoStyles;
  LayerBuilder layer;
  layer.begin(styleSets.empty() ? kNoStyles : styleSets.front());
  int32_t fill0 = 0, fill1 = 0, line = 0;
  PointF pen;
  for (const ShapeRecord& r : records) {
    if (r.kind == ShapeRecord::StyleChange) {
      // A new style set finishes the current layer and resets all three indices to 0 before this
      // record's own indices apply.
      if (r.styleSet >= 0 && size_t(r.styleSet) < styleSets.size()) {
        layer.finish(g);
        layer.begin(styleSets[size_t(r.styleSet)]);
        fill0 = fill1 = line = 0;
      }
      if (r.fill0 >= 0) fill0 = r.fill0;
      if (r.fill1 >= 0) fill1 = r.fill1;
      if (r.line >= 0) line = r.line;
      if (r.move) pen = r.to;
      continue;
    }
    layer.addEdge({pen, r.control, r.to, r.kind == ShapeRecord::Curve}, fill0, fill1, line);
    pen = r.to;
  }
  layer.finish(g);
  return g;
}

}  // namespace ksx::swf

namespace ksx::swf {
namespace {

// Crossings of a ray from p towards +x with one segment (curves split into lines).
void CountCrossings(PointF a, PointF b, PointF p, int& crossings) {
  // The half-open test skips horizontal segments (so the division never divides by zero) and
  // counts a vertex shared by two segments once.
  if ((a.y > p.y) == (b.y > p.y)) return;
  const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
  if (x > p.x) ++crossings;
}

// The projection is clamped to the segment; a zero-length segment measures the distance to its one
// point.
double DistanceToSegment(PointF a, PointF b, PointF p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = dx * dx + dy * dy;
  double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Walks a path as line pieces, curves cut into eight.
template <class Visit>
void ForEachPiece(const Path& path, Visit visit) {
  // Moves only set the pen. Each quadratic is flattened into eight chords at t = 1/8 … 1, the last
  // of which lands on op.to.
  PointF pen;
  for (const PathOp& op : path) {
    if (op.kind == PathOp::Move) {
      pen = op.to;
    } else if (op.kind == PathOp::Line) {
      visit(pen, op.to);
      pen = op.to;
    } else {
      PointF prev = pen;
      for (int i = 1; i <= 8; ++i) {
        const double t = i / 8.0, u = 1 - t;
        const PointF q{u * u * pen.x + 2 * u * t * op.control.x + t * t * op.to.x,
                       u * u * pen.y + 2 * u * t * op.control.y + t * t * op.to.y};
        visit(prev, q);
        prev = q;
      }
      pen = op.to;
    }
  }
}

}  // namespace

// Each fill path is tested on its own by the even-odd rule: an odd count of crossings to the right
// means inside. Lines count as hit within half their width, with a floor of 20 twips, so a width
// of 60 hits within 30 twips and a hairline within 10. The first hit in any layer returns true.
bool GeometryContains(const ShapeGeometry& geometry, PointF p) {
  for (const ShapeLayer& layer : geometry.layers) {
    for (const Path& path : layer.fillPaths) {
      int crossings = 0;
      ForEachPiece(path, [&](PointF a, PointF b) { CountCrossings(a, b, p, crossings); });
      if (crossings & 1) return true;
    }
    for (size_t i = 0; i < layer.linePaths.size(); ++i) {
      const double half = std::max(20.0, double(layer.lines[i].width)) / 2;
      bool near = false;
      ForEachPiece(layer.linePaths[i], [&](PointF a, PointF b) { near = near || DistanceToSegment(a, b, p) <= half; });
      if (near) return true;
    }
  }
  return false;
}

}  // namespace ksx::swf
