// Morph shapes: start and end styles and edges, blended at a ratio into plain geometry.
#include "media/swf/swf_shape.h"

#include <algorithm>
#include <cmath>

namespace ksx::swf {
namespace {

constexpr uint8_t kLinear = 0x10, kRadial = 0x12, kFocal = 0x13;

// Reads one morph fill as a start and an end fill style.
void ReadMorphFill(BitReader& in, FillStyle& start, FillStyle& end) {
  const uint8_t type = in.u8();
  // Type 0 is a solid fill with one colour for each end.
  if (type == 0) {
    start.colour = in.rgba();
    end.colour = in.rgba();
  } else if (type == kLinear || type == kRadial || type == kFocal) {
    start.kind = end.kind = type == kLinear ? FillKind::Linear : type == kRadial ? FillKind::Radial : FillKind::Focal;
    start.matrix = in.matrix();
    end.matrix = in.matrix();
    // Only the low four bits give the stop count; each stop stores the start ratio and colour,
    // then the end ones.
    const int count = in.u8() & 0x0F;
    for (int i = 0; i < count && in.ok(); ++i) {
      GradientStop s, e;
      s.ratio = in.u8();
      s.colour = in.rgba();
      e.ratio = in.u8();
      e.colour = in.rgba();
      start.gradient.stops.push_back(s);
      end.gradient.stops.push_back(e);
    }
    if (type == kFocal) {
      start.gradient.focal = std::clamp(in.fixed8(), -1.0, 1.0);
      end.gradient.focal = std::clamp(in.fixed8(), -1.0, 1.0);
    }
  } else if (type >= 0x40 && type <= 0x43) {
    start.kind = end.kind = FillKind::Bitmap;
    start.bitmapId = end.bitmapId = in.u16();
    start.matrix = in.matrix();
    end.matrix = in.matrix();
    // Bitmap types 0x40 to 0x43: a clear bit 0 means repeating and a clear bit 1 means smoothed,
    // so 0x41 is clipped and smoothed, and 0x42 repeats without smoothing.
    start.repeat = end.repeat = !(type & 1);
    start.smooth = end.smooth = !(type & 2);
  } else {
    // An unknown type fails the reader, which ends the style loops and makes ReadMorph return
    // none.
    in.fail();
  }
}

void ReadMorphLine(BitReader& in, int morphVersion, LineStyle& start, LineStyle& end) {
  start.width = in.u16();
  end.width = in.u16();
  if (morphVersion == 1) {
    start.colour = in.rgba();
    end.colour = in.rgba();
    return;
  }
  // Cap and join values above 2 are held to 2; the start and end lines share them, and the miter
  // limit too.
  start.cap = end.cap = LineCap(std::min<uint32_t>(in.ub(2), 2));
  start.join = end.join = LineJoin(std::min<uint32_t>(in.ub(2), 2));
  const bool hasFill = in.ub(1);
  // These fields are read only to step past them.
  in.ub(3);
  in.ub(5);
  in.ub(1);
  in.ub(2);
  if (start.join == LineJoin::Miter) start.miterLimit = end.miterLimit = in.fixed8();
  if (hasFill) {
    FillStyle s, e;
    ReadMorphFill(in, s, e);
    start.fill = s;
    end.fill = e;
  } else {
    start.colour = in.rgba();
    end.colour = in.rgba();
  }
}

double Mix(double a, double b, double t) { return a + (b - a) * t; }
// Rounds to the nearest byte: from 0 to 255 at t = 0.5 gives 127.5 + 0.5, which truncates to 128.
uint8_t MixByte(uint8_t a, uint8_t b, double t) { return uint8_t(std::clamp(Mix(a, b, t) + 0.5, 0.0, 255.0)); }
Rgba MixColour(Rgba a, Rgba b, double t) {
  return {MixByte(a.r, b.r, t), MixByte(a.g, b.g, t), MixByte(a.b, b.b, t), MixByte(a.a, b.a, t)};
}
PointF MixPoint(PointF a, PointF b, double t) { return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)}; }
Matrix MixMatrix(const Matrix& a, const Matrix& b, double t) {
  return {Mix(a.a, b.a, t), Mix(a.b, b.b, t), Mix(a.c, b.c, t), Mix(a.d, b.d, t), Mix(a.tx, b.tx, t), Mix(a.ty, b.ty, t)};
}

FillStyle MixFill(const FillStyle& a, const FillStyle& b, double t) {
  FillStyle f = a;
  f.colour = MixColour(a.colour, b.colour, t);
  f.matrix = MixMatrix(a.matrix, b.matrix, t);
  f.gradient.focal = Mix(a.gradient.focal, b.gradient.focal, t);
  // Stops blend pairwise only up to the shorter list; extra start stops keep their start values.
  for (size_t i = 0; i < f.gradient.stops.size() && i < b.gradient.stops.size(); ++i) {
    f.gradient.stops[i].ratio = MixByte(a.gradient.stops[i].ratio, b.gradient.stops[i].ratio, t);
    f.gradient.stops[i].colour = MixColour(a.gradient.stops[i].colour, b.gradient.stops[i].colour, t);
  }
  return f;
}

// A straight edge as a curve with its control point halfway, so it can blend with a curve.
PointF ControlOf(const ShapeRecord& r, PointF from) {
  return r.kind == ShapeRecord::Curve ? r.control : MixPoint(from, r.to, 0.5);
}

}  // namespace

