/*
 * Draws an animated GIF object's current frame over what the previous frame's disposal leaves, and
 * steps the frame index that the object's timer drives. DrawAnimatedGif clamps the stored index,
 * picks the keying from the object's fields and draws one or two frames at the object's top-left.
 * AdvanceAnimation and StartInterval turn frame delays and the speed field into timer intervals.
 * The current-frame field is shared state: drawing may reset it to 0, and each tick writes the
 * next index.
 */
#include "render/animated_gif_draw.h"

#include <algorithm>
#include <optional>

#include "base/numbers.h"
#include "codecs/gif_decoder.h"
#include "document/object_fields/animated_gif_fields.h"

namespace ksx {
namespace {

// The sum saturates to the int32 range, so large frame offsets clamp instead of wrapping.
int32_t Moved(int32_t at, int64_t by) { return SaturateTo<int32_t>(int64_t(at) + by); }

// How frame n is keyed: the key colour, and the colour its transparent entry reads.
struct Keying {
  bool on = false;
  ColorRef key = 0;
  std::optional<uint32_t> transparentAs;
};

Keying KeyingOf(const PageObject& o, const GifFrame& frame) {
  const AnimatedGifFields fields{o};
  if (fields.ownTransparency() != 0) {
    // The animation's own transparency, whatever the colour-key flag says.
    if (!frame.transparentIndex) return {};
    return {true, frame.colour(*frame.transparentIndex), std::nullopt};
  }
  if (fields.keyed() == 0) return {};
  // Transparent pixels take colour A, so they go out together with it.
  return {true, fields.keyColour(), fields.keyColour()};
}

void DrawFrame(Canvas& canvas, const GifAnimation& gif, size_t n, Point origin, bool keyed, ColorRef key,
               std::optional<uint32_t> transparentAs) {
  const GifFrame& frame = gif.frames[n];
  const Point at{Moved(origin.x, frame.left), Moved(origin.y, frame.top)};
  const Rect area{at.x, at.y, Moved(at.x, frame.width), Moved(at.y, frame.height)};
  // Empty or invisible frames are skipped before their picture is built.
  if (area.isEmpty() || !canvas.isVisible(area)) return;
  const PixelBuffer& picture = gif.picture(n, transparentAs);
  if (picture.empty()) return;
  if (keyed)
    canvas.drawPixelsKeyed(picture, at, key);
  else
    canvas.drawPixels(picture, at);
}

}  // namespace

void DrawAnimatedGif(DrawContext& context, PageObject& o) {
  const AnimatedGifFields fields{o};
  const GifAnimation* gif = o.run.animation.get();
  if (!gif || gif->frames.empty()) return;
  // An out-of-range or negative index is written back as 0, so the animation restarts.
  if (fields.currentFrame() < 0 || size_t(fields.currentFrame()) >= gif->frames.size()) fields.currentFrame() = 0;
  const size_t n = size_t(fields.currentFrame());
  const GifFrame& frame = gif->frames[n];
  const Rect r = VisualRect(o);
  const Point origin{r.left, r.top};
  const Keying keying = KeyingOf(o, frame);
  Canvas& canvas = context.canvas;

  if (n > 0) {
    // The disposal that counts is the previous frame's; e.g. for n = 3, frame 2's disposal decides
    // what is drawn first.
    switch (gif->frames[n - 1].disposal) {
      case 2:  // restore to the background colour
        if (!keying.on)
          canvas.fillRect({origin.x, origin.y, Moved(origin.x, frame.width), Moved(origin.y, frame.height)},
                          gif->backgroundColour());
        break;
      case 3:  // restore to what was there before: the frame before the last one
        // For n = 1 this draws frame 0, and that frame is keyed but does not map its transparent
        // entry.
        DrawFrame(canvas, *gif, n >= 2 ? n - 2 : 0, origin, keying.on, keying.key, std::nullopt);
        break;
      default:
        break;
    }
  }
  DrawFrame(canvas, *gif, n, origin, keying.on, keying.key, keying.transparentAs);
}

FrameStep AdvanceAnimation(PageObject& o) {
  const AnimatedGifFields fields{o};
  FrameStep step;
  const GifAnimation* gif = o.run.animation.get();
  if (!gif || gif->frames.empty()) {
    step.stopped = true;
    return step;
  }
  const int64_t count = int64_t(gif->frames.size());
  // A negative index restarts at 0; e.g. -5 gives 0, while with 4 frames, index 3 gives 4, which
  // wraps or stops.
  int64_t next = std::max<int64_t>(int64_t(fields.currentFrame()) + 1, 0);
  if (next >= count) {
    if (fields.loop() == 0) {
      fields.currentFrame() = int32_t(count - 1);
      step.stopped = true;
      step.hide = fields.hideAtEnd() != 0;
      step.runScript = fields.scriptAtEnd() != 0;
      return step;
    }
    next = 0;
  }
  fields.currentFrame() = int32_t(next);
  // A looping single frame without a delay still waits a little between ticks.
  step.nextInterval = FrameInterval(std::max(FrameDelay(*gif, size_t(next)), 1), fields.speedPercent());
  return step;
}

int32_t StartInterval(const PageObject& o) {
  const AnimatedGifFields fields{o};
  const GifAnimation* gif = o.run.animation.get();
  if (!gif || gif->frames.empty()) return 0;
  return FrameInterval(FrameDelay(*gif, 0), fields.speedPercent());
}

}  // namespace ksx
