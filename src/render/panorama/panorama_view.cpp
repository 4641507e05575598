/*
 * Builds and runs a panorama view. Make checks the sizes and works out, for each view pixel, the
 * picture column and row it shows, so paint only adds the current pan and copies pixels. Press,
 * move and tick form the drag loop: press records the start point, move turns the distance from it
 * into a pan speed and a cursor, and each tick adds that speed to the pan. A configured link is
 * drawn at its picture column shifted by the pan.
 */
#include "render/panorama/panorama_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "codecs/jpeg_decoder.h"
#include "codecs/surface_ops.h"

namespace ksx {
namespace {

constexpr uint32_t kLinkLeftMark = 0xFFE6F07Du;   // 230, 240, 125
constexpr uint32_t kLinkRightMark = 0xFF82F0FFu;  // 130, 240, 255
constexpr int32_t kStraightDrag = 9;              // vertical pixels a sideways drag may stray

// Compares the last four characters without regard to case; only names that pass are decoded.
bool EndsWithJpg(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".JPG";
}

bool MarksLink(const PanoramaSettings& f) { return f.linkTarget == "~~" && f.linkWidth != 0; }

}  // namespace

std::variant<PixelBuffer, std::string> LoadPanoramaPicture(const std::filesystem::path& resolved,
                                                           const std::string& name) {
  // Any other name, or a JPEG that fails to load, gives the error text.
  if (EndsWithJpg(name))
    if (auto picture = LoadJpegFile(resolved)) return std::move(*picture);
  return "Cannot open image " + name;
}

std::optional<PanoramaView> PanoramaView::Make(const PixelBuffer& picture, const PanoramaSettings& f) {
  if (!PixelBlockBytes(f.width, f.height, 4) || !PixelBlockBytes(picture.width, picture.height, 4) ||
      picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3)
    return std::nullopt;
  PanoramaView v;
  v.fields_ = f;
  v.width_ = f.width;
  v.height_ = f.height;
  v.pictureWidth_ = picture.width;
  v.pictureHeight_ = picture.height;
  v.picture_ = PixelsToSurface(picture).pixels;

  const int64_t w = f.width, h = f.height, pw = picture.width, ph = picture.height;
  // Clamped to 1..179 degrees so the tangent stays finite; 90 degrees gives t = 1.
  const double fov = std::clamp(f.fieldOfView, 1, 179) * std::numbers::pi / 180;
  const double t = std::tan(fov / 2), sx = 2 * t / double(w), sy = 2 * t / double(h);
  const double k1 = f.columnWarp != 0 ? f.columnWarp : double(w / 4), k2 = double(h / 4);
  v.columnMap_.resize(size_t(w));
  for (int64_t j = 0; j < w; ++j) {
    // A true modulo: a warp of several picture widths still lands inside the picture.
    const int64_t c = j + int64_t(std::sin(double(j) * sx - t) * k1);
    // With t = 1, a 400-wide view and a warp of 100, column 0 gets trunc(sin(-1) * 100) = -84,
    // which maps to 916 in a 1000-wide picture.
    v.columnMap_[size_t(j)] = int32_t((c % pw + pw) % pw);
  }
  // Centres the view vertically: a 600-high picture and a 300-high view start at row 150.
  const int64_t g = ph - h > 1 ? std::clamp<int64_t>((ph - h) / 2, 0, ph - 1) : 0;
  v.rowMap_.resize(size_t(w * h));
  for (int64_t i = 0; i < h; ++i) {
    const double rowWave = std::sin(double(i) * sy - t) * k2;
    for (int64_t j = 0; j < w; ++j) {
      const double row = double(g) + std::trunc(std::cos(double(j) * sx - t) * rowWave + double(i));
      v.rowMap_[size_t(i * w + j)] = int32_t(std::clamp(row, double(INT32_MIN / 2), double(INT32_MAX / 2)));
    }
  }
  // This is the middle entry of row 0; its absolute value bounds the vertical pan in tick.
  v.verticalLimit_ = v.rowMap_[size_t(w / 2)];
  return v;
}

void PanoramaView::paint(Surface32& view) const {
  view.width = width_;
  view.height = height_;
  view.pixels.resize(size_t(width_) * size_t(height_));
  const int64_t pw = pictureWidth_, ph = pictureHeight_;
  const int32_t* columns = columnMap_.data();
  for (int32_t i = 0; i < height_; ++i) {
    const int32_t* rows = rowMap_.data() + size_t(i) * size_t(width_);
    uint32_t* out = view.pixels.data() + size_t(i) * size_t(width_);
    for (int32_t j = 0; j < width_; ++j) {
      const int64_t y = int64_t(rows[j]) + panY_;
      if (y < 0 || y >= ph) {
        out[j] = kPanoramaOutside;
        continue;
      }
      int64_t x = columns[j] + int64_t(panX_);
      // Tick keeps the pan inside the picture width, so a single subtraction wraps the column.
      if (x >= pw) x -= pw;
      out[j] = picture_[size_t(y * pw + x)];
    }
  }
  if (!MarksLink(fields_)) return;
  const int64_t b = linkLeft();
  auto strip = [&](int64_t left, uint32_t colour) {
    for (int64_t x = std::max<int64_t>(left, 0); x < std::min<int64_t>(left + 2, width_); ++x)
      for (int32_t i = 0; i < height_; ++i) view.pixels[size_t(i) * size_t(width_) + size_t(x)] = colour;
  };
  strip(b, kLinkLeftMark);
  // Draws two-pixel strips at each end of the link, clipped to the view.
  strip(b + fields_.linkWidth - 1, kLinkRightMark);
}

std::optional<std::string> PanoramaView::markText() const {
  if (!MarksLink(fields_)) return std::nullopt;
  return "<- " + std::to_string(panX_);
}

int64_t PanoramaView::linkLeft() const {
  int64_t b = int64_t(fields_.linkColumn) - panX_;
  // Wraps a link that has scrolled far off the left: column 50, pan 900, width 40 and picture
  // width 1000 give -850, then 150.
  if (b < -int64_t(fields_.linkWidth)) b += pictureWidth_;
  return b;
}

bool PanoramaView::onLink(int32_t x) const {
  if (!hasLink()) return false;
  const int64_t b = linkLeft();
  return b < x && x < b + fields_.linkWidth;
}

bool PanoramaView::press(Point at) {
  // A press on the link starts no drag and is reported to the caller by returning true.
  if (onLink(at.x)) return true;
  dragging_ = true;
  pressAt_ = at;
  speedX_ = speedY_ = 0;
  return false;
}

std::optional<PanCursor> PanoramaView::move(Point at) {
  if (!dragging_) {
    if (!hasLink()) return std::nullopt;
    return onLink(at.x) ? PanCursor::Hand : PanCursor::Arrow;
  }
  speedX_ = at.x - pressAt_.x;
  // Inverted so that dragging up gives a positive speed; the speed grows with the distance from
  // the press point.
  speedY_ = pressAt_.y - at.y;
  if (speedX_ == 0 && speedY_ == 0) return PanCursor::Still;
  if (speedX_ != 0 && std::abs(speedY_) <= kStraightDrag) return speedX_ > 0 ? PanCursor::Right : PanCursor::Left;
  return speedY_ > 0 ? PanCursor::Up : PanCursor::Down;
}

bool PanoramaView::tick() {
  if (speedX_ == 0 && speedY_ == 0) return false;
  const int64_t x = int64_t(panX_) + speedX_;
  // Past either end, the horizontal pan jumps to the other end instead of wrapping by the
  // overshoot. The vertical pan stays within the limit.
  panX_ = x >= pictureWidth_ ? 0 : x < 0 ? pictureWidth_ - 1 : int32_t(x);
  panY_ = int32_t(std::clamp<int64_t>(int64_t(panY_) + speedY_, -int64_t(std::abs(verticalLimit_)),
                                      std::abs(int64_t(verticalLimit_))));
  return true;
}

}  // namespace ksx
