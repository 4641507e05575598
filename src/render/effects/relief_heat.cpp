#include "render/effects/relief_heat.h"

#include <algorithm>
#include <cstring>

#include "base/wider_loops.h"

namespace ksx {
namespace {

// A band's diagonal: lane k is row k of the band.
using Lanes = uint16_t __attribute__((vector_size(2 * ReliefHeat::kBand)));
using LaneMask = int16_t __attribute__((vector_size(2 * ReliefHeat::kBand)));
using LaneBytes = uint8_t __attribute__((vector_size(ReliefHeat::kBand)));

// Diagonal t of a band holds its cells (k, t − k). A cell waits for the one above
// (lane k − 1 of the band's previous diagonal, or for lane 0 the last row of the band
// above) and the one on the left (lane k of the previous diagonal); the cells below and
// on the right are still the old ones, the right neighbour of a row's last cell being the
// copy of the next row's first. All bands move together, each 16 diagonals behind the
// one above, whose last row has then just passed the column it needs; their chains do
// not wait for each other. `kept` marks each band's rows the blur leaves; they keep
// their cells, as does each row's first cell, which starts the row's chain, and each
// row's last cell is cleared.
KSX_VECTOR_LOOPS void BlurBands(uint8_t* cells, int32_t bandStride, int32_t bands, int32_t stored,
                                const int16_t* keptLanes, uint16_t* previousLanes, int32_t width, int32_t fade) {
  constexpr int32_t n = ReliefHeat::kBand;
  const Lanes lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Lanes cooling = Lanes{} + uint16_t(fade);
  const int32_t diagonals = width + n - 1;
  std::fill_n(previousLanes, size_t(bands) * n, uint16_t(0));
  for (int32_t step = 0; step < diagonals + (bands - 1) * n; ++step) {
    // From the lowest band up, each taking the new cell the band above made a step ago.
    for (int32_t b = std::min(bands - 1, step / n); b >= 0 && step - b * n < diagonals; --b) {
      const int32_t t = step - b * n;
      uint8_t* band = cells + size_t(b) * size_t(bandStride);
      Lanes previous;
      std::memcpy(&previous, previousLanes + b * n, sizeof previous);
      LaneMask kept;
      std::memcpy(&kept, keptLanes + b * n, sizeof kept);
      LaneBytes bytes;
      std::memcpy(&bytes, band + t * n, sizeof bytes);
      const Lanes here = __builtin_convertvector(bytes, Lanes);
      std::memcpy(&bytes, band + (t + 1) * n, sizeof bytes);
      const Lanes ahead = __builtin_convertvector(bytes, Lanes);
      const uint16_t underLast = b + 1 < stored && t >= n - 1 ? band[bandStride + (t - n + 1) * n] : 0;
      const Lanes down = __builtin_shufflevector(ahead, Lanes{} + underLast, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                 13, 14, 15, 16);
      const uint16_t overFirst = b > 0 ? previousLanes[b * n - 1] : 0;
      const Lanes up = __builtin_shufflevector(previous, Lanes{} + overFirst, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                               10, 11, 12, 13, 14);
      Lanes v = (up + previous + here + ahead + down) / 5;
      v = (v > cooling ? v : cooling) - cooling;
      const int32_t last = t - (width - 1);
      if (last >= 0) v = lane == uint16_t(last) ? 0 : v;
      const LaneMask keep = t < n ? kept | (lane == uint16_t(t)) : kept;
      v = keep ? here : v;
      const LaneBytes out = __builtin_convertvector(v, LaneBytes);
      std::memcpy(band + t * n, &out, sizeof out);
      std::memcpy(previousLanes + b * n, &v, sizeof v);
    }
  }
}

}  // namespace

ReliefHeat::ReliefHeat(int32_t width, int32_t height)
    : width_(width), height_(height),
      bandStride_(width >= kBand && height >= kBand ? (width + kBand) * kBand : 0) {
  const size_t bands = size_t((height + kBand - 1) / kBand);
  cells_.assign((banded() ? bands * size_t(bandStride_) : size_t(width) * size_t(height)) + 1, 0);
  if (!banded()) return;
  // Rows the blur leaves: the first, and those after the last but one.
  kept_.resize(bands * kBand);
  for (size_t r = 0; r < kept_.size(); ++r) kept_[r] = r < 1 || int64_t(r) > height - 2 ? -1 : 0;
  previous_.resize(kept_.size());
}

void ReliefHeat::burn(const ReliefSight& sight, double y, const float* zs, const HeightSpan* spans,
                      const uint8_t* brightness) {
  BurnRow(sight, y, zs, spans, brightness, bandStride_, cells_.data(), int32_t(cells_.size() - 1), width_);
}

void ReliefHeat::blur(int32_t fade, const EffectPalette& palette, DibFrame& frame) {
  const int32_t w = width_, h = height_;
  const uint32_t dark = palette[0];
  uint8_t* cells = cells_.data();
  if (h >= 3) {
    if (banded())
      blurBands(fade);
    else
      blurRows(fade);
    const int32_t step = banded() ? kBand : 1;
    for (int32_t i = 1; i <= h - 2; ++i) {
      uint8_t* row = cells + cell(i, 0);
      uint32_t* out = frame.row(i);
      row[0] = row[(w - 1) * step] = 0;
      out[0] = out[w - 1] = dark;
      for (int32_t j = 1; j < w - 1; ++j) out[j] = palette[row[j * step]];
    }
    for (const int32_t i : {0, h - 1}) {
      uint32_t* out = frame.row(i);
      for (int32_t j = 1; j < w; ++j) {
        cells[cell(i, j)] = 0;
        out[j] = dark;
      }
    }
  }
  frame.row(0)[0] = frame.row(0)[w - 1] = frame.row(h - 1)[0] = frame.row(h - 1)[w - 1] = dark;
}

void ReliefHeat::blurBands(int32_t fade) {
  const int32_t w = width_, h = height_;
  uint8_t* cells = cells_.data();
  for (int32_t i = 0; i + 1 < h; ++i) cells[cell(i, w)] = cells[cell(i + 1, 0)];
  // The first row the blur makes clears the last row as it goes, before the row over the
  // last reads it, unless that is the first row itself.
  if (h >= 4)
    for (int32_t j = 1; j < w; ++j) cells[cell(h - 1, j)] = 0;
  const int32_t bands = (h - 2) / kBand + 1, stored = (h + kBand - 1) / kBand;
  BlurBands(cells, bandStride_, bands, stored, kept_.data(), previous_.data(), w, fade);
}

void ReliefHeat::blurRows(int32_t fade) {
  const int32_t w = width_, h = height_;
  uint8_t* cells = cells_.data();
  for (int32_t i = 1; i <= h - 2; ++i) {
    uint8_t* row = cells + size_t(i) * size_t(w);
    for (int32_t j = 1; j < w; ++j) {
      const int32_t v = (row[j - w] + row[j + w] + row[j - 1] + row[j + 1] + row[j]) / 5;
      row[j] = uint8_t(v >= fade ? v - fade : 0);
      if (i == 1) cells[j] = cells[size_t(h - 1) * size_t(w) + size_t(j)] = 0;
    }
    row[0] = row[w - 1] = 0;
  }
}

}  // namespace ksx
