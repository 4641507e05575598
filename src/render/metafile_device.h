#pragma once
// The drawing state a metafile's records act on, as a Windows device context keeps it:
// the object table, the selected pen, brush and font, colours and modes, the mapping
// from logical coordinates to the target, the saved states and the path being built.
// Every drawing call takes logical coordinates and ends on the canvas in whole pixels.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "base/pixels.h"
#include "document/font_record.h"
#include "render/canvas.h"
#include "render/metafile_frame.h"
#include "render/metafile_geometry.h"

namespace ksx {

class FontCache;

struct MetafilePen {
  Pen::Style style = Pen::Style::Solid;
  ColorRef colour = 0;
  double width = 0;       // logical units
  bool cosmetic = true;   // one pixel wide whatever the mapping
};

// A rectangle in logical units, from corner a to corner b.
struct LogicalBox {
  DPoint a, b;
};

struct MetafileBrush {
  bool hollow = false;
  ColorRef colour = 0xFFFFFF;
};

using MetafileObject = std::variant<std::monostate, MetafilePen, MetafileBrush, FontRecord>;

// Values of the mode records, as the records carry them.
enum MapMode : uint32_t {
  kMmText = 1, kMmLoMetric, kMmHiMetric, kMmLoEnglish, kMmHiEnglish, kMmTwips, kMmIsotropic,
  kMmAnisotropic
};
enum ClipCombine : uint32_t { kRgnAnd = 1, kRgnOr, kRgnXor, kRgnDiff, kRgnCopy };
enum BackgroundMode : uint32_t { kTransparent = 1, kOpaque = 2 };

// What SaveDC keeps.
struct MetafileDc {
  MetafilePen pen;
  MetafileBrush brush;
  FontRecord font;
  ColorRef textColour = 0;
  ColorRef backgroundColour = 0xFFFFFF;
  uint32_t backgroundMode = kOpaque;
  uint32_t textAlign = 0;
  uint32_t mapMode = kMmText;
  bool clockwiseArcs = false;
  DPoint windowOrigin, viewportOrigin;
  DPoint windowExtent{1, 1}, viewportExtent{1, 1};
  Affine world;
  DPoint position;
  std::optional<Region> clip;  // the canvas clip when the state was saved
};

class MetafileDevice {
 public:
  // `frame` maps the reference device onto the target.
  MetafileDevice(Canvas& canvas, FontCache& fonts, const EmfHeaderInfo& header, const Affine& frame);
  // Gives the canvas back its clip, pen and brush.
  ~MetafileDevice();
  MetafileDevice(const MetafileDevice&) = delete;
  MetafileDevice& operator=(const MetafileDevice&) = delete;

  MetafileDc& dc() { return dc_; }

  // Object table. Indices outside it (slot 0 included) are ignored.
  void createObject(uint32_t index, MetafileObject object);
  void selectObject(uint32_t index);  // stock objects have the top bit set
  void deleteObject(uint32_t index);

  void saveDc();
  void restoreDc(int32_t relative);

  void setMapMode(uint32_t mode);
  void setWindowExtent(DPoint e);
  void setViewportExtent(DPoint e);
  void setWorldTransform(const Affine& a);
  void modifyWorldTransform(const Affine& a, uint32_t mode);
  // Logical coordinates → reference-device pixels → target pixels, as things stand.
  Affine logicalToReference() const;
  Affine toTarget() const;

  // Lines and shapes; inside a path they add figures instead of drawing.
  void moveTo(DPoint p);
  void lineTo(DPoint p);
  void polyline(std::span<const DPoint> points);
  void polylineTo(std::span<const DPoint> points);
  void polyBezier(std::span<const DPoint> points);
  void polyBezierTo(std::span<const DPoint> points);
  void polyPolyline(std::span<const std::vector<DPoint>> lines);
  void polygon(std::span<const DPoint> points);
  void polyPolygon(std::span<const std::vector<DPoint>> polygons);
  void rectangle(DPoint a, DPoint b);
  void roundRect(DPoint a, DPoint b, DPoint corner);
  void ellipse(DPoint a, DPoint b);
  enum class ArcKind { Arc, Chord, Pie };
  void arc(ArcKind kind, DPoint a, DPoint b, DPoint start, DPoint end);

  void beginPath();
  void endPath() { inPath_ = false; }
  void abortPath();
  void closeFigure();
  void fillPath() { finishPath(true, false); }
  void strokePath() { finishPath(false, true); }
  void strokeAndFillPath() { finishPath(true, true); }
  void selectClipPath(uint32_t mode);

  void intersectClipRect(DPoint a, DPoint b);
  void excludeClipRect(DPoint a, DPoint b);

  // `picture` stretched over the logical rectangle at `at` of `size`.
  void drawPicture(const PixelBuffer& picture, DPoint at, DPoint size);
  // A rectangle filled with one colour, pen left out.
  void fillArea(DPoint at, DPoint size, ColorRef colour);
  // Text at a logical reference point with the selected font, colours and alignment;
  // `opaque` is filled with the background colour first, `clip` limits the letters.
  void textOut(DPoint reference, std::string_view text, const std::optional<LogicalBox>& opaque,
               const std::optional<LogicalBox>& clip);

 private:
  struct Figure {
    std::vector<Point> points;
    bool closed = false;
  };

  DPoint toDevice(DPoint p) const { return toTarget().apply(p); }
  // Device points on the pixel grid; none when one of them is not finite.
  std::optional<std::vector<Point>> toPixels(std::span<const DPoint> devicePoints) const;
  std::optional<std::vector<Point>> mapPoints(std::span<const DPoint> logical) const;
  std::vector<DPoint> flattenBeziers(DPoint from, std::span<const DPoint> logical) const;
  std::optional<Rect> deviceBox(DPoint a, DPoint b) const;  // bounding box of the mapped corners
  int segmentsFor(DPoint a, DPoint b) const;                // curve segments for a logical box

  Pen canvasPen() const;
  Brush canvasBrush() const;
  void stroke(std::span<const Point> points);
  void drawFromPosition(std::span<const DPoint> points);
  void fillAndStroke(std::span<const std::vector<Point>> polygons, bool fill, bool outline);
  void shape(std::vector<Point> points, bool closed);  // one figure, drawn or added to the path
  void addFigure(std::vector<Point> points, bool closed, bool continues);
  void finishPath(bool fill, bool outline);
  Region pathRegion() const;
  void setClip(const Region& r);

  Canvas& canvas_;
  FontCache& fonts_;
  Canvas::State initial_;
  Affine frame_;
  DPoint pixelsPerMm_;
  MetafileDc dc_;
  std::vector<MetafileDc> saved_;
  std::vector<MetafileObject> objects_;
  bool inPath_ = false;
  bool figureOpen_ = false;  // lines continue the path's last figure
  std::vector<Figure> path_;
  size_t pathPoints_ = 0;
};

}  // namespace ksx
