#pragma once
// The page drawn at its own size and shown larger: where it lands in the window (a
// whole multiple, or fitted with black bars), how window pointer positions map back to
// page pixels exactly, and the scaling of a changed part of the page into the window's
// picture.
#include <cstdint>

#include "base/geometry.h"
#include "base/pixels.h"

namespace ksx {

enum class ScaleFilter { Nearest, Smooth };

// What the user asked for: a whole factor, or the largest picture that fits.
struct ScaleRequest {
  int32_t factor = 0;  // 0: the default, the largest whole multiple up to kDefaultMaxFactor
  bool fit = false;
  ScaleFilter filter = ScaleFilter::Nearest;
};

inline constexpr int32_t kDefaultMaxFactor = 2;

class Presentation {
 public:
  Presentation() = default;
  // The page of pageW × pageH shown over `target` of a window of windowW × windowH.
  Presentation(int32_t pageW, int32_t pageH, Rect target, int32_t windowW, int32_t windowH);

  // The page at `factor` times its size, the window just around it.
  static Presentation Multiple(int32_t pageW, int32_t pageH, int32_t factor);
  // The page as large as `windowW` × `windowH` holds it, its shape kept, centred.
  static Presentation Fit(int32_t pageW, int32_t pageH, int32_t windowW, int32_t windowH);

  // The page pixel under a window pixel; outside the page (over the bars) it lies
  // outside [0, page size), so nothing on the page is hit there.
  Point toPage(Point window) const;
  // The window pixels a page rectangle covers, with `filter`'s reach into neighbours.
  Rect toWindow(const Rect& page, ScaleFilter filter) const;

  int32_t pageWidth() const { return pageW_; }
  int32_t pageHeight() const { return pageH_; }
  int32_t windowWidth() const { return windowW_; }
  int32_t windowHeight() const { return windowH_; }
  const Rect& target() const { return target_; }

 private:
  int32_t pageW_ = 1, pageH_ = 1;
  Rect target_{0, 0, 1, 1};
  int32_t windowW_ = 1, windowH_ = 1;
};

// The largest whole factor, at least 1 and at most `maxFactor`, at which the page fits
// the area.
int32_t LargestFittingFactor(int32_t pageW, int32_t pageH, int32_t areaW, int32_t areaH, int32_t maxFactor);

// Redraws the window pixels that `dirtyPage` covers from `page`: bars black, the page
// scaled. `window` must be of the presentation's window size.
void PresentScaled(const Surface32& page, const Rect& dirtyPage, const Presentation& presentation, ScaleFilter filter,
                   Surface32& window);

}  // namespace ksx
