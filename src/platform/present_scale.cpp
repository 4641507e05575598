#include "platform/present_scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/wider_loops.h"

namespace ksx {
namespace {

// Each byte of `upper` and `lower` mixed, `w` in 0..256 being the share of `lower`.
KSX_VECTOR_LOOPS void BlendRows(uint8_t* __restrict out, const uint8_t* __restrict upper,
                                            const uint8_t* __restrict lower, size_t bytes, uint32_t w) {
  const uint16_t keep = uint16_t(256 - w), take = uint16_t(w);
  for (size_t j = 0; j < bytes; ++j) out[j] = uint8_t((uint16_t(upper[j] * keep) + uint16_t(lower[j] * take)) >> 8);
}

// The same with a weight for every byte: the blend across a row.
KSX_VECTOR_LOOPS void BlendAcross(uint8_t* __restrict out, const uint8_t* __restrict first,
                                              const uint8_t* __restrict second, const uint16_t* __restrict take,
                                              size_t bytes) {
  for (size_t j = 0; j < bytes; ++j)
    out[j] = uint8_t((uint16_t(first[j] * uint16_t(256 - take[j])) + uint16_t(second[j] * take[j])) >> 8);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Where a window column (or row) of the target samples the page, for smoothing: the two
// neighbours around the pixel's centre and the share of the second, in 1/256.
struct Tap {
  int32_t first, second;
  uint32_t weight;
};

Tap SmoothTap(int64_t d, int64_t pageSize, int64_t targetSize) {
  // (d + 0.5) * page / target - 0.5, in 1/65536 of a page pixel.
  const int64_t fixed = ((2 * d + 1) * pageSize * 65536) / (2 * targetSize) - 32768;
  if (fixed <= 0) return {0, 0, 0};
  const int32_t first = int32_t(fixed >> 16);
  if (first >= pageSize - 1) return {int32_t(pageSize - 1), int32_t(pageSize - 1), 0};
  return {first, first + 1, uint32_t((fixed >> 8) & 0xFF)};
}

void FillBlack(Surface32& window, const Rect& area) {
  if (area.isEmpty()) return;
  for (int32_t y = area.top; y < area.bottom; ++y)
    std::fill_n(window.pixels.data() + size_t(y) * size_t(window.width) + size_t(area.left), size_t(area.width()), 0u);
}

// The window pixels of `area` (inside the target) from the page, nearest page pixel.
void ScaleNearest(const Surface32& page, const Presentation& p, const Rect& area, Surface32& window) {
  const Rect& t = p.target();
  std::vector<uint32_t> columns(size_t(area.width()));
  for (int32_t x = area.left; x < area.right; ++x)
    columns[size_t(x - area.left)] = uint32_t(FloorDiv(int64_t(x - t.left) * p.pageWidth(), t.width()));
  int64_t doneRow = -1;
  uint32_t* done = nullptr;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const int64_t row = FloorDiv(int64_t(y - t.top) * p.pageHeight(), t.height());
    uint32_t* out = window.pixels.data() + size_t(y) * size_t(window.width) + size_t(area.left);
    if (row == doneRow) {  // rows shown more than once are copied
      std::memcpy(out, done, columns.size() * sizeof(uint32_t));
      continue;
    }
    const uint32_t* in = page.pixels.data() + size_t(row) * size_t(page.width);
    for (size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]];
    doneRow = row;
    done = out;
  }
}

// The same, blending the four page pixels around each window pixel's centre: rows are
// scaled across once each, then blended down.
void ScaleSmooth(const Surface32& page, const Presentation& p, const Rect& area, Surface32& window) {
  const Rect& t = p.target();
  const size_t n = size_t(area.width());
  // Each window column's two page columns and, per byte, the share of the second.
  std::vector<int32_t> firsts(n), seconds(n);
  std::vector<uint16_t> takes(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const Tap tap = SmoothTap(area.left + int64_t(i) - t.left, p.pageWidth(), t.width());
    firsts[i] = tap.first;
    seconds[i] = tap.second;
    std::fill_n(takes.begin() + std::ptrdiff_t(i * 4), 4, uint16_t(tap.weight));
  }
  std::vector<uint32_t> gathered[2] = {std::vector<uint32_t>(n), std::vector<uint32_t>(n)};
  std::vector<uint32_t> across[2] = {std::vector<uint32_t>(n), std::vector<uint32_t>(n)};
  int32_t acrossRow[2] = {-1, -1};
  auto rowAcross = [&](int32_t row) -> const uint32_t* {
    for (int k = 0; k < 2; ++k)
      if (acrossRow[k] == row) return across[k].data();
    // Rows come in order: the older of the two is the one to replace.
    const int k = acrossRow[0] < acrossRow[1] ? 0 : 1;
    const uint32_t* in = page.pixels.data() + size_t(row) * size_t(page.width);
    for (size_t i = 0; i < n; ++i) {
      gathered[0][i] = in[firsts[i]];
      gathered[1][i] = in[seconds[i]];
    }
    BlendAcross(reinterpret_cast<uint8_t*>(across[k].data()), reinterpret_cast<const uint8_t*>(gathered[0].data()),
                reinterpret_cast<const uint8_t*>(gathered[1].data()), takes.data(), n * sizeof(uint32_t));
    acrossRow[k] = row;
    return across[k].data();
  };
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const Tap down = SmoothTap(y - t.top, p.pageHeight(), t.height());
    uint32_t* out = window.pixels.data() + size_t(y) * size_t(window.width) + size_t(area.left);
    const uint32_t* upper = rowAcross(down.first);
    if (down.weight == 0) {
      std::memcpy(out, upper, n * sizeof(uint32_t));
      continue;
    }
    const uint32_t* lower = rowAcross(down.second);  // replaces a row above `upper`, never it
    BlendRows(reinterpret_cast<uint8_t*>(out), reinterpret_cast<const uint8_t*>(upper),
              reinterpret_cast<const uint8_t*>(lower), n * sizeof(uint32_t), down.weight);
  }
}

}  // namespace

