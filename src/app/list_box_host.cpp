/*
 * Keeps one ListBoxView for each shown list box object, paints it over the page and feeds it the
 * window's input. startMasters, startObject and showHostedViews create views through make.
 * closeObject, objectRemoved, resetPage and hiding remove them through destroy, which also drops
 * focus and capture. takeInput sends mouse events through routeMouse to the captured or topmost
 * view, and keys to the focused view. Both paths end in settle, which runs the object's scripts
 * for the view's queued events and then asks for a repaint. Views are keyed by PageObject pointer
 * and found by linear scan.
 */
#include "app/list_box_host.h"

#include <algorithm>
#include <array>

#include "app/message_loop.h"
#include "app/player_context.h"
#include "app/script_bridge.h"
#include "controls/list_box_view.h"
#include "document/object_fields/list_box_fields.h"
#include "document/page.h"
#include "document/page_object.h"
#include "platform/input_event.h"
#include "render/canvas.h"
#include "script/commands.h"

namespace ksx {
namespace {

// The keys a focused list uses; any other key goes on to the page.
constexpr std::array kListKeys{vk::kUp, vk::kDown, vk::kHome, vk::kEnd, vk::kPrior, vk::kNext, vk::kSpace};

// A nonzero field turns a setting on, except noScrollBar, which is inverted. The object's font is
// used only when customFont is set; otherwise the settings keep their own default.
controls::ListBoxSettings SettingsOf(const PageObject& object) {
  const ListBoxFields f{object};
  controls::ListBoxSettings s;
  s.border = f.border() != 0;
  s.clientEdge = f.clientEdge() != 0;
  s.staticEdge = f.staticEdge() != 0;
  s.modalFrame = f.modalFrame() != 0;
  s.scrollBar = f.noScrollBar() == 0;
  s.multiSelect = f.multiSelect() != 0;
  if (f.customFont() != 0) s.font = object.font;
  s.background = f.background();
  s.text = f.textColour();
  s.hideNumbers = f.hideNumbers() != 0;
  s.hideTimes = f.hideTimes() != 0;
  s.acceptDrops = f.acceptDrops() != 0;
  s.repaintEach = f.repaintEach() != 0;
  s.accurateMpeg = f.accurateMpeg() != 0;
  return s;
}

}  // namespace

ListBoxHost::ListBoxHost(PlayerContext& context) : ctx_(context) { context.participants.add(*this); }

ListBoxHost::~ListBoxHost() = default;

// Compares object identity. make stores only referenced objects, so find(nullptr) always returns
// null, which callers rely on when focused_ or captured_ is empty.
ListBoxHost::Hosted* ListBoxHost::find(const PageObject* object) {
  for (Hosted& h : views_)
    if (h.object == object) return &h;
  return nullptr;
}

ListBoxHost::Hosted* ListBoxHost::at(Point p) {
  // The view made last lies on top.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if (placeOf(*it).contains(p)) return &*it;
  return nullptr;
}

controls::ListBoxView* ListBoxHost::view(const PageObject& object) {
  Hosted* h = find(&object);
  return h ? h->view.get() : nullptr;
}

// The place is recomputed from page and object on every call, so hit tests and paints follow an
// object that has moved.
Rect ListBoxHost::placeOf(const Hosted& hosted) const { return ObjectArea(*hosted.page, *hosted.object); }

void ListBoxHost::make(Page& page, PageObject& object) {
  // Skipping objects that are already hosted keeps repeated show calls from making duplicates. The
  // view is sized from the object's rect: a rect from (10,20) to (110,220) gives a 100 by 200
  // view.
  if (object.kind != ObjectKind::ListBox || object.hidden != 0 || find(&object)) return;
  const Rect r = object.rect;
  views_.push_back({&page, &object,
                    std::make_unique<controls::ListBoxView>(ctx_.fonts, SettingsOf(object), r.right - r.left,
                                                            r.bottom - r.top)});
  ctx_.loop.invalidate(placeOf(views_.back()));
}

void ListBoxHost::destroy(const PageObject& object) {
  const auto it = std::find_if(views_.begin(), views_.end(), [&](const Hosted& h) { return h.object == &object; });
  if (it == views_.end()) return;
  // Invalidated before erase, because placeOf needs the entry. Focus and capture are cleared so
  // later lookups cannot reach a removed object.
  ctx_.loop.invalidate(placeOf(*it));
  views_.erase(it);
  if (focused_ == &object) focused_ = nullptr;
  if (captured_ == &object) captured_ = nullptr;
}

void ListBoxHost::settle(PageObject& object) {
  Hosted* h = find(&object);
  if (!h) return;
  Page& page = *h->page;
  // Each event's kind selects which of the object's scripts runs. A script may erase this view and
  // leave h dangling, so h is looked up again after each run. Events still pending when the view
  // is gone are dropped.
  for (const controls::ListBoxEvent& event : h->view->takeEvents()) {
    ctx_.scripts.runScript(object.script(controls::ScriptSlotOf(event.kind)), page, &object);
    // The script may have left the page or hidden the list.
    h = find(&object);
    if (!h) return;
  }
  if (h->view->needsPaint()) ctx_.loop.invalidate(placeOf(*h));
}

void ListBoxHost::repaintNow(const PageObject& object) {
  Hosted* h = find(&object);
  if (!h) return;
  // paintNow right after invalidate paints at once instead of waiting for the message loop to get
  // to it.
  ctx_.loop.invalidate(placeOf(*h));
  ctx_.loop.paintNow();
}

void ListBoxHost::setFocus(Hosted* hosted) {
  PageObject* next = hosted ? hosted->object : nullptr;
  // Focusing the already focused object does nothing, and null only clears the focus. Both the old
  // and the new view are invalidated so their focus look is redrawn.
  if (next == focused_) return;
  if (Hosted* before = find(focused_)) {
    before->view->setFocus(false);
    ctx_.loop.invalidate(placeOf(*before));
  }
  focused_ = next;
  if (hosted) {
    hosted->view->setFocus(true);
    ctx_.loop.invalidate(placeOf(*hosted));
  }
}

void ListBoxHost::startMasters(Page& master) {
  // Every master object is offered to make, which keeps only shown list boxes.
  for (const auto& object : master.objects) make(master, *object);
}

void ListBoxHost::startObject(Page& page, PageObject& object) { make(page, object); }

void ListBoxHost::resetPage(Page& page) {
  // Master lists live until their document goes; nothing may outlive it.
  std::vector<const PageObject*> gone;
  // The objects are collected first because destroy erases from views_, which would break this
  // loop's iteration.
  for (const Hosted& h : views_)
    if (h.page == &page) gone.push_back(h.object);
  for (const PageObject* object : gone) destroy(*object);
}

void ListBoxHost::closeObject(Page&, PageObject& object) { destroy(object); }

void ListBoxHost::objectRemoved(Page&, PageObject& object) { destroy(object); }

void ListBoxHost::showHostedViews(Page& page, PageObject& object, bool shown) {
  if (shown)
    make(page, object);
  else
    destroy(object);
}

void ListBoxHost::moveHostedViews(Page&, PageObject& object) {
  Hosted* h = find(&object);
  if (!h) return;
  const Rect r = object.rect;
  // Only the size goes to the view, since its position comes from placeOf at paint time. The whole
  // window is invalidated so the old place is cleared as well.
  h->view->resize(r.right - r.left, r.bottom - r.top);
  ctx_.scripts.invalidateWindow();
}

void ListBoxHost::paintOver(Canvas& canvas) {
  // Painted in views_ order, so the last view made ends up on top, matching the reverse search in
  // at().
  for (Hosted& h : views_) {
    const Rect place = placeOf(h);
    h.view->paint(canvas, {place.left, place.top});
  }
}

bool ListBoxHost::routeMouse(const InputEvent& event) {
  // A pointer passing over a list leaves it to the page: hover targets still follow it.
  if (event.kind == InputKind::MouseMove && !captured_) return false;
  const Point p{event.x, event.y};
  // While a capture is held, every mouse event goes to the capturing view, even outside it.
  // Positions are made local: a click at (130,45) on a view placed at (100,40) arrives as (30,5).
  Hosted* h = captured_ ? find(captured_) : at(p);
  if (!h) {
    if (event.kind == InputKind::MouseDown) setFocus(nullptr);
    return false;
  }
  PageObject& object = *h->object;
  const Rect place = placeOf(*h);
  const Point local{p.x - place.left, p.y - place.top};
  controls::ListBoxView& view = *h->view;
  switch (event.kind) {
    case InputKind::MouseDown:
      setFocus(h);
      // Only the left button captures and reaches the view. Other buttons just move the focus, yet
      // the event is still consumed.
      if (event.button == MouseButton::Left) {
        captured_ = &object;
        view.mouseDown(local, event.modifiers);
      }
      break;
    case InputKind::MouseDoubleClick:
      setFocus(h);
      if (event.button == MouseButton::Left) {
        captured_ = &object;
        view.doubleClick(local, event.modifiers);
      }
      break;
    case InputKind::MouseMove:
      view.mouseMove(local);
      break;
    case InputKind::MouseUp:
      // Any button's release ends the capture. A release over a view that did not capture is
      // consumed without telling the view.
      if (captured_ == &object) view.mouseUp(local);
      captured_ = nullptr;
      break;
    default:
      return false;
  }
  settle(object);
  return true;
}

bool ListBoxHost::takeInput(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::MouseDown:
    case InputKind::MouseDoubleClick:
    case InputKind::MouseMove:
    case InputKind::MouseUp:
      return routeMouse(event);
    case InputKind::KeyDown: {
      // With no focused list, find returns null and every key passes to the page.
      Hosted* h = find(focused_);
      if (!h || std::find(kListKeys.begin(), kListKeys.end(), event.key) == kListKeys.end()) return false;
      h->view->keyDown(event.key, event.modifiers);
      settle(*h->object);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ksx
