#pragma once
// The part of a hosted child view (video, browser, list, ...) that objects drawn
// above it leave visible.
#include "base/region.h"
#include "document/page_manager.h"

namespace ksx {

// The rectangle every invalidation of the object uses.
Rect BoundingRect(const PageObject& object);

// The object's own area minus the bounding rectangles of everything drawn above it
// that is shown (scripts and groups never cover anything). `page` holds `object`.
Region ChildViewRegion(const CPageManager& pages, const Page& page, const PageObject& object);

}  // namespace ksx
