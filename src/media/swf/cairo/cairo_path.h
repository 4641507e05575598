#pragma once
// A shape's outline as a cairo path: the movie's quadratic curves raised to cubics.
#include <cairo.h>

#include "media/swf/swf_shape.h"

namespace ksx::swf {

inline void AddPath(cairo_t* cr, const Path& path) {
  PointF pen;
  for (const PathOp& op : path) {
    if (op.kind == PathOp::Move) {
      cairo_move_to(cr, op.to.x, op.to.y);
    } else if (op.kind == PathOp::Line) {
      cairo_line_to(cr, op.to.x, op.to.y);
    } else {
      const PointF c = op.control;
      cairo_curve_to(cr, pen.x + 2.0 / 3 * (c.x - pen.x), pen.y + 2.0 / 3 * (c.y - pen.y),
                     op.to.x + 2.0 / 3 * (c.x - op.to.x), op.to.y + 2.0 / 3 * (c.y - op.to.y), op.to.x, op.to.y);
    }
    pen = op.to;
  }
}

}  // namespace ksx::swf
