#include "app/window_shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/pixels.h"
#include "document/page_manager.h"

namespace ksx {

namespace {

// Collects one row of spans at a time and stacks rows with equal spans into one
// band, so a tall shape reaches the region as a few rectangles.
class BandBuilder {
 public:
  void addRow(int32_t y, std::vector<std::pair<int32_t, int32_t>>& spans) {
    if (spans.empty()) return;
    if (!rects_.empty() && rects_.back().bottom == y && spans == lastSpans_) {
      for (size_t i = bandStart_; i < rects_.size(); ++i) rects_[i].bottom = y + 1;
    } else {
      bandStart_ = rects_.size();
      for (const auto& [left, right] : spans) rects_.push_back({left, y, right, y + 1});
      lastSpans_.swap(spans);
    }
    spans.clear();
  }
  Region region() const { return Region::FromRects(rects_); }

 private:
  std::vector<Rect> rects_;
  std::vector<std::pair<int32_t, int32_t>> lastSpans_;
  size_t bandStart_ = 0;
};

// ⌈num / den⌉ and ⌊num / den⌋ for den > 0.
int64_t CeilDiv(__int128 num, int64_t den) {
  __int128 q = num / den;
  if (num % den != 0 && num > 0) ++q;
  return int64_t(q);
}
int64_t FloorDiv(__int128 num, int64_t den) {
  __int128 q = num / den;
  if (num % den != 0 && num < 0) --q;
  return int64_t(q);
}

struct Edge {
  int64_t topX, topY, bottomY, dx;  // dx over dy = bottomY - topY > 0
  // Where the edge crosses row y, rounded up: pixels from here on lie right of it.
  int64_t xAt(int64_t y) const { return topX + CeilDiv(__int128(y - topY) * dx, bottomY - topY); }
};

}  // namespace

std::optional<Region> RegionFromMask(std::span<const uint8_t> bytes, int32_t width, int32_t height, int32_t step,
                                     int32_t transparent, int32_t tolerance) {
  if (bytes.empty() || width < 1 || height < 1 || step < 1) return std::nullopt;
  const uint64_t lastPixel = uint64_t(width) * uint64_t(height) - 1;
  if (lastPixel > (bytes.size() - 1) / uint64_t(step)) return std::nullopt;
  const int64_t low = int64_t(transparent) - tolerance;
  const int64_t high = int64_t(transparent) + tolerance;
  auto opaque = [&](uint8_t b) { return b < low || b > high; };

  BandBuilder bands;
  std::vector<std::pair<int32_t, int32_t>> spans;
  const size_t pixelStep = size_t(step);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bytes.data() + size_t(y) * size_t(width) * pixelStep;
    int32_t x = 0;
    while (x < width) {
      int32_t r = x;
      while (r < width && opaque(row[size_t(r) * pixelStep])) ++r;
      if (r > x) spans.emplace_back(x, r);
      x = r + 1;  // past the transparent byte, or past the row end
    }
    bands.addRow(y, spans);
  }
  return bands.region();
}

Region AlternatePolygonRegion(std::span<const Point> points, const Rect& clip) {
  // Each row samples the edges at its integer y; an edge covers rows top ≤ y < bottom,
  // and horizontal edges take no part.
  std::vector<Edge> edges;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    if (a.y == b.y) continue;
    const Point& top = a.y < b.y ? a : b;
    const Point& bottom = a.y < b.y ? b : a;
    edges.push_back({top.x, top.y, bottom.y, int64_t(bottom.x) - top.x});
  }
  if (edges.empty() || clip.isEmpty()) return {};
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.topY < r.topY; });

  int64_t minY = edges.front().topY, maxY = minY;
  for (const Edge& e : edges) maxY = std::max(maxY, e.bottomY);
  const int64_t firstRow = std::max<int64_t>(minY, clip.top);
  const int64_t endRow = std::min<int64_t>(maxY, clip.bottom);

  BandBuilder bands;
  std::vector<const Edge*> active;
  std::vector<int64_t> xs;
  std::vector<std::pair<int32_t, int32_t>> spans;
  size_t next = 0;
  for (int64_t y = firstRow; y < endRow; ++y) {
    while (next < edges.size() && edges[next].topY <= y) active.push_back(&edges[next++]);
    std::erase_if(active, [y](const Edge* e) { return e->bottomY <= y; });
    xs.clear();
    for (const Edge* e : active) xs.push_back(e->xAt(y));
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int64_t left = std::max<int64_t>(xs[i], clip.left);
      const int64_t right = std::min<int64_t>(xs[i + 1], clip.right);
      if (left < right) spans.emplace_back(int32_t(left), int32_t(right));
    }
    bands.addRow(int32_t(y), spans);
  }
  return bands.region();
}

