// The swf module: scenes drawn with cairo into 32-bit surfaces, anti-aliased as the
// movie's quality asks.
#include <cairo.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/cairo/cairo_path.h"
#include "media/swf/swf_render_table.h"

namespace ksx::swf {
namespace {

// Gradients span ±16384 units of their own square. Cairo is given a unit square scaled by
// the fill's matrix instead: a small gradient drawn on the movie's square puts pixels
// hundreds of thousands of units out, past pixman's fixed-point range, and whole bands
// of the shape went unfilled.
constexpr double kGradientHalf = 16384;
// Combined with the fill's matrix in SetFill, so cairo's gradient geometry from -1 to 1 stands for
// the ±16384 square.
constexpr Matrix kGradientSquare{kGradientHalf, 0, 0, kGradientHalf, 0, 0};
// Where a bitmap is missing or was refused, its fill shows this grey.
constexpr Rgba kPlaceholder{0xC0, 0xC0, 0xC0, 0xFF};

// Deleter for the surface cache, so entries are destroyed when the map is cleared or the renderer
// deleted.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// Cache key: one bitmap under two different colour transforms gets two surfaces. Ordering compares
// the pointer first, then all eight transform fields in turn, which gives std::map a strict order.
struct BitmapKey {
  const Bitmap* bitmap;
  ColourTransform colour;
  bool operator<(const BitmapKey& o) const {
    if (bitmap != o.bitmap) return bitmap < o.bitmap;
    const auto tie = [](const ColourTransform& c) {
      return std::tie(c.rMult, c.gMult, c.bMult, c.aMult, c.rAdd, c.gAdd, c.bAdd, c.aAdd);
    };
    return tie(colour) < tie(o.colour);
  }
};

// Per-instance state behind the module's void* handle; `bitmaps` holds pointers into `movie`,
// which is why Render clears it when the movie changes.
struct Renderer {
  std::map<BitmapKey, SurfacePtr> bitmaps;
  const Movie* movie = nullptr;
  Quality quality = Quality::High;  // of the scene being drawn
};

// Brace order fills cairo's xx, yx, xy, yy, x0, y0.
cairo_matrix_t ToCairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Channels go from 0–255 to cairo's 0–1, so 0xC0 becomes about 0.753.
void SetColour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

// The bitmap's pixels through a colour transform, as a surface cairo can paint from.
cairo_surface_t* BitmapSurface(Renderer& r, const Bitmap& b, const ColourTransform& c) {
  // operator[] leaves an empty slot for a new key; when creation fails below, the slot stays empty
  // and a later call tries again.
  auto& slot = r.bitmaps[{&b, c}];
  if (slot) return slot.get();
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height));
  // On failure the caller paints the placeholder grey instead.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Cairo requires a flush before its pixel memory is written directly, and mark_dirty afterwards
  // so it drops any cached copy.
  cairo_surface_flush(s.get());
  uint8_t* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int32_t y = 0; y < b.height; ++y) {
    // Destination rows step by cairo's stride, which may be padded; source rows are packed at
    // `width` pixels.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    const uint32_t* src = b.argb.data() + size_t(y) * size_t(b.width);
    for (int32_t x = 0; x < b.width; ++x) {
      // With no transform the premultiplied pixel is copied unchanged.
      if (c.isIdentity()) {
        row[x] = src[x];
        continue;
      }
      // Transforms work on plain colours: undo the premultiplication first.
      const uint32_t p = src[x];
      const uint8_t a = uint8_t(p >> 24);
      // Un-premultiplies, clamped to 255, with zero alpha giving 0; a=128 and v=64 give 64*255/128
      // = 127.
      auto plain = [a](uint32_t v) { return a ? uint8_t(std::min<uint32_t>(255, v * 255 / a)) : uint8_t(0); };
      const Rgba t = c.apply({plain((p >> 16) & 0xFF), plain((p >> 8) & 0xFF), plain(p & 0xFF), a});
      // Premultiplies again with rounding: 200 at alpha 128 gives (25600+127)/255 = 100.
      auto pre = [&](uint8_t v) { return uint32_t(v * t.a + 127) / 255; };
      row[x] = uint32_t(t.a) << 24 | pre(t.r) << 16 | pre(t.g) << 8 | pre(t.b);
    }
  }
  cairo_surface_mark_dirty(s.get());
  slot = std::move(s);
  return slot.get();
}

