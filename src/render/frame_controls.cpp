// The classic 3D push-button and scroll-arrow looks.
#include <algorithm>

#include "base/numbers.h"
#include "render/canvas.h"

namespace ksx {
namespace {

// One look: two 1-pixel rings (top-left and bottom-right colours; the bottom-right
// lines own the top-right and bottom-left corners) around a filled face.
struct Look {
  ColorRef outerTopLeft, outerBottomRight;
  std::optional<ColorRef> innerTopLeft, innerBottomRight;  // none: the face goes there
  ColorRef face;
};

constexpr Look kRaised{kButtonHighlight, kButtonDarkShadow, kButtonLight, kButtonShadow, kButtonFace};
constexpr Look kPushed{kButtonDarkShadow, kButtonDarkShadow, kButtonShadow, kButtonShadow, kButtonFace};
constexpr Look kFlat{kButtonShadow, kButtonShadow, std::nullopt, std::nullopt, kButtonFace};
constexpr Look kMono{0x000000, 0x000000, std::nullopt, std::nullopt, 0xFFFFFF};

const Look& LookOf(FrameState s) {
  if (s.mono) return kMono;
  if (s.flat) return kFlat;
  return s.pushed ? kPushed : kRaised;
}

void Ring(Canvas& c, const Rect& r, ColorRef topLeft, ColorRef bottomRight) {
  c.fillRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  c.fillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, topLeft);
  c.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  c.fillRect({r.right - 1, r.top, r.right, r.bottom - 1}, bottomRight);
}

// A black arrow (a triangle 2n + 1 wide and n + 1 deep) centred in `r`.
void Arrow(Canvas& c, const Rect& r, FrameControl kind, int32_t shift) {
  const int64_t w = r.width(), h = r.height();
  // No screen shows an arrow larger than this; the limit bounds the loop below.
  constexpr int64_t kLargest = 4096;
  const int64_t n = std::clamp<int64_t>((std::min(w, h) - 3) / 4, 1, kLargest);
  const bool vertical = kind == FrameControl::ScrollUp || kind == FrameControl::ScrollDown;
  const int64_t across = 2 * n + 1, deep = n + 1;
  const int64_t x0 = r.left + ((vertical ? w - across : w - deep) / 2) + shift;
  const int64_t y0 = r.top + ((vertical ? h - deep : h - across) / 2) + shift;
  for (int64_t k = 0; k <= n; ++k) {
    // Row k from the tip has 2k + 1 pixels.
    const int64_t tip = (kind == FrameControl::ScrollUp || kind == FrameControl::ScrollLeft) ? k : n - k;
    const int64_t a = n - tip, b = n + tip + 1;
    const auto s = [](int64_t v) { return SaturateTo<int32_t>(v); };
    c.fillRect(vertical ? Rect{s(x0 + a), s(y0 + k), s(x0 + b), s(y0 + k + 1)}
                        : Rect{s(x0 + k), s(y0 + a), s(x0 + k + 1), s(y0 + b)},
               0x000000);
  }
}

}  // namespace

void Canvas::drawFrameControl(const Rect& r, FrameControl kind, FrameState state) {
  if (!isVisible(r)) return;
  const Look& look = LookOf(state);
  Ring(*this, r, look.outerTopLeft, look.outerBottomRight);
  const Rect inner = r.inflate(-1);
  Rect face = inner;
  if (look.innerTopLeft && !inner.isEmpty()) {
    Ring(*this, inner, *look.innerTopLeft, *look.innerBottomRight);
    face = inner.inflate(-1);
  }
  if (!face.isEmpty()) fillRect(face, look.face);
  if (kind != FrameControl::PushButton) Arrow(*this, r, kind, state.pushed ? 1 : 0);
}

}  // namespace ksx