std::optional<Region> RegionFromPolygon(std::span<const Point> points, const Rect& clip) {
  if (points.empty()) return std::nullopt;
  int64_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Point& p : points) {
    minX = std::min<int64_t>(minX, p.x);
    maxX = std::max<int64_t>(maxX, p.x);
    minY = std::min<int64_t>(minY, p.y);
    maxY = std::max<int64_t>(maxY, p.y);
  }
  // The outline mask covers only the part of the box inside the window.
  const int64_t boxLeft = std::max<int64_t>(minX, clip.left);
  const int64_t boxTop = std::max<int64_t>(minY, clip.top);
  const int64_t boxRight = std::min<int64_t>(maxX + 1, clip.right);
  const int64_t boxBottom = std::min<int64_t>(maxY + 1, clip.bottom);
  Region fill = AlternatePolygonRegion(points, clip);
  if (boxLeft >= boxRight || boxTop >= boxBottom) return fill;
  const int64_t boxWidth = boxRight - boxLeft;
  const int64_t boxHeight = boxBottom - boxTop;
  if (uint64_t(boxWidth) * uint64_t(boxHeight) > kMaxPixelBlockBytes) return std::nullopt;
  std::vector<uint8_t> mask(size_t(boxWidth * boxHeight), 0);

  for (size_t i = 1; i < points.size(); ++i) {
    const Point& from = points[i - 1];
    const int64_t dx = int64_t(points[i].x) - from.x;
    const int64_t dy = int64_t(points[i].y) - from.y;
    const int64_t steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (steps == 0) continue;
    // Step k lands on ⌊from + k·d/steps + ½⌋, taken exactly rather than summed, so
    // no rounding drifts and the pixels do not depend on where walking starts.
    auto at = [steps](int64_t origin, int64_t d, int64_t k) {
      return origin + FloorDiv(2 * __int128(k) * d + steps, 2 * steps);
    };
    // Only the steps that can land inside the clipped box are walked; a step of
    // slack on each side covers the rounding of the limits.
    double kLow = 0, kHigh = double(steps - 1);
    auto limit = [&](int64_t origin, int64_t d, int64_t lo, int64_t hi) {
      if (d == 0) {
        if (origin < lo || origin >= hi) kHigh = -1;
        return;
      }
      const double scale = double(steps) / double(d);
      double a = (double(lo - origin) - 0.5) * scale, b = (double(hi - origin) - 0.5) * scale;
      if (a > b) std::swap(a, b);
      kLow = std::max(kLow, std::floor(a) - 1);
      kHigh = std::min(kHigh, std::ceil(b) + 1);
    };
    limit(from.x, dx, boxLeft, boxRight);
    limit(from.y, dy, boxTop, boxBottom);
    if (kLow > kHigh) continue;
    for (int64_t k = int64_t(kLow); k <= int64_t(kHigh); ++k) {
      const int64_t col = at(from.x, dx, k) - boxLeft;
      const int64_t row = at(from.y, dy, k) - boxTop;
      if (col >= 0 && col < boxWidth && row >= 0 && row < boxHeight) mask[size_t(row * boxWidth + col)] = 255;
    }
  }
  std::optional<Region> outline = RegionFromMask(mask, int32_t(boxWidth), int32_t(boxHeight), 1, 0, 0);
  if (!outline) return fill;
  return fill.unite(outline->offset(int32_t(boxLeft), int32_t(boxTop)));
}

std::optional<Region> ApplyWindowShape(const CPageManager& pageManager, int32_t showCaption, int32_t windowShape,
                                       int32_t windowWidth, int32_t windowHeight) {
  if (showCaption != 0 || windowShape == 0) return std::nullopt;
  std::optional<Region> region;
  const int64_t maskPixels =
      int64_t(std::max(pageManager.shapeMaskWidth, 0)) * int64_t(std::max(pageManager.shapeMaskHeight, 0));
  if (pageManager.hasMask != 0 && uint64_t(pageManager.shapeMask.size()) >= uint64_t(maskPixels)) {
    region = RegionFromMask(pageManager.shapeMask, pageManager.shapeMaskWidth, pageManager.shapeMaskHeight, 1, 255,
                            pageManager.shapeTolerance);
  } else if (!pageManager.shapePoints.empty()) {
    region = RegionFromPolygon(pageManager.shapePoints, Rect{0, 0, windowWidth, windowHeight});
  }
  if (!region || region->isEmpty()) return std::nullopt;
  return region;
}

}  // namespace ksx