// Sets the fill's paint as the source, in the shape's space (the current matrix).
void SetFill(cairo_t* cr, Renderer& r, const FillStyle& f, const SceneItem& item, bool mask) {
  // Mask groups keep only alpha, so opaque black gives full coverage whatever the fill.
  if (mask) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    return;
  }
  // A solid item replaces every fill with its own colour; the colour transform still applies.
  if (item.solid || f.kind == FillKind::Solid) {
    SetColour(cr, item.colour.apply(item.solid ? item.solidColour : f.colour));
    return;
  }
  cairo_pattern_t* p = nullptr;
  if (f.kind == FillKind::Bitmap) {
    // A missing movie, character or bitmap falls through to the grey placeholder.
    const auto* bc = r.movie ? r.movie->find<BitmapCharacter>(f.bitmapId) : nullptr;
    cairo_surface_t* s = bc && bc->bitmap ? BitmapSurface(r, *bc->bitmap, item.colour) : nullptr;
    if (!s) {
      SetColour(cr, item.colour.apply(kPlaceholder));
      return;
    }
    p = cairo_pattern_create_for_surface(s);
    // Repeat tiles the bitmap; otherwise pad stretches its edge pixels outward.
    cairo_pattern_set_extend(p, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    // Bitmaps are smoothed from HIGH quality up only, as movies were made to look.
    const bool smooth = f.smooth && r.quality >= Quality::High;
    cairo_pattern_set_filter(p, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  } else {
    // Linear runs along x from -1 to 1. Radial grows from the centre to radius 1. The focal form
    // starts its inner circle at (focal, 0).
    p = f.kind == FillKind::Linear   ? cairo_pattern_create_linear(-1, 0, 1, 0)
        : f.kind == FillKind::Radial ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                                     : cairo_pattern_create_radial(f.gradient.focal, 0, 0, 0, 0, 1);
    for (const GradientStop& s : f.gradient.stops) {
      const Rgba c = item.colour.apply(s.colour);
      // Stop ratios 0–255 become offsets 0–1; ratio 128 lands at about 0.502.
      cairo_pattern_add_color_stop_rgba(p, s.ratio / 255.0, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    }
    // Indexed by the spread value in the order pad, reflect, repeat.
    static constexpr cairo_extend_t kExtend[] = {CAIRO_EXTEND_PAD, CAIRO_EXTEND_REFLECT, CAIRO_EXTEND_REPEAT};
    cairo_pattern_set_extend(p, kExtend[size_t(f.gradient.spread)]);
  }
  // A cairo pattern matrix maps user space into pattern space, the reverse of the fill's matrix,
  // so it is inverted. Bitmaps use the fill matrix alone, in pixel units.
  cairo_matrix_t m = ToCairo(f.kind == FillKind::Bitmap ? f.matrix : f.matrix * kGradientSquare);
  if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) {
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
  } else {
    // A matrix that cannot be inverted leaves a fully transparent source, so this fill shows
    // nothing.
    SetColour(cr, {0, 0, 0, 0});
  }
  // cairo_set_source keeps its own reference, so the local one is released on both branches.
  cairo_pattern_destroy(p);
}

// Fills of a layer are drawn before its lines, so strokes sit on top. `scale` is the square root
// of the absolute determinant: scaling x by 4 and y by 1 gives 2.
void DrawShape(cairo_t* cr, Renderer& r, const SceneItem& item, bool mask) {
  const cairo_matrix_t m = ToCairo(item.matrix);
  const double scale = std::sqrt(std::fabs(item.matrix.a * item.matrix.d - item.matrix.b * item.matrix.c));
  for (const ShapeLayer& layer : item.geometry->layers) {
    for (size_t i = 0; i < layer.fillPaths.size(); ++i) {
      if (layer.fillPaths[i].empty()) continue;
      const FillStyle& f = layer.fills[i];
      if (f.kind == FillKind::Bitmap && f.bitmapId == 0xFFFF) continue;
      // Set again for each path because the stroke branch leaves the identity matrix behind.
      cairo_set_matrix(cr, &m);
      cairo_new_path(cr);
      AddPath(cr, layer.fillPaths[i]);
      SetFill(cr, r, f, item, mask);
      // Even-odd: overlapping sub-paths of one fill cut holes in each other.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    }
    for (size_t i = 0; i < layer.linePaths.size(); ++i) {
      if (layer.linePaths[i].empty()) continue;
      const LineStyle& l = layer.lines[i];
      cairo_set_matrix(cr, &m);
      cairo_new_path(cr);
      AddPath(cr, layer.linePaths[i]);
      if (l.fill) SetFill(cr, r, *l.fill, item, mask);
      else if (mask) cairo_set_source_rgba(cr, 0, 0, 0, 1);
      else SetColour(cr, item.colour.apply(item.solid ? item.solidColour : l.colour));
      // Widths scale with the object; anything thinner than a pixel is drawn a pixel wide.
      cairo_identity_matrix(cr);
      // The path was already built in shape space. With the identity matrix the width is in device
      // pixels, so a width of 0.5 at scale 1 draws 1 pixel wide.
      cairo_set_line_width(cr, std::max(1.0, l.width * scale));
      // Tables indexed by the style's cap and join values in the order listed.
      static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE};
      static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_MITER};
      cairo_set_line_cap(cr, kCaps[size_t(l.cap)]);
      cairo_set_line_join(cr, kJoins[size_t(l.join)]);
      cairo_set_miter_limit(cr, std::max(1.0, l.miterLimit));
      cairo_stroke(cr);
    }
  }
}

