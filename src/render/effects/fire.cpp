// Kind 2: fire. Two rows of random seeds under the picture; each heat cell is the
// cooled average of five cells of the previous frame below it.
#include <cstring>
#include <vector>

#include "render/effects/effect_kind.h"

namespace ksx {
namespace {

class Fire : public EffectKind {
 public:
  explicit Fire(const EffectState& s)
      : palette_(s.mode == 0 ? FirePalette() : s.mode == 1 ? GradientPalette(s.colourA, s.colourB) : EmbersPalette()),
        cells_(size_t(s.height + 6) * size_t(s.width)),
        current_(cells_),
        // One cell more, always 0: the last cell's right neighbour lies past the end.
        previous_(cells_ + 1) {}

  void advance(EffectState& s) override {
    const size_t w = size_t(s.width);
    const int32_t h = s.height;
    for (size_t x = 0; x < w; ++x) {
      current_[size_t(h + 4) * w + x] = int32_t(s.rand01() * 16) <= s.step[1] ? 255 : 0;
      current_[size_t(h + 5) * w + x] = int32_t(s.rand01() * 16) <= s.step[2] ? 255 : 0;
    }
    const uint32_t cooling = uint32_t(s.step[3]);
    for (int32_t r = h + 3; r >= 0; --r) {
      // Cells count on from row to row: a row's last cell has the next row's first as
      // its right neighbour.
      const uint8_t* here = previous_.data() + size_t(r) * w;
      const uint8_t* below = here + w;
      const uint8_t* further = below + w;
      uint8_t* out = current_.data() + size_t(r) * w;
      uint32_t* pixels = s.frame.row(std::max(h - 1 - r, 0));
      for (size_t x = 1; x < w; ++x) {
        uint32_t v = (here[x] + below[x - 1] + below[x + 1] + further[x - 1] + further[x + 1]) / 5;
        if (v > cooling) v -= cooling;
        out[x] = uint8_t(v);
        pixels[x] = palette_[v];
      }
      pixels[0] = pixels[w - 1] = palette_[0];
    }
    std::memcpy(previous_.data(), current_.data(), cells_);
  }

 private:
  EffectPalette palette_;
  size_t cells_;
  std::vector<uint8_t> current_, previous_;
};

}  // namespace

std::unique_ptr<EffectKind> MakeFire(EffectState& s) {
  s.frame = *DibFrame::Make(s.width, s.height);
  s.step[3] = 2;
  return std::make_unique<Fire>(s);
}

}  // namespace ksx
