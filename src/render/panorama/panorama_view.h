#pragma once
// The panorama viewer's pixels: a wide picture seen through a view that warps it so it
// looks curved, panned sideways (wrapping round) and up and down, with one clickable
// column range, the link.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/geometry.h"
#include "base/pixels.h"
#include "render/panorama/panorama_settings.h"

namespace ksx {

inline constexpr uint32_t kPanoramaOutside = 0xFF808080u;  // rows above or below the picture
inline constexpr int32_t kPanTickMs = 50;                  // timer 1 while dragging

// The picture a panorama shows: only names ending in ".JPG" (any case) are read. On
// failure, the message the user sees ("Cannot open image " and the name).
std::variant<PixelBuffer, std::string> LoadPanoramaPicture(const std::filesystem::path& resolved,
                                                           const std::string& name);

enum class PanCursor { Still, Left, Right, Up, Down, Hand, Arrow };

class PanoramaView {
 public:
  // None for a view or picture below 1 × 1 or too large. The field of view is kept
  // within 1 … 179 degrees.
  static std::optional<PanoramaView> Make(const PixelBuffer& picture, const PanoramaSettings& fields);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t panX() const { return panX_; }
  int32_t panY() const { return panY_; }
  int32_t verticalLimit() const { return verticalLimit_; }
  const std::vector<int32_t>& columnMap() const { return columnMap_; }
  // Panorama row of view pixel (column j, row i), before the vertical pan.
  int32_t rowMap(int32_t i, int32_t j) const { return rowMap_[size_t(i) * size_t(width_) + size_t(j)]; }

  // The view as it shows now: `view` becomes width × height (rows top to bottom). With
  // the link target "~~" (an author's aid) the link's edges are marked as well.
  void paint(Surface32& view) const;
  // With those marks, the text written in black at the view's top-left ("<- " and the
  // pan); none otherwise.
  std::optional<std::string> markText() const;
  // The view's column where the link starts now, and whether view column x is on it.
  int64_t linkLeft() const;
  bool onLink(int32_t x) const;
  bool hasLink() const { return !fields_.linkTarget.empty(); }
  const std::string& linkTarget() const { return fields_.linkTarget; }

  // The mouse. A press on the link runs the link's script (true) and nothing else;
  // elsewhere it starts dragging (false): the caller captures the mouse, shows the
  // still cursor and runs `tick` every kPanTickMs until the release.
  bool press(Point at);
  // The cursor to show, if this move changes it: while dragging, the drag's direction;
  // otherwise the hand over the link and the arrow elsewhere, when there is a link.
  std::optional<PanCursor> move(Point at);
  void release() { dragging_ = false; }
  bool dragging() const { return dragging_; }
  // Pans by the drag's speed; true when the view changed.
  bool tick();

 private:
  PanoramaSettings fields_;
  int32_t width_ = 0, height_ = 0;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  std::vector<uint32_t> picture_;  // surface pixels, rows top to bottom
  std::vector<int32_t> columnMap_;
  std::vector<int32_t> rowMap_;
  int32_t verticalLimit_ = 0;
  int32_t panX_ = 0, panY_ = 0;
  bool dragging_ = false;
  Point pressAt_;
  int32_t speedX_ = 0, speedY_ = 0;
};

}  // namespace ksx