// Maps the three device font names to fontconfig's generic families; any other name passes through
// unchanged.
std::string Family(const std::string& font) {
  if (font == "_sans") return "sans-serif";
  if (font == "_serif") return "serif";
  if (font == "_typewriter") return "monospace";
  return font;
}

// Lays the text out inside `bounds`, inset by 40 on each side. Lines are aligned within that width
// and stepped down by the font height plus leading.
void DrawText(cairo_t* cr, const SceneItem& item, const DeviceText& t, bool mask) {
  const cairo_matrix_t m = ToCairo(item.matrix);
  cairo_set_matrix(cr, &m);
  cairo_select_font_face(cr, Family(t.font).c_str(), t.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, t.size);
  if (mask) cairo_set_source_rgba(cr, 0, 0, 0, 1);
  else SetColour(cr, t.colour);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  const double left = t.bounds.xMin + 40, width = t.bounds.xMax - t.bounds.xMin - 80;
  // Lines: the breaks in the text, and with word wrap wherever the next word passes the width.
  std::vector<std::string> lines;
  size_t start = 0;
  // Because of `<=`, empty text still yields one empty line, and a trailing newline yields a final
  // empty line.
  while (start <= t.text.size()) {
    size_t end = t.text.find('\n', start);
    if (end == std::string::npos) end = t.text.size();
    std::string line = t.text.substr(start, end - start);
    // While a line is too wide, finds the last space whose prefix fits, emits the prefix and goes
    // on after the space. With width 100 and "aa bb cc" measuring 120, "aa bb" is emitted and "cc"
    // remains.
    while (t.wordWrap && !line.empty()) {
      cairo_text_extents_t te;
      cairo_text_extents(cr, line.c_str(), &te);
      if (te.x_advance <= width) break;
      size_t cut = line.rfind(' ');
      // Stops at 0 so `cut - 1` cannot wrap around; a line with no fitting space is kept whole,
      // even when it overflows.
      while (cut != std::string::npos && cut > 0) {
        cairo_text_extents(cr, line.substr(0, cut).c_str(), &te);
        if (te.x_advance <= width) break;
        cut = line.rfind(' ', cut - 1);
      }
      if (cut == std::string::npos || cut == 0) break;
      lines.push_back(line.substr(0, cut));
      line = line.substr(cut + 1);
    }
    lines.push_back(line);
    start = end + 1;
  }
  // The first baseline sits one ascent below the top inset.
  double y = t.bounds.yMin + 40 + fe.ascent;
  for (const std::string& line : lines) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, line.c_str(), &te);
    double x = left;
    // Alignment works from the line's advance; left alignment keeps x at `left`.
    if (t.align == TextAlign::Right) x += width - te.x_advance;
    else if (t.align == TextAlign::Center) x += (width - te.x_advance) / 2;
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
    y += fe.height + t.leading;
  }
}

