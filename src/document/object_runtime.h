#pragma once
// What a page object holds only while the player runs: how it is drawn right now,
// where the mouse left it, its transform state and the caches its drawing keeps.
// None of it is stored, so it never makes two records differ.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/pixels.h"

namespace ksx {

struct GifAnimation;  // decoded frames of an animated picture (codecs/gif_decoder.h)
struct EditState;     // an `EditBox`'s text, caret and selection (render/edit_state.h)
class EffectRenderer;  // an `Effect`'s animation (render/effects/effect_renderer.h)
struct PanoramaViewer;  // a `Panorama`'s viewer window (render/panorama/panorama_draw.h)

// The wrapped text of a paragraph and its scroll state.
struct ParagraphLayout {
  std::string text;
  std::vector<std::string> words;
  std::vector<std::string> lines;
  int32_t alignment = 0;
  Point origin;
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t firstLine = 0;
  int32_t visibleLines = 0;
  int32_t lineCount = 0;
  bool scrollBarShown = false;
  Rect thumb;
  bool upPressed = false, downPressed = false;
  bool pageUpPressed = false, pageDownPressed = false;
  bool thumbDragged = false;
};

// The transform state of an `Image`.
struct ImageTransform {
  bool started = false;  // the first transform operation sets the pivot and size
  double angle = 0;      // 0 ≤ angle < 360
  int32_t targetWidth = 0;
  int32_t targetHeight = 0;
  Point pivot;
  bool pivotSet = false;
  // What rounding took off the rectangle's last placement, so that turning step by step
  // does not walk the picture away from its pivot.
  double leftoverX = 0, leftoverY = 0;
  std::vector<Point> polygon;  // the current outline, following zoom and rotation
};

// A fade-out in progress: the level falls each tick and is drawn as the opacity; the
// opacity the object had comes back when the fade ends or is cancelled.
struct FadeState {
  bool running = false;
  double level = 0;
  double savedOpacity = 0;
};

struct ObjectRuntime {
  Point displayOffset;          // added to the rectangle while drawn through a reference
  bool drawnByReference = false;
  int32_t mouseState = 0;       // 0 normal, 1 pointer over, 2 pressed
  ImageTransform transform;
  std::vector<uint8_t> cells;   // `Matrix` cell values, row by row; empty until first use
  std::unique_ptr<ParagraphLayout> paragraph;   // made on first draw
  std::shared_ptr<const GifAnimation> animation;  // decoded when the object is read
  std::shared_ptr<EditState> edit;                // made on first draw
  std::shared_ptr<EffectRenderer> effect;         // made on first draw, never rebuilt
  std::shared_ptr<PanoramaViewer> panorama;       // made when its page first starts
  FadeState fade;
  // What a `Video`'s window shows while it stands over the object; null: the still shows.
  std::shared_ptr<const PixelBuffer> videoPicture;

  ObjectRuntime() = default;
  ObjectRuntime(const ObjectRuntime& o) { *this = o; }
  ObjectRuntime& operator=(const ObjectRuntime& o) {
    displayOffset = o.displayOffset;
    drawnByReference = o.drawnByReference;
    mouseState = o.mouseState;
    transform = o.transform;
    cells = o.cells;
    paragraph = o.paragraph ? std::make_unique<ParagraphLayout>(*o.paragraph) : nullptr;
    animation = o.animation;
    fade = o.fade;
    edit = nullptr;  // a copy edits afresh from its caption
    effect = nullptr;  // and animates afresh from its fields
    videoPicture = nullptr;  // and has no video window
    panorama = nullptr;  // and views its picture afresh
    return *this;
  }
  ObjectRuntime(ObjectRuntime&&) = default;
  ObjectRuntime& operator=(ObjectRuntime&&) = default;
  friend bool operator==(const ObjectRuntime&, const ObjectRuntime&) { return true; }
};

}  // namespace ksx