std::optional<MorphDefinition> ReadMorph(std::span<const uint8_t> body, int morphVersion) {
  BitReader in(body);
  MorphDefinition m;
  m.startBounds = in.rect();
  m.endBounds = in.rect();
  // Version 2 carries two more rectangles and a byte, read and dropped.
  if (morphVersion >= 2) {
    in.rect();
    in.rect();
    in.u8();
  }
  // The end records' offset counts from just after this field, hence offsetBase.
  const uint32_t endOffset = in.u32();
  const size_t offsetBase = in.position();
  size_t fills = in.u8();
  // A count byte of 0xFF means the real count follows as 16 bits.
  if (fills == 0xFF) fills = in.u16();
  for (; fills > 0 && in.ok(); --fills) {
    FillStyle s, e;
    ReadMorphFill(in, s, e);
    m.startStyles.fills.push_back(s);
    m.endStyles.fills.push_back(e);
  }
  size_t lines = in.u8();
  if (lines == 0xFF) lines = in.u16();
  for (; lines > 0 && in.ok(); --lines) {
    LineStyle s, e;
    ReadMorphLine(in, morphVersion, s, e);
    m.startStyles.lines.push_back(s);
    m.endStyles.lines.push_back(e);
  }
  // A failure anywhere in the styles gives none before any edges are read.
  if (!in.ok()) return std::nullopt;
  m.startRecords = ReadPlainRecords(in);
  // An end offset past the body gives none; the sum is taken in 64 bits so it cannot wrap.
  if (uint64_t(offsetBase) + endOffset > body.size()) return std::nullopt;
  BitReader endIn(body.subspan(offsetBase + endOffset));
  m.endRecords = ReadPlainRecords(endIn);
  return m;
}

ShapeGeometry MorphGeometry(const MorphDefinition& morph, double ratio) {
  const double t = std::clamp(ratio, 0.0, 1.0);
  ShapeStyles styles;
  // ReadMorph pushes start and end styles together, so for its results both lists have the same
  // length and i is valid in each.
  for (size_t i = 0; i < morph.startStyles.fills.size(); ++i)
    styles.fills.push_back(MixFill(morph.startStyles.fills[i], morph.endStyles.fills[i], t));
  for (size_t i = 0; i < morph.startStyles.lines.size(); ++i) {
    const LineStyle& a = morph.startStyles.lines[i];
    const LineStyle& b = morph.endStyles.lines[i];
    LineStyle l = a;
    // Widths blend as doubles and round to the nearest twip.
    l.width = uint16_t(std::lround(Mix(a.width, b.width, t)));
    l.colour = MixColour(a.colour, b.colour, t);
    // A fill blends only when both lines have one; otherwise the start line's fill, if any, stays
    // as copied.
    if (a.fill && b.fill) l.fill = MixFill(*a.fill, *b.fill, t);
    styles.lines.push_back(l);
  }
  // Edges pair up in order; the end shape's moves only place its pen.
  std::vector<ShapeRecord> mixed;
  mixed.reserve(morph.startRecords.size());
  PointF startPen, endPen;
  size_t j = 0;
  const auto& ends = morph.endRecords;
  auto nextEndEdge = [&]() -> const ShapeRecord* {
    while (j < ends.size() && ends[j].kind == ShapeRecord::StyleChange) {
      if (ends[j].move) endPen = ends[j].to;
      ++j;
    }
    return j < ends.size() ? &ends[j++] : nullptr;
  };
  for (const ShapeRecord& r : morph.startRecords) {
    ShapeRecord out = r;
    if (r.kind == ShapeRecord::StyleChange) {
      out.styleSet = -1;
      if (r.move) {
        // A start move takes at most one end style-change record, and its move point becomes the
        // end pen. If that record has no move, the end pen stays where it was.
        if (j < ends.size() && ends[j].kind == ShapeRecord::StyleChange) {
          if (ends[j].move) endPen = ends[j].to;
          ++j;
        }
        out.to = MixPoint(r.to, endPen, t);
        startPen = r.to;
      }
      mixed.push_back(out);
      continue;
    }
    // The end pen before this edge is kept, so a straight end edge's midpoint control comes from
    // its own start.
    const PointF endFrom = endPen;
    // nextEndEdge skips end style changes, moving the end pen at each move, and returns the next
    // end edge.
    const ShapeRecord* e = nextEndEdge();
    // Once the end shape runs out of edges, the remaining start records are dropped.
    if (!e) break;
    // The result is a curve when either side is one. A straight start edge from (0,0) to (100,0),
    // blended with an end curve whose control is (50,40), gets control (50,20) at t = 0.5.
    if (r.kind == ShapeRecord::Curve || e->kind == ShapeRecord::Curve) {
      out.kind = ShapeRecord::Curve;
      out.control = MixPoint(ControlOf(r, startPen), ControlOf(*e, endFrom), t);
    }
    out.to = MixPoint(r.to, e->to, t);
    startPen = r.to;
    endPen = e->to;
    mixed.push_back(out);
  }
  ShapeGeometry g = BuildGeometry({styles}, mixed);
  // The bounds come from blending the declared start and end rectangles; they replace whatever
  // bounds BuildGeometry set.
  const auto mixCoord = [t](int32_t a, int32_t b) { return int32_t(std::lround(Mix(a, b, t))); };
  g.bounds = {mixCoord(morph.startBounds.xMin, morph.endBounds.xMin), mixCoord(morph.startBounds.xMax, morph.endBounds.xMax),
              mixCoord(morph.startBounds.yMin, morph.endBounds.yMin), mixCoord(morph.startBounds.yMax, morph.endBounds.yMax)};
  return g;
}

}  // namespace ksx::swf