// Create and Destroy give the module table an opaque handle to the renderer.
void* Create() { return new Renderer; }
void Destroy(void* r) { delete static_cast<Renderer*>(r); }

void Render(void* state, const Scene& scene, Surface32& target) {
  Renderer& r = *static_cast<Renderer*>(state);
  // Cache keys are Bitmap pointers of one movie, so a different movie empties the cache.
  if (r.movie != scene.movie) r.bitmaps.clear();
  r.movie = scene.movie;
  r.quality = scene.quality;
  // The stride passed below is width*4, so the buffer must be exactly width*height pixels with no
  // padding.
  if (target.width <= 0 || target.height <= 0 ||
      target.pixels.size() != size_t(target.width) * size_t(target.height))
    return;
  // Wraps the caller's pixel memory without copying; RGB24 leaves the top byte of each pixel
  // unused.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                                                 CAIRO_FORMAT_RGB24, target.width, target.height,
                                                                 target.width * 4);
  cairo_t* cr = cairo_create(surface);
  // Indexed by the scene's quality, four levels in this order.
  static constexpr cairo_antialias_t kAntialias[] = {CAIRO_ANTIALIAS_NONE, CAIRO_ANTIALIAS_FAST, CAIRO_ANTIALIAS_GOOD,
                                                     CAIRO_ANTIALIAS_BEST};
  cairo_set_antialias(cr, kAntialias[size_t(scene.quality)]);
  SetColour(cr, {scene.background.r, scene.background.g, scene.background.b, 255});
  cairo_paint(cr);
  std::vector<cairo_pattern_t*> masks;
  int maskDrawing = 0;
  // BeginMask opens an alpha-only group where everything draws opaque black. EndMask pops it onto
  // `masks` and opens a group for the masked content. EndMasked paints that content through the
  // most recent mask, so pairs can nest.
  for (const SceneItem& item : scene.items) {
    switch (item.kind) {
      case SceneItem::Shape:
        if (item.geometry) DrawShape(cr, r, item, maskDrawing > 0);
        break;
      case SceneItem::Text:
        if (item.text < scene.texts.size()) DrawText(cr, item, scene.texts[item.text], maskDrawing > 0);
        break;
      case SceneItem::BeginMask:
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        ++maskDrawing;
        break;
      case SceneItem::EndMask:
        --maskDrawing;
        cairo_identity_matrix(cr);
        masks.push_back(cairo_pop_group(cr));
        cairo_push_group(cr);
        break;
      case SceneItem::EndMasked:
        if (masks.empty()) break;
        // With the identity matrix the group and mask line up in device pixels, not in the last
        // shape's space.
        cairo_identity_matrix(cr);
        cairo_pop_group_to_source(cr);
        cairo_mask(cr, masks.back());
        cairo_pattern_destroy(masks.back());
        masks.pop_back();
        break;
    }
  }
  // Releases the patterns of masks that no EndMasked consumed.
  for (cairo_pattern_t* p : masks) cairo_pattern_destroy(p);
  cairo_destroy(cr);
  // Makes sure the drawing has reached the caller's pixels before the wrapper surface is released.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

// The function table handed out by ksx_module_swf.
const SwfRenderTable kTable{Create, Destroy, Render};

}  // namespace
}  // namespace ksx::swf

// C linkage and default visibility let a loader find this entry point by name; it returns the
// table as an opaque pointer.
extern "C" __attribute__((visibility("default"))) const void* ksx_module_swf() { return &ksx::swf::kTable; }
