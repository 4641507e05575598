/*
 * Finds the part of a hosted child view that is still visible. It collects the covered rectangle
 * of every shown object drawn after the view and subtracts their union from the view's own
 * rectangle. Which objects count as drawn after depends on the page that holds the view. On the
 * master layer, only its own later objects count. On the master page, the whole master layer, the
 * current page (when it is a different page) and its own later objects count. On any other page,
 * the whole master layer and its own later objects count.
 */
#include "render/child_view_region.h"

#include <vector>

#include "render/image_draw.h"

namespace ksx {
namespace {

// A rectangle's border is drawn on its right and bottom edges too.
Rect CoveredArea(const PageObject& o) {
  const Rect r = BoundingRect(o);
  // For example, a rectangle bounded by 10,10,20,20 covers 10,10,21,21.
  return o.kind == ObjectKind::Rectangle ? Rect{r.left, r.top, r.right + 1, r.bottom + 1} : r;
}

bool Covers(const PageObject& o) {
  return !o.hidden && o.kind != ObjectKind::Script && o.kind != ObjectKind::Group;
}

void AddFrom(const Page& page, size_t first, std::vector<Rect>& above) {
  for (size_t i = first; i < page.objects.size(); ++i)
    if (Covers(*page.objects[i])) above.push_back(CoveredArea(*page.objects[i]));
}

size_t IndexAfter(const Page& page, const PageObject& object) {
  for (size_t i = 0; i < page.objects.size(); ++i)
    if (page.objects[i].get() == &object) return i + 1;
  // When the object is not on the page, this returns the object count, so AddFrom adds nothing
  // from that page.
  return page.objects.size();
}

}  // namespace

Rect BoundingRect(const PageObject& object) { return ImageBoundingRect(object); }

Region ChildViewRegion(const CPageManager& pages, const Page& page, const PageObject& object) {
  std::vector<Rect> above;
  const size_t after = IndexAfter(page, object);
  if (&page == pages.masterLayer.get()) {
    AddFrom(page, after, above);
  } else if (&page == pages.masterPage.get()) {
    if (pages.masterLayer) AddFrom(*pages.masterLayer, 0, above);
    if (pages.currentPage && pages.currentPage != &page) AddFrom(*pages.currentPage, 0, above);
    AddFrom(page, after, above);
  } else {
    if (pages.masterLayer) AddFrom(*pages.masterLayer, 0, above);
    AddFrom(page, after, above);
  }
  return Region(object.rect).subtract(Region::FromRects(above));
}

}  // namespace ksx
