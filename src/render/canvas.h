#pragma once
// Our drawing layer: the Windows drawing rules the pages were authored against, on a
// 32-bit surface. Coordinates are logical (client) pixels; the window origin maps them
// onto the surface, so a back buffer that holds only a clip box is drawn with client
// coordinates. Rectangles exclude their right and bottom edges, lines leave out their
// last pixel, polygons fill by the alternate (even-odd) rule.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "base/pixels.h"
#include "base/region.h"

namespace ksx {

// A colour as documents store it: red | green << 8 | blue << 16.
using ColorRef = uint32_t;

// The surface pixel (0xFFRRGGBB) of a COLORREF, and back.
constexpr uint32_t SurfaceColour(ColorRef c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
constexpr ColorRef ColorRefOf(uint32_t surfacePixel) {
  return (surfacePixel >> 16 & 0xFF) | (surfacePixel & 0xFF00) | (surfacePixel & 0xFF) << 16;
}

struct Pen {
  enum class Style { Solid, Null, Dot };
  Style style = Style::Solid;
  ColorRef colour = 0;
  // A wider pen draws a square of this side on every pixel (x, y) of the path, from
  // x − (width − 1) / 2 to x + width / 2 (the same vertically); sides above kMaxPenWidth
  // count as kMaxPenWidth. A wide dotted pen draws solid, as GDI's do.
  int32_t width = 1;
};
inline constexpr int32_t kMaxPenWidth = 4096;

struct Brush {
  bool hollow = false;  // a hollow brush fills nothing
  ColorRef colour = 0xFFFFFF;
};

// The classic system colours of the 3D looks.
inline constexpr ColorRef kButtonFace = 0xC0C0C0;
inline constexpr ColorRef kButtonHighlight = 0xFFFFFF;
inline constexpr ColorRef kButtonLight = 0xDFDFDF;
inline constexpr ColorRef kButtonShadow = 0x808080;
inline constexpr ColorRef kButtonDarkShadow = 0x000000;
// The system edge width and height: a push-button frame is this thick on each side.
inline constexpr int32_t kEdgeWidth = 2;
inline constexpr int32_t kEdgeHeight = 2;

// The classic 3D looks drawn by DrawFrameControl.
enum class FrameControl { PushButton, ScrollUp, ScrollDown, ScrollLeft, ScrollRight };
struct FrameState {
  bool pushed = false;
  bool flat = false;
  bool mono = false;
};

class Canvas {
 public:
  // Draws into `surface`, which must outlive the canvas. Without a clip the whole
  // surface may be drawn.
  explicit Canvas(Surface32& surface);

  Surface32& surface() { return *surface_; }
  const Surface32& surface() const { return *surface_; }

  // Logical point `origin` lands on the surface's top-left pixel.
  void setWindowOrigin(Point origin);
  Point windowOrigin() const { return origin_; }

  // Clip area in logical coordinates; always also limited to the surface.
  void setClip(const Region& clip);
  void clearClip();
  void intersectClip(const Rect& r);
  void intersectClip(const Region& r);
  const std::optional<Region>& clip() const { return clip_; }
  // The bounding box of what may be drawn, in logical coordinates.
  Rect clipBox() const;
  // Whether any pixel of `r` may be drawn (the clip test before an object draws).
  bool isVisible(const Rect& r) const;
  // The parts of `r` that may be drawn, in surface pixels, top to bottom: for routines
  // that work on the surface's rows themselves.
  std::vector<Rect> surfaceParts(const Rect& r) const;

  // Saving and restoring the drawing state (origin, clip, pen, brush).
  struct State {
    Point origin;
    std::optional<Region> clip;
    Pen pen;
    Brush brush;
  };
  State save() const { return {origin_, clip_, pen_, brush_}; }
  void restore(const State& s);

  void setPen(const Pen& pen) { pen_ = pen; }
  void setBrush(const Brush& brush) { brush_ = brush; }
  const Pen& pen() const { return pen_; }
  const Brush& brush() const { return brush_; }

  // Pixels, clipped.
  void setPixel(Point p, ColorRef colour);
  std::optional<ColorRef> pixel(Point p) const;  // none outside the surface

  // Fills `r` (right and bottom excluded) with `colour`, ignoring pen and brush.
  void fillRect(const Rect& r, ColorRef colour);
  void fillRegion(const Region& region, ColorRef colour);
  // XOR of every pixel of `r` with `colour` (pattern inversion with a solid brush).
  void invertRect(const Rect& r, ColorRef colour = 0xFFFFFF);
  // The dotted focus rectangle: every other pixel of the outline inverted.
  void drawFocusRect(const Rect& r);

  // Lines with the current pen: from the current position to `p`, `p` left out. One
  // pixel per step along the longer axis, the other axis rounded to the nearest pixel
  // (halves towards the start); a dotted pen draws every other pixel from the start.
  void moveTo(Point p) { position_ = p; }
  Point position() const { return position_; }
  void lineTo(Point p);
  void polyline(std::span<const Point> points);

  // Outline with the pen, inside with the brush: the outline runs on left … right − 1
  // and top … bottom − 1 (swapped sides are put in order). Without a pen the brush
  // covers left … right − 2 and top … bottom − 2, as in GDI. An ellipse needs at least
  // two pixels each way; its outline is a closed ring one pixel wide, drawn solid.
  void rectangle(const Rect& r);
  void ellipse(const Rect& r);
  void polygon(std::span<const Point> points);

  // Picture copies. `at` is the logical position of the picture's top-left.
  void drawPixels(const PixelBuffer& picture, Point at);
  // Pixels equal to `key` are left out.
  void drawPixelsKeyed(const PixelBuffer& picture, Point at, ColorRef key);
  // The picture scaled to `target` by nearest pixels (StretchBlt's default mode): target
  // pixel d shows source pixel d × source size / target size; a target with left > right
  // (or top > bottom) shows the picture mirrored on the same pixels.
  void stretchPixels(const PixelBuffer& picture, const Rect& target);
  // A part of another surface (source coordinates are that surface's pixels).
  void copySurface(const Surface32& source, const Rect& sourceRect, Point at);
  // The pixels under `r` as a picture (outside the surface reads black); none when
  // `r` is empty or too large.
  std::optional<PixelBuffer> readPixels(const Rect& r) const;
  // Solid colour through a coverage mask of width × height bytes at `at`: 255 sets the
  // colour, 0 leaves the pixel, values between mix (colour × c + pixel × (255 − c)) / 255.
  void fillCoverage(Point at, int32_t width, int32_t height, std::span<const uint8_t> coverage,
                    ColorRef colour);

  // Normal: highlight and dark shadow outside, light and shadow inside, face colour.
  // Pushed: dark shadow outside, shadow inside. Flat: a shadow line around the face.
  // Mono: a black line around white. Scroll arrows add a black arrow centred, moved by
  // (1, 1) when pushed.
  void drawFrameControl(const Rect& r, FrameControl kind, FrameState state);

 private:
  // The effective clip in surface pixels: disjoint rectangles inside the surface, in
  // band order. Rebuilt when the clip, the origin or the surface size changes.
  const std::vector<Rect>& deviceClip() const;
  void clipChanged() { deviceClipValid_ = false; }
  // `r` (surface pixels, 64-bit so far-off shapes do not wrap) limited to the int32 range.
  Rect toDevice(const Rect& logical) const;
  // Fills the clipped part of a surface rectangle with a surface pixel.
  void fillDevice(const Rect& r, uint32_t pixel);
  // One surface pixel, clipped.
  void plotDevice(int64_t x, int64_t y, uint32_t pixel);
  // The pen's pixels along one line, the last left out.
  void strokeLine(Point from, Point to);
  // The ellipse in the surface pixels left … right × top … bottom (all included): its
  // outline in `outline`, a ring `penWidth` thick, and its inside in `inside` (none:
  // left alone).
  void rasterEllipse(int64_t left, int64_t top, int64_t right, int64_t bottom,
                     std::optional<uint32_t> outline, int32_t penWidth,
                     std::optional<uint32_t> inside);
  // Fills surface row y from x0 to x1 (both included), clipped.
  void fillSpan(int64_t y, int64_t x0, int64_t x1, uint32_t pixel);

  Surface32* surface_;
  Point origin_;
  std::optional<Region> clip_;
  Pen pen_;
  Brush brush_;
  Point position_;
  mutable std::vector<Rect> deviceClip_;
  mutable bool deviceClipValid_ = false;
  mutable int32_t clipSurfaceWidth_ = 0;
  mutable int32_t clipSurfaceHeight_ = 0;
};

// The pixels a polygon covers under the alternate rule, as a region (for clipping to a
// shape and for shaped hit areas): a pixel is covered when its centre is, a centre
// exactly on an edge counts with the area to its right. Rows outside ±kPolygonRegionLimit
// are left out; the second form keeps only the part inside `limit`.
inline constexpr int32_t kPolygonRegionLimit = 1 << 14;
Region PolygonRegion(std::span<const Point> points);
Region PolygonRegion(std::span<const Point> points, const Rect& limit);
// Whether a pixel is one the polygon fill would paint, decided analytically.
bool PolygonContains(std::span<const Point> points, Point p);

}  // namespace ksx
