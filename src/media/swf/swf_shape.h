#pragma once
// Shapes: fill and line styles, the edge records, and the geometry drawn from them
// (for each style the closed outlines it fills or the paths it strokes), for plain
// shapes, font glyphs and morph shapes at any ratio.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/swf/swf_bits.h"
#include "media/swf/swf_types.h"

namespace ksx::swf {

// More edges than any drawn shape needs; a shape with more is skipped whole.
inline constexpr size_t kMaxShapeEdges = 200'000;

struct GradientStop {
  uint8_t ratio = 0;
  Rgba colour;
};

enum class Spread : uint8_t { Pad, Reflect, Repeat };

struct Gradient {
  std::vector<GradientStop> stops;
  Spread spread = Spread::Pad;
  bool linearRgb = false;  // interpolation in linear light
  double focal = 0;        // -1 … 1 along the x axis of a focal radial gradient
};

enum class FillKind : uint8_t { Solid, Linear, Radial, Focal, Bitmap };

struct FillStyle {
  FillKind kind = FillKind::Solid;
  Rgba colour;
  Matrix matrix;  // gradient square (±16384) or bitmap pixels to shape twips
  Gradient gradient;
  uint16_t bitmapId = 0;
  bool repeat = true;
  bool smooth = true;
};

enum class LineCap : uint8_t { Round, None, Square };
enum class LineJoin : uint8_t { Round, Bevel, Miter };

struct LineStyle {
  uint16_t width = 0;  // twips
  Rgba colour;
  std::optional<FillStyle> fill;  // a gradient or bitmap stroke
  LineCap cap = LineCap::Round;
  LineJoin join = LineJoin::Round;
  double miterLimit = 3;
};

struct PathOp {
  enum Kind : uint8_t { Move, Line, Quad } kind = Move;
  PointF control;
  PointF to;
};
using Path = std::vector<PathOp>;

// One group of styles: its fills are drawn first, then its lines.
struct ShapeLayer {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<Path> fillPaths;  // one per fill style: closed outlines
  std::vector<Path> linePaths;  // one per line style
};

struct ShapeGeometry {
  TwipsRect bounds;
  std::vector<ShapeLayer> layers;
  bool tooComplex = false;  // more than kMaxShapeEdges: nothing is drawn
};

// Edge records with absolute twips positions, as stored and before outlines are formed.
struct ShapeRecord {
  enum Kind : uint8_t { StyleChange, Straight, Curve } kind = StyleChange;
  // Style change: -1 leaves a style as it was; a new style set starts a new layer.
  bool move = false;
  int32_t fill0 = -1, fill1 = -1, line = -1;
  int32_t styleSet = -1;
  PointF control;  // curves only
  PointF to;       // the edge's end, or the move's target
};

struct ShapeStyles {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
};

struct ShapeDefinition {
  TwipsRect bounds;
  std::vector<ShapeStyles> styleSets;  // the first, then each set a record starts
  std::vector<ShapeRecord> records;
  size_t edges = 0;
};

// `shapeVersion` 1–4 decides the style forms (alpha from 3, line fills from 4).
FillStyle ReadFillStyle(BitReader& in, int shapeVersion);
// A DefineShape body after its id.
std::optional<ShapeDefinition> ReadShape(BitReader& in, int shapeVersion);
// Records of a shape whose styles are kept elsewhere (font glyphs, whose fill 1 is the
// glyph, and morph edges).
std::vector<ShapeRecord> ReadPlainRecords(BitReader& in);

ShapeGeometry BuildGeometry(const std::vector<ShapeStyles>& styleSets, std::span<const ShapeRecord> records);
inline ShapeGeometry BuildGeometry(const ShapeDefinition& shape) {
  ShapeGeometry g = BuildGeometry(shape.styleSets, shape.records);
  g.bounds = shape.bounds;
  // Reading stops past the edge limit, so the records alone may not show it.
  if (shape.edges > kMaxShapeEdges) g = ShapeGeometry{shape.bounds, {}, true};
  return g;
}

struct MorphDefinition {
  TwipsRect startBounds, endBounds;
  ShapeStyles startStyles, endStyles;
  std::vector<ShapeRecord> startRecords, endRecords;
};

// A DefineMorphShape (version 1) or DefineMorphShape2 (2) body after its id.
std::optional<MorphDefinition> ReadMorph(std::span<const uint8_t> body, int morphVersion);
// The morph at `ratio` 0 … 1.
ShapeGeometry MorphGeometry(const MorphDefinition& morph, double ratio);

// Whether the point (twips, shape space) lies inside a filled outline or on a line.
bool GeometryContains(const ShapeGeometry& geometry, PointF p);

}  // namespace ksx::swf
