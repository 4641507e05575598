#pragma once
// Asking the window to repaint, as every layer that changes what is shown does: the
// script engine, the mouse routing and the edit boxes share this one interface.
#include "base/geometry.h"

namespace ksx {

class RepaintHost {
 public:
  virtual ~RepaintHost() = default;
  // Client rectangles to repaint; `erase` repaints the background under them too.
  virtual void invalidate(const Rect& rect, bool erase) = 0;
  virtual void invalidateWindow() = 0;
};

}  // namespace ksx
