/*
 * Implements region set operations as a sweep over horizontal bands. Every top and bottom edge of
 * both inputs cuts the plane into strips; for each strip BandCursor fetches each input's spans,
 * CombineSpans applies the operation to each x interval, and BandWriter appends the result,
 * merging it into the band above when the spans match. The sweep relies on the canonical order
 * kept in rects_, and every operation returns its rectangles in that same order.
 */
#include "base/region.h"

#include <algorithm>

namespace ksx {
namespace {

struct Span {
  int32_t left;
  int32_t right;
  friend bool operator==(const Span&, const Span&) = default;
};

enum class Op { Union, Intersect, Subtract, Xor };

bool Keep(Op op, bool inA, bool inB) {
  switch (op) {
    case Op::Union: return inA || inB;
    case Op::Intersect: return inA && inB;
    case Op::Subtract: return inA && !inB;
    case Op::Xor: return inA != inB;
  }
  return false;
}

// The spans of one band: rects [first, last) share top and bottom.
std::vector<Span> BandSpans(const std::vector<Rect>& rects, size_t first, size_t last) {
  std::vector<Span> spans;
  spans.reserve(last - first);
  for (size_t i = first; i < last; ++i) spans.push_back({rects[i].left, rects[i].right});
  return spans;
}

std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Op op) {
  // Every span edge of both inputs splits the row into elementary intervals; each interval lies
  // wholly inside or outside each input, so testing its left end x0 decides it.
  std::vector<int32_t> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (const Span& s : a) xs.insert(xs.end(), {s.left, s.right});
  for (const Span& s : b) xs.insert(xs.end(), {s.left, s.right});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int32_t x0 = xs[i], x1 = xs[i + 1];
    while (ia < a.size() && a[ia].right <= x0) ++ia;
    while (ib < b.size() && b[ib].right <= x0) ++ib;
    // The cursors only move forward, because both span lists are sorted left to right without
    // overlap.
    bool inA = ia < a.size() && a[ia].left <= x0;
    bool inB = ib < b.size() && b[ib].left <= x0;
    if (!Keep(op, inA, inB)) continue;
    // Touching kept intervals are joined: with a=[0,5) and b=[5,9), Union gives the single span
    // [0,9).
    if (!out.empty() && out.back().right == x0) {
      out.back().right = x1;
    } else {
      out.push_back({x0, x1});
    }
  }
  return out;
}

// Walks a region band by band.
struct BandCursor {
  const std::vector<Rect>& rects;
  size_t index = 0;
  // Every rectangle of a band shares its top, so the band ends at the first rectangle with a
  // different top.
  size_t bandEnd() const {
    size_t e = index;
    while (e < rects.size() && rects[e].top == rects[index].top) ++e;
    return e;
  }
  // The spans covering [y0, y1), which lies inside one band or outside all.
  std::vector<Span> spansAt(int32_t y0) {
    while (index < rects.size() && rects[index].bottom <= y0) index = bandEnd();
    // Because ys holds every edge, a strip starting at y0 lies wholly within the band found here
    // whenever that band's top is at or above y0.
    if (index < rects.size() && rects[index].top <= y0) return BandSpans(rects, index, bandEnd());
    return {};
  }
};

// Collects bands top to bottom in the canonical form: a band equal to the one right
// above it extends that one.
struct BandWriter {
  std::vector<Rect> rects;
  size_t lastBand = 0;  // index in `rects` where the last band starts
  std::vector<Span> lastSpans;

  void add(int32_t y0, int32_t y1, std::vector<Span> spans) {
    if (spans.empty()) return;
    // For example, bands [0,10) and [10,20) that both hold the span [0,5) become one rectangle
    // from 0 to 20.
    if (!rects.empty() && rects.back().bottom == y0 && spans == lastSpans) {
      for (size_t k = lastBand; k < rects.size(); ++k) rects[k].bottom = y1;
      return;
    }
    lastBand = rects.size();
    for (const Span& s : spans) rects.push_back({s.left, y0, s.right, y1});
    lastSpans = std::move(spans);
  }
};