Presentation::Presentation(int32_t pageW, int32_t pageH, Rect target, int32_t windowW, int32_t windowH)
    : pageW_(std::max(pageW, 1)),
      pageH_(std::max(pageH, 1)),
      target_(target.isEmpty() ? Rect{0, 0, 1, 1} : target),
      windowW_(std::max(windowW, 1)),
      windowH_(std::max(windowH, 1)) {}

Presentation Presentation::Multiple(int32_t pageW, int32_t pageH, int32_t factor) {
  factor = std::clamp(factor, 1, 64);
  const int32_t w = std::max(pageW, 1) * factor, h = std::max(pageH, 1) * factor;
  return Presentation(pageW, pageH, {0, 0, w, h}, w, h);
}

Presentation Presentation::Fit(int32_t pageW, int32_t pageH, int32_t windowW, int32_t windowH) {
  pageW = std::max(pageW, 1);
  pageH = std::max(pageH, 1);
  windowW = std::max(windowW, 1);
  windowH = std::max(windowH, 1);
  // The side that limits decides; the other is rounded to the nearest pixel.
  int64_t w = windowW, h = int64_t(windowW) * pageH / pageW;
  if (h > windowH) {
    h = windowH;
    w = std::max<int64_t>(1, (int64_t(windowH) * pageW + pageH / 2) / pageH);
  }
  h = std::max<int64_t>(h, 1);
  const int32_t left = int32_t((windowW - w) / 2), top = int32_t((windowH - h) / 2);
  return Presentation(pageW, pageH, {left, top, left + int32_t(w), top + int32_t(h)}, windowW, windowH);
}

Point Presentation::toPage(Point window) const {
  return {int32_t(FloorDiv(int64_t(window.x - target_.left) * pageW_, target_.width())),
          int32_t(FloorDiv(int64_t(window.y - target_.top) * pageH_, target_.height()))};
}

Rect Presentation::toWindow(const Rect& pageRect, ScaleFilter filter) const {
  Rect r = pageRect.intersect({0, 0, pageW_, pageH_});
  if (r.isEmpty()) return {};
  // A blended window pixel reads the page pixels on both sides of its centre.
  if (filter == ScaleFilter::Smooth) r = r.inflate(1).intersect({0, 0, pageW_, pageH_});
  const int64_t tw = target_.width(), th = target_.height();
  return Rect{int32_t(target_.left + CeilDiv(int64_t(r.left) * tw, pageW_)),
              int32_t(target_.top + CeilDiv(int64_t(r.top) * th, pageH_)),
              int32_t(target_.left + CeilDiv(int64_t(r.right) * tw, pageW_)),
              int32_t(target_.top + CeilDiv(int64_t(r.bottom) * th, pageH_))}
      .intersect(target_);
}

int32_t LargestFittingFactor(int32_t pageW, int32_t pageH, int32_t areaW, int32_t areaH, int32_t maxFactor) {
  const int32_t byWidth = areaW / std::max(pageW, 1), byHeight = areaH / std::max(pageH, 1);
  return std::clamp(std::min({byWidth, byHeight, maxFactor}), 1, std::max(maxFactor, 1));
}

void PresentScaled(const Surface32& page, const Rect& dirtyPage, const Presentation& p, ScaleFilter filter,
                   Surface32& window) {
  if (page.width != p.pageWidth() || page.height != p.pageHeight() || window.width != p.windowWidth() ||
      window.height != p.windowHeight() || window.pixels.size() != size_t(window.width) * size_t(window.height) ||
      page.pixels.size() != size_t(page.width) * size_t(page.height))
    return;
  const Rect whole{0, 0, page.width, page.height};
  if (dirtyPage.intersect(whole) == whole) {  // the bars only change with the window
    const Rect& t = p.target();
    FillBlack(window, {0, 0, window.width, t.top});
    FillBlack(window, {0, t.bottom, window.width, window.height});
    FillBlack(window, {0, t.top, t.left, t.bottom});
    FillBlack(window, {t.right, t.top, window.width, t.bottom});
  }
  const Rect area = p.toWindow(dirtyPage, filter);
  if (area.isEmpty()) return;
  if (filter == ScaleFilter::Smooth)
    ScaleSmooth(page, p, area, window);
  else
    ScaleNearest(page, p, area, window);
}

}  // namespace ksx
