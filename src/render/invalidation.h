#pragma once
// The areas the player repaints after a change, shared by every part that changes
// what a page shows.
#include <array>

#include "document/page_object.h"
#include "render/child_view_region.h"

namespace ksx {

// Hover and press looks, pop-up menus hidden on release: the object's bounding
// rectangle grown by 2 pixels so its frame and focus marks go too.
inline Rect MouseLookArea(const PageObject& object) { return BoundingRect(object).inflate(2); }

// Before the window changes size with a border drawn, the two 2-pixel strips along the
// right and bottom edges of the client rectangle the border was drawn on, so no stale
// border line stays inside the new client area.
inline std::array<Rect, 2> BorderStrips(const Rect& borderClient) {
  return {Rect{borderClient.right - 2, borderClient.top, borderClient.right, borderClient.bottom},
          Rect{borderClient.left, borderClient.bottom - 2, borderClient.right, borderClient.bottom}};
}

}  // namespace ksx