std::vector<Rect> Combine(const std::vector<Rect>& a, const std::vector<Rect>& b, Op op) {
  std::vector<int32_t> ys;
  ys.reserve((a.size() + b.size()) * 2);
  for (const Rect& r : a) ys.insert(ys.end(), {r.top, r.bottom});
  for (const Rect& r : b) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  BandWriter out;
  BandCursor ca{a}, cb{b};
  // Both cursors only move downward, since ys is ascending.
  for (size_t i = 0; i + 1 < ys.size(); ++i) out.add(ys[i], ys[i + 1], CombineSpans(ca.spansAt(ys[i]), cb.spansAt(ys[i]), op));
  return std::move(out.rects);
}

}  // namespace

Region::Region(const Rect& r) {
  // An empty rectangle gives an empty region, so isEmpty remains the test for no rectangles.
  if (!r.isEmpty()) rects_.push_back(r);
}

// One sweep from top to bottom over the rectangles that cover each band, so many small
// rectangles (a polygon's rows) cost no more than sorting them.
Region Region::FromRects(std::span<const Rect> rects) {
  std::vector<Rect> live;
  live.reserve(rects.size());
  for (const Rect& r : rects)
    if (!r.isEmpty()) live.push_back(r);
  // Sorting by top lets the sweep admit rectangles in order as y0 passes their tops.
  std::sort(live.begin(), live.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
  std::vector<int32_t> ys;
  ys.reserve(live.size() * 2);
  for (const Rect& r : live) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  BandWriter out;
  std::vector<const Rect*> active;
  size_t next = 0;
  std::vector<Span> spans;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y0 = ys[i];
    while (next < live.size() && live[next].top <= y0) active.push_back(&live[next++]);
    // Rectangles whose bottom is at or above y0 have ended and leave the active set.
    std::erase_if(active, [y0](const Rect* r) { return r->bottom <= y0; });
    spans.clear();
    for (const Rect* r : active) spans.push_back({r->left, r->right});
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    std::vector<Span> merged;
    // Overlapping and touching spans both merge, because the test is s.left <= right: [0,4) and
    // [4,6) give [0,6).
    for (const Span& s : spans) {
      if (!merged.empty() && s.left <= merged.back().right)
        merged.back().right = std::max(merged.back().right, s.right);
      else
        merged.push_back(s);
    }
    out.add(y0, ys[i + 1], std::move(merged));
  }
  Region region;
  region.rects_ = std::move(out.rects);
  return region;
}

Rect Region::bounds() const {
  Rect b;
  for (const Rect& r : rects_) b = b.unite(r);
  return b;
}

bool Region::contains(Point p) const {
  for (const Rect& r : rects_) {
    // Rectangles are ordered by top, so once a top passes p.y no later rectangle can hold p.
    if (r.top > p.y) break;
    if (r.contains(p)) return true;
  }
  return false;
}

bool Region::intersects(const Rect& r) const {
  for (const Rect& own : rects_) {
    if (!own.intersect(r).isEmpty()) return true;
  }
  return false;
}

int64_t Region::area() const {
  int64_t sum = 0;
  // Rectangles never overlap, so summing their areas counts each pixel once; the products are
  // taken in 64 bits.
  for (const Rect& r : rects_) sum += r.width() * r.height();
  return sum;
}

Region Region::combined(const Region& o, int op) const {
  Region r;
  r.rects_ = Combine(rects_, o.rects_, Op(op));
  return r;
}

Region Region::unite(const Region& o) const { return combined(o, int(Op::Union)); }
Region Region::subtract(const Region& o) const { return combined(o, int(Op::Subtract)); }
Region Region::intersect(const Region& o) const { return combined(o, int(Op::Intersect)); }
Region Region::exclusiveOr(const Region& o) const { return combined(o, int(Op::Xor)); }

Region Region::offset(int32_t dx, int32_t dy) const {
  Region r = *this;
  // Every rectangle moves by the same amount, so their order is kept.
  for (Rect& rect : r.rects_) rect = rect.offset(dx, dy);
  return r;
}

}  // namespace ksx
