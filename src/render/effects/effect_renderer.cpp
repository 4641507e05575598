/*
 * Create copies an effect's settings into the EffectState it shares with its kind, picks the
 * kind's maker from kKinds and computes the first frame. advance and draw act only when a kind was
 * made. draw either copies the kind's frame into the target or lets a projecting kind draw points
 * onto what lies under the target.
 */
#include "render/effects/effect_renderer.h"

#include <algorithm>
#include <cstring>

#include "render/canvas.h"

namespace ksx {
namespace {

struct KindRow {
  EffectKindMaker make;
  bool needsPicture;
};
// Indexed by EffectSettings::kind; the kinds marked true are made only when the settings carry a
// picture.
constexpr KindRow kKinds[kEffectKinds] = {
    {MakePlasma, false}, {MakeClouds, false},  {MakeFire, false},     {MakeWarp, true},
    {MakeRelief, true},  {MakeBumpLight, true}, {MakeRotoZoom, true},
};

// The pixels under `target` in storage order (outside the surface: black).
DibFrame PixelsUnder(const Canvas& canvas, const Rect& target) {
  DibFrame under = *DibFrame::Make(target.width(), target.height());
  const Surface32& s = canvas.surface();
  const Point o = canvas.windowOrigin();
  const Rect onSurface = target.offset(-o.x, -o.y).intersect({0, 0, s.width, s.height});
  for (int32_t y = onSurface.top; y < onSurface.bottom; ++y) {
    // Surface rows run downward and frame rows run upward, so the target's top row lands in the
    // frame's last row.
    const int64_t row = under.height - 1 - (int64_t(y) + o.y - target.top);
    std::memcpy(under.row(int32_t(row)) + (int64_t(onSurface.left) + o.x - target.left),
                s.pixels.data() + size_t(y) * size_t(s.width) + onSurface.left,
                size_t(onSurface.right - onSurface.left) * 4);
  }
  return under;
}

}  // namespace

std::unique_ptr<EffectRenderer> EffectRenderer::Create(const EffectSettings& f, RandomDraw random) {
  auto frameSize = PixelBlockBytes(f.width, f.height, 4);
  if (!frameSize) return nullptr;
  auto r = std::unique_ptr<EffectRenderer>(new EffectRenderer);
  EffectState& s = r->state_;
  s.width = f.width;
  s.height = f.height;
  s.mode = f.mode;
  s.colourA = f.colourA;
  s.colourB = f.colourB;
  // Shifted by one so that step[n] in the state is step n.
  std::copy(f.steps.begin(), f.steps.end(), s.step.begin() + 1);
  s.random = std::move(random);
  if (f.picture) s.source = DibFromPixels(*f.picture);
  // An unknown kind leaves kind_ empty, so advance and draw do nothing and frame() returns null.
  if (f.kind < 0 || f.kind >= kEffectKinds) return r;
  const KindRow& kind = kKinds[f.kind];
  if (kind.needsPicture && !s.source) return r;
  r->kind_ = kind.make(s);
  r->advance();
  return r;
}

void EffectRenderer::advance() {
  if (kind_) kind_->advance(state_);
}

const DibFrame* EffectRenderer::frame() const {
  return kind_ && !kind_->projects() ? &state_.frame : nullptr;
}

void EffectRenderer::draw(Canvas& canvas, const Rect& target) const {
  if (!kind_ || target.isEmpty()) return;
  if (!kind_->projects()) {
    DrawDib(canvas, state_.frame, target);
    return;
  }
  if (!PixelBlockBytes(target.width(), target.height(), 4)) return;
  const int32_t tw = int32_t(target.width()), th = int32_t(target.height());
  const std::vector<Rect> parts = canvas.surfaceParts(target);
  if (parts.empty()) return;
  if (parts.size() == 1) {
    // One visible part: the points go straight onto the surface, the rest of it being
    // what a copy of the area would have carried there and back.
    Surface32& s = canvas.surface();
    const Rect& part = parts.front();
    const Point o = canvas.windowOrigin();
    const int32_t left = int32_t(int64_t(part.left) + o.x - target.left);
    // Canvas rows count from the target's bottom, so a part reaching the target's bottom edge
    // starts at row 0.
    const int32_t bottomRow = int32_t(th - (int64_t(part.bottom) + o.y - target.top));
    const int32_t topRow = int32_t(th - (int64_t(part.top) + o.y - target.top));
    // Starts at the part's bottom surface row with a negative row step, so moving up one canvas
    // row moves up the surface.
    uint32_t* corner = s.pixels.data() + size_t(part.bottom - 1) * size_t(s.width) + size_t(part.left);
    kind_->project(state_, {corner, -s.width, tw, th, left, left + (part.right - part.left), bottomRow, topRow});
    return;
  }
  // With several visible parts, the kind draws onto a copy of what lies under the whole target,
  // and that copy is then drawn back.
  DibFrame under = PixelsUnder(canvas, target);
  kind_->project(state_, {under.pixels.data(), tw, tw, th, 0, tw, 0, th});
  DrawDib(canvas, under, target);
}

}  // namespace ksx
