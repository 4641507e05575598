/*
 * Keeps a viewer for each Panorama object, paints the shown ones over their rectangles and routes
 * mouse input to them. makeViewer attaches a viewer once per object; when the picture fails to
 * load, its view stays null and Shown skips the object everywhere. A left press either follows the
 * view's link, by running a script of the target object, or starts a drag. During a drag, dragged_
 * holds the object, the mouse is captured, and a loop timer calls onTimer, which repaints whenever
 * tick reports a change. The page events that close, reset, hide or remove the dragged object end
 * the drag through stopDragging.
 */
#include "app/panorama_host.h"

#include <array>
#include <iterator>

#include "app/message_loop.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "app/window_interaction.h"
#include "document/document.h"
#include "input/cursors.h"
#include "platform/input_event.h"
#include "render/panorama/panorama_draw.h"

namespace ksx {
namespace {

// Painted and hit only when visible, with a viewer and a loaded view; a failed load leaves the
// view null.
bool Shown(const PageObject& object) {
  return object.kind == ObjectKind::Panorama && object.hidden == 0 && object.run.panorama &&
         object.run.panorama->view;
}

// Built on first use by copying one built-in cursor per entry of kPanCursorIds; a PanCursor value
// indexes this array, so the enum's order must follow kPanCursorIds.
const CursorImage& PanCursorImage(PanCursor cursor) {
  static const auto images = [] {
    std::array<CursorImage, std::size(kPanCursorIds)> all;
    for (size_t i = 0; i < all.size(); ++i) all[i] = *BuiltInCursor(kPanCursorIds[i]);
    return all;
  }();
  return images[size_t(cursor)];
}

// Client point to view-local point: a click at (130, 90) on an object whose rectangle starts at
// (100, 50) gives (30, 40).
Point InView(const PageObject& object, const InputEvent& event) {
  return {event.x - object.rect.left, event.y - object.rect.top};
}

}  // namespace

PanoramaHost::PanoramaHost(PlayerContext& context) : p_(context) { context.participants.add(*this); }

// Stops the pan timer so that no tick reaches a destroyed host.
PanoramaHost::~PanoramaHost() { p_.loop.killTimer(kTimerPanorama); }

void PanoramaHost::makeViewer(PageObject& object) {
  // An object that already has a viewer keeps it, with its pan state, when its page starts again.
  if (object.kind != ObjectKind::Panorama || object.run.panorama) return;
  auto viewer = std::make_shared<PanoramaViewer>();
  // The viewer is attached before loading, so a failed load is reported once and not retried on
  // later starts.
  object.run.panorama = viewer;
  const PanoramaSettings settings = PanoramaSettingsOf(object);
  const std::string name = p_.app.expandPath(settings.file);
  // When the path does not resolve, the loader gets an empty path along with the expanded name.
  auto picture = LoadPanoramaPicture(p_.app.resolve(name).value_or(std::string()), name);
  // The string alternative is the failure text; it is shown and the view stays null.
  if (auto* failed = std::get_if<std::string>(&picture)) {
    p_.scripts.showMessage(*failed);
    return;
  }
  viewer->view = PanoramaView::Make(std::get<PixelBuffer>(picture), settings);
}

void PanoramaHost::startMasters(Page& master) {
  for (auto& object : master.objects) makeViewer(*object);
}

void PanoramaHost::startObject(Page&, PageObject& object) {
  makeViewer(object);
  if (Shown(object)) p_.loop.invalidate(object.rect);
}

void PanoramaHost::closeObject(Page&, PageObject& object) {
  if (&object == dragged_) stopDragging();
}

void PanoramaHost::resetPage(Page& page) {
  for (auto& object : page.objects)
    if (object.get() == dragged_) stopDragging();
}

void PanoramaHost::objectRemoved(Page&, PageObject& object) {
  if (&object == dragged_) stopDragging();
}

void PanoramaHost::showHostedViews(Page&, PageObject& object, bool visible) {
  if (object.kind != ObjectKind::Panorama) return;
  if (!visible && &object == dragged_) stopDragging();
  p_.loop.invalidate(object.rect);
}

void PanoramaHost::moveHostedViews(Page&, PageObject& object) {
  if (Shown(object)) p_.loop.invalidate(object.rect);
}

void PanoramaHost::paintOver(Canvas& canvas) {
  CPageManager& pages = p_.doc.pages;
  // Master page, then current page, then master layer, so later layers are drawn over earlier
  // ones.
  for (Page* page : {pages.masterPage.get(), pages.currentPage, pages.masterLayer.get()}) {
    if (!page) continue;
    for (auto& object : page->objects)
      if (Shown(*object)) DrawPanorama(canvas, p_.fonts, *object->run.panorama, {object->rect.left, object->rect.top});
  }
}

PageObject* PanoramaHost::viewerAt(Point at) {
  CPageManager& pages = p_.doc.pages;
  // The reverse of the paint order, and each page's objects from last to first, so the first hit
  // is the viewer drawn on top.
  for (Page* page : {pages.masterLayer.get(), pages.currentPage, pages.masterPage.get()}) {
    if (!page) continue;
    for (auto it = page->objects.rbegin(); it != page->objects.rend(); ++it)
      if (Shown(**it) && (*it)->rect.contains(at)) return it->get();
  }
  return nullptr;
}

bool PanoramaHost::takeInput(const InputEvent& event) {
  const bool mouse = event.kind == InputKind::MouseMove || event.kind == InputKind::MouseDown ||
                     event.kind == InputKind::MouseUp || event.kind == InputKind::MouseDoubleClick;
  // A transition covers the page and its viewers.
  if (!mouse || p_.participants.transitionPlaying()) return false;
  // While dragging the viewer has the mouse, wherever the pointer goes.
  PageObject* object = dragged_ ? dragged_ : viewerAt({event.x, event.y});
  // Outside every viewer the event is left to the other participants.
  if (!object) return false;
  PanoramaView& view = *object->run.panorama->view;
  const bool left = event.button == MouseButton::Left;
  switch (event.kind) {
    case InputKind::MouseDown:
    case InputKind::MouseDoubleClick:
      // A right press, or any press during a drag, breaks out and is consumed without effect.
      if (left && !dragged_) return press(*object, InView(*object, event));
      break;
    case InputKind::MouseMove:
    {
      // Without a link the window's own cursor shows: the arrow.
      const PanCursor cursor = view.move(InView(*object, event)).value_or(PanCursor::Arrow);
      // The arrow uses the system cursor; every other pan cursor uses its built-in image.
      if (cursor == PanCursor::Arrow)
        p_.services.display.setCursor(SystemCursor::Arrow);
      else
        p_.interaction.setCursor(PanCursorImage(cursor));
      break;
    }
    case InputKind::MouseUp:
      // Only the left release ends a drag; other releases are swallowed.
      if (left && dragged_) stopDragging();
      break;
    default:
      break;
  }
  // Every mouse event that reached a viewer is consumed here.
  return true;
}

bool PanoramaHost::press(PageObject& object, Point at) {
  PanoramaView& view = *object.run.panorama->view;
  // A true result means a link was hit: its target is looked up in the current page only, and
  // nothing runs when no object matches.
  if (view.press(at)) {
    Page* page = p_.doc.pages.currentPage;
    if (PageObject* target = page ? page->find(view.linkTarget(), true) : nullptr)
      p_.scripts.runScript(target->script(2), *page, target);
    return true;
  }
  // Mouse capture keeps moves and the release arriving while the pointer is outside the window.
  dragged_ = &object;
  p_.services.display.captureMouse(true);
  p_.loop.setTimer(kTimerPanorama, kPanTickMs);
  p_.interaction.setCursor(PanCursorImage(PanCursor::Still));
  return true;
}

void PanoramaHost::stopDragging() {
  // Returns at once when nothing is dragged, so callers need not check first.
  if (!dragged_) return;
  // The view may already be gone; release is called only when it exists.
  if (dragged_->run.panorama && dragged_->run.panorama->view) dragged_->run.panorama->view->release();
  dragged_ = nullptr;
  p_.services.display.captureMouse(false);
  p_.loop.killTimer(kTimerPanorama);
}

void PanoramaHost::onTimer() {
  // A tick left over after the drag ended stops the timer.
  if (!dragged_) {
    p_.loop.killTimer(kTimerPanorama);
    return;
  }
  // Only a tick that reports a change repaints the dragged object's rectangle.
  if (dragged_->run.panorama->view->tick()) p_.loop.invalidate(dragged_->rect);
}

}  // namespace ksx
