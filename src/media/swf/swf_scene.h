#pragma once
// One frame as the renderer draws it: shapes with their matrices (to output pixels) and
// colour transforms, texts in device fonts, and mask brackets, in drawing order. Plain
// data, so the renderer module needs no more of the player than this.
#include <cstdint>
#include <string>
#include <vector>

#include "media/swf/swf_movie.h"

namespace ksx::swf {

enum class Quality : uint8_t { Low, Medium, High, Best };

struct DeviceText {
  std::string text;  // lines separated by '\n'
  std::string font;
  double size = 12;  // twips in the text's own space
  bool bold = false, italic = false;
  Rgba colour;
  TwipsRect bounds;
  TextAlign align = TextAlign::Left;
  bool wordWrap = false;
  double leading = 0;
};

struct SceneItem {
  // BeginMask: the items up to EndMask draw a mask, not pixels; the items after it up
  // to EndMasked show only where the mask is.
  enum Kind : uint8_t { Shape, Text, BeginMask, EndMask, EndMasked } kind = Shape;
  const ShapeGeometry* geometry = nullptr;
  Matrix matrix;  // item space to output pixels
  ColourTransform colour;
  bool solid = false;  // every fill in `solidColour` (glyphs)
  Rgba solidColour;
  uint32_t text = 0;  // index into Scene::texts
};

struct Scene {
  int32_t width = 0, height = 0;
  Rgba background;
  Quality quality = Quality::High;
  std::vector<SceneItem> items;
  std::vector<DeviceText> texts;
  const Movie* movie = nullptr;  // the bitmaps that fills name
};

}  // namespace ksx::swf
