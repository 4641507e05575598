#pragma once
// The renderer of an `Effect` object: made on the object's first draw from its fields,
// it computes one frame per advance (timer 100) into a bitmap of its own, which the
// page paint draws into the object's rectangle.
#include <memory>

#include "render/effects/effect_settings.h"
#include "render/effects/effect_kind.h"

namespace ksx {

class Canvas;

class EffectRenderer {
 public:
  // None for a size below 1 × 1 or above the pixel-block ceiling. A renderer of an
  // unknown kind, or of a picture kind without its picture, draws nothing. The first
  // frame is computed here.
  static std::unique_ptr<EffectRenderer> Create(const EffectSettings& fields, RandomDraw random);

  void advance();
  // The current frame (rows bottom to top); none while the renderer draws nothing or
  // draws over the page instead (`Relief` in modes 0–2).
  const DibFrame* frame() const;
  // Draws into the object's rectangle: the frame copied, or stretched when the sizes
  // differ; `Relief` in modes 0–2 projects its points over what lies there.
  void draw(Canvas& canvas, const Rect& target) const;

 private:
  EffectState state_;
  std::unique_ptr<EffectKind> kind_;
};

}  // namespace ksx
