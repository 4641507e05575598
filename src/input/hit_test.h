#pragma once
// Which object is under the pointer: each object's hit shape, the topmost object of a
// page, and the layers in the order the pointer consults them. Nothing here allocates
// on the way, so a mouse move can ask as often as it likes.
#include <array>
#include <cstddef>

#include "base/geometry.h"
#include "document/page_manager.h"
#include "document/page_object.h"

namespace ksx {

// Whether a press on the object drags its view: an `Image` in view mode, not centred,
// with the drag-scroll flag.
bool CanDragView(const PageObject& object);

// Whether the object takes part in hit testing: it is neither a `Group` nor hidden, and
// it is active, a `Paragraph`, or an `Image` view that can be dragged.
bool IsMouseCandidate(const PageObject& object);

// Whether `p` (client pixels) lies on the object's hit shape while the object is shown
// moved by `offset` on top of its display offset: the rectangle, narrowed by the shaped
// button's coverage, the polygon, the picture, its coverage mask or its key colour.
bool HitShapeContains(const PageObject& object, Point p, Point offset = {});

// Whether `p` hits `object` as the pointer sees it: a reference within its own
// rectangle (which drawing sizes to the target) through the shape of the object it
// shows, placed as drawn; its rectangle alone when the target is missing.
bool HitsObject(CPageManager& pages, const PageObject& object, Point p);

// The last object of `page` in drawing order that is a candidate and is hit; none when
// nothing is. Display offsets are set only while a page is drawn, so the search reads
// rectangles as they are stored.
PageObject* TopmostObject(CPageManager& pages, const Page& page, Point p);

// The pages the pointer consults, topmost first: the master layer, the current page and
// the master page; only the current page itself when it is one of the masters; none
// without a current page, since nothing is shown then.
struct PointerPages {
  std::array<Page*, 3> pages{};
  size_t count = 0;
  Page* const* begin() const { return pages.data(); }
  Page* const* end() const { return pages.data() + count; }
};
PointerPages PagesUnderPointer(const CPageManager& pages);

// The first object found in that order, with the page that holds it.
struct PointerHit {
  Page* page = nullptr;
  PageObject* object = nullptr;
};
PointerHit ObjectUnderPointer(CPageManager& pages, Point p);

}  // namespace ksx
