/*
 * Connects the player window's input to the mouse router and the edit boxes, and hosts them by
 * forwarding their requests to the page change, message loop, scripts, videos, session, display
 * and variables of the shared PlayerContext. onInput gives each event first to an open context
 * menu, then drops a character typed right after a key that closed the menu, and then routes
 * mouse, key, text and focus events. On the way it keeps the held-button bits and held arrows up
 * to date. The edit box context menu runs a nested loop while menu_ is set, and paintOver draws
 * it. After each bubble help call, presentBubble pushes the bubble's state to the display popup
 * and to kTimerBubble.
 */
#include "app/window_interaction.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/message_loop.h"
#include "app/page_change.h"
#include "app/page_timers.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "app/video_host.h"
#include "app/window_placement.h"
#include "document/document.h"
#include "document/object_operations.h"
#include "input/fades.h"
#include "render/child_view_region.h"
#include "script/script_engine.h"
#include "script/variable_store.h"
#include "render/popup_menu_draw.h"

namespace ksx {
namespace {

Point Where(const InputEvent& e) { return {e.x, e.y}; }

// Any button other than the right one counts as the left.
uint32_t HeldBit(MouseButton button) { return button == MouseButton::Right ? kRightButtonHeld : kLeftButtonHeld; }

}  // namespace

WindowInteraction::WindowInteraction(PlayerContext& context) : p_(context), bubble_(context.fonts) {
  bubble_.setSize(10);
  context.participants.add(*this);
}

// On every page start, the page's edit boxes store their variables.
void WindowInteraction::pageStarted(Page& page) { StoreEditBoxesVariables(page, *this); }

void WindowInteraction::tick(const PageTick& tick) {
  // Only the three fade timers step fades; each object a step changes repaints its bounding rect.
  if (tick.timerId != kTimerFadePage && tick.timerId != kTimerFadeMasterPage && tick.timerId != kTimerFadeMasterLayer)
    return;
  StepFades(&p_.pageChange, tick.page, [this](PageObject& object) { p_.loop.invalidate(BoundingRect(object)); });
}

bool WindowInteraction::onInput(const InputEvent& e) {
  if (menu_ && menu_->open() && onMenuInput(e)) return true;
  if (swallowTypedKey(e)) return true;
  switch (e.kind) {
    case InputKind::MouseMove:
      // The arrow cursor is set only when router_.setCursorRequest() returns false; the router
      // then gets the move with the buttons held now.
      if (!router_.setCursorRequest()) p_.services.display.setCursor(SystemCursor::Arrow);
      router_.move(Where(e), buttons_);
      return true;
    case InputKind::MouseDown:
      if (e.button == MouseButton::Right) {
        buttons_ |= kRightButtonHeld;
        router_.rightDown(Where(e));
      } else {
        buttons_ |= kLeftButtonHeld;
        router_.leftDown(Where(e));
      }
      return true;
    case InputKind::MouseDoubleClick:
      // A double click counts as a left press, and the following left MouseUp clears the bit
      // again.
      buttons_ |= kLeftButtonHeld;
      router_.doubleClick(Where(e));
      return true;
    case InputKind::MouseUp:
      if (e.button == MouseButton::Right) {
        buttons_ &= ~kRightButtonHeld;
        router_.rightUp(Where(e));
      } else {
        buttons_ &= ~kLeftButtonHeld;
        router_.leftUp(Where(e));
      }
      return true;
    case InputKind::KeyDown:
      return onKey(e);
    case InputKind::KeyUp:
      // A key release only updates the held arrows and is reported unused.
      TrackHeldArrow(held_, e.key, false);
      return false;
    case InputKind::Text:
      // Typed text goes to the current page's edit boxes, and the bubble is hidden while the user
      // types.
      if (Page* page = pages().currentPage) {
        RouteEditText(*page, e.text, *this);
        bubble_.hide();
        presentBubble();
      }
      return true;
    case InputKind::Deactivated:
      // This is reported unused so that the window can handle the loss of focus further on.
      if (Page* page = pages().currentPage) EditBoxesLoseFocus(*page, *this);
      return false;
    default:
      return false;
  }
}

// Hot keys of a focused edit box first, then key scripts, then the box's own editing.
bool WindowInteraction::onKey(const InputEvent& e) {
  // The held arrow is recorded before any handler runs, so the router's key handling sees it.
  TrackHeldArrow(held_, e.key, true);
  Page* page = pages().currentPage;
  if (!page) return false;
  if (EditBoxHotKey(*page, router_.captured(), e.key, e.modifiers, *this)) return true;
  if (router_.key(e.key, ModifiersOf(e.modifiers), held_)) return true;
  page = pages().currentPage;  // a key script may have changed the page
  // When a key script left no current page, the key counts as used.
  if (!page) return true;
  const bool used = RouteEditKey(*page, e.key, e.modifiers, *this);
  router_.setFocusedEditBox(*page, FocusedEditBox(*page));  // Tab moves the focus
  return used;
}

CPageManager& WindowInteraction::pages() { return p_.doc.pages; }

void WindowInteraction::runScript(Page& page, PageObject& object, int slot) {
  // Runs the object's script in the given slot, with the page and the object as context.
  p_.scripts.runScript(object.script(slot), page, &object);
}

// The erase flag is ignored; the loop only invalidates the rect.
void WindowInteraction::invalidate(const Rect& rect, bool) { p_.loop.invalidate(rect); }
void WindowInteraction::invalidateWindow() { p_.scripts.invalidateWindow(); }

void WindowInteraction::setHidden(Page& page, PageObject& object, bool hidden) {
  SetHidden(&p_.pageChange, page, object, hidden, false);
}

// Fades step every 100 ms; the paragraph repeat runs on timer id 200 every 200 ms.
void WindowInteraction::startFadeTimer(int32_t timerId) { p_.loop.setTimer(timerId, 100); }
void WindowInteraction::startParagraphRepeat() { p_.loop.setTimer(200, 200); }

void WindowInteraction::videoPress(PageObject& video, VideoPress action) {
  VideoHost& videos = p_.videos;
  switch (action) {
    case VideoPress::Play:
      return videos.play(video);
    case VideoPress::Stop:
      return videos.stop(video);
    case VideoPress::Pause:
      return videos.pause(video);
    case VideoPress::StepForward:
    case VideoPress::StepBack:
      return videos.step(video, action == VideoPress::StepForward);
    case VideoPress::Faster:
      // Faster doubles the current rate and Slower halves it.
      return videos.setRate(video, videos.rate(video) * 2);
    case VideoPress::Slower:
      return videos.setRate(video, videos.rate(video) / 2);
  }
}

void WindowInteraction::changePage(PageStep step, Point pointer, uint32_t buttons) {
  // A step is passed as its integer code with no name; a named page uses kPageByName instead.
  p_.pageChange.changePage(int32_t(step), {}, pointer, buttons);
}

void WindowInteraction::changePageNamed(std::string_view name, Point pointer, uint32_t buttons) {
  p_.pageChange.changePage(kPageByName, name, pointer, buttons);
}

void WindowInteraction::exitPlayer() { p_.session.CloseNow(); }
void WindowInteraction::minimiseWindow() { p_.placement.windowCommand(WindowCommand::Minimize); }

void WindowInteraction::openDocument(std::string_view document, std::string_view startPage) {
  // The app expands the path now, and the session opens the document later.
  p_.session.openDocumentLater(p_.app.expandPath(document), std::string(startPage));
}

uint32_t WindowInteraction::launch(int32_t mode, std::string_view target, std::string_view parameters) {
  return p_.scripts.launch(mode, target, parameters);
}

void WindowInteraction::setNumber(std::string_view variable, double value) {
  p_.variables.setNumber(variable, value);
}

void WindowInteraction::setText(std::string_view variable, std::string_view text) {
  p_.variables.setText(variable, text);
}

void WindowInteraction::showInObjectNamed(std::string_view name, std::string_view text) {
  // The caption of the first object found by name is replaced; the repaint covers its rect grown
  // by 2 on each side.
  if (PageObject* object = p_.engine.findObject(name, false)) {
    object->caption = std::string(text);
    p_.loop.invalidate(object->rect.inflate(2));
  }
}

void WindowInteraction::cancelIdleTimer() { p_.timers.cancelIfIdle(); }
void WindowInteraction::captureMouse(bool capture) { p_.services.display.captureMouse(capture); }

WindowDragFacts WindowInteraction::windowDragFacts() {
  const DocumentSettings& settings = p_.doc.settings;
  // The third fact is always false here.
  return {settings.showCaption != 0, settings.dragWindow != 0, false};
}

Point WindowInteraction::cursorOnScreen() { return p_.services.display.cursorScreenPosition(); }
Point WindowInteraction::windowPosition() { return p_.services.display.position(); }
void WindowInteraction::moveWindow(Point topLeft) { p_.services.display.setPosition(topLeft); }

void WindowInteraction::setCursor(const CursorImage& cursor) {
  // Display cursors are cached by the CursorImage's address: the first use creates one, and later
  // uses reuse it through a linear search. A different image at a reused address would get the old
  // cursor.
  auto known = std::find_if(cursorHandles_.begin(), cursorHandles_.end(),
                            [&](const auto& entry) { return entry.first == &cursor; });
  if (known == cursorHandles_.end())
    known = cursorHandles_.insert(cursorHandles_.end(),
                                  {&cursor, p_.services.display.createCursor(cursor.picture, cursor.hotSpot)});
  p_.services.display.setCursor(known->second);
}

// Runs the menu modally: the loop goes on (timers fire, the window repaints) until the
// menu closes, the page changes or the player ends.
void WindowInteraction::editBoxContextMenu(PageObject& box, Point at) {
  Page* page = pages().currentPage;
  // Returns at once when there is no page or a menu is already open, so menus never nest.
  if (!page || menu_) return;
  updateNow();  // the box shows its focus before the menu opens
  // The bubble is cancelled and its popup taken down before the menu appears.
  bubble_.cancel();
  presentBubble();
  std::vector<PopupMenuItem> items;
  for (const EditMenuItem& item : EditMenuItems(box)) items.push_back({item.id, std::string(item.label), item.enabled});
  menu_.emplace(std::move(items));
  const Font& font = p_.fonts.get(MenuFont());
  // The menu lays itself out from the point within the document's page rect, measuring labels with
  // the menu font.
  menu_->layOut(at, clientRect(), {font.height(), [&font](std::string_view label) { return MenuLabelWidth(font, label); }});
  const Rect area = menu_->rect();
  p_.services.display.setCursor(SystemCursor::Arrow);
  p_.loop.invalidate(area);
  // Timers and painting go on inside this loop; input goes to onMenuInput while the menu stays
  // open.
  const LoopResult result = p_.loop.run(kNeverMs, [&] { return !menu_->open() || pages().currentPage != page; });
  // When the player is ending or the page changed, the id is 0; otherwise it is whatever the menu
  // reports as chosen.
  const int32_t id = IsEnding(result) || pages().currentPage != page ? 0 : menu_->chosen();
  // The menu is reset before its area repaints, so paintOver no longer draws it there.
  menu_.reset();
  p_.loop.invalidate(area);
  // A script that ran meanwhile may have deleted the box.
  if (Page* boxPage = pages().PageOf(&box)) RunEditMenuCommand(*boxPage, box, id, *this);
}

// While the menu is open, mouse and key events go only to it and return true, but buttons_ still
// follows the buttons so heldButtons stays correct.
bool WindowInteraction::onMenuInput(const InputEvent& e) {
  PopupMenu& menu = *menu_;
  bool changed = false;
  switch (e.kind) {
    case InputKind::MouseMove:
      p_.services.display.setCursor(SystemCursor::Arrow);
      changed = menu.pointerMove(Where(e));
      break;
    case InputKind::MouseDown:
    case InputKind::MouseDoubleClick:
      buttons_ |= HeldBit(e.button);
      changed = menu.buttonDown(Where(e));
      break;
    case InputKind::MouseUp:
      buttons_ &= ~HeldBit(e.button);
      changed = menu.buttonUp(Where(e));
      break;
    case InputKind::KeyDown:
      changed = menu.key(e.key);
      // A key that closed the menu is remembered so that the character it produces is dropped.
      if (!menu.open()) swallowKey_ = e.key;
      break;
    case InputKind::KeyUp:
      TrackHeldArrow(held_, e.key, false);
      break;
    case InputKind::Text:
      break;
    case InputKind::Deactivated:
      // As a system menu does; the window then handles the loss of focus as always.
      menu.dismiss();
      // Returning false lets onInput go on to the normal Deactivated handling.
      return false;
    default:
      return false;
  }
  // Only a change that the menu reports repaints its rect.
  if (changed) p_.loop.invalidate(menu.rect());
  return true;
}

// The character of the key that closed the menu comes after it; the menu took the key.
bool WindowInteraction::swallowTypedKey(const InputEvent& e) {
  // A single-character text whose upper-case value equals the remembered key code is dropped.
  const bool swallow = e.kind == InputKind::Text && swallowKey_ && e.text.size() == 1 &&
                       std::toupper(uint8_t(e.text[0])) == swallowKey_;
  // Any event other than KeyUp clears the key, so only a character that arrives right after it,
  // with at most key releases between them, is dropped. onMenuInput sets the key and returns
  // before this line runs for that same event.
  if (e.kind != InputKind::KeyUp) swallowKey_ = 0;
  return swallow;
}

void WindowInteraction::paintOver(Canvas& canvas) {
  if (!menu_ || !menu_->open()) return;
  const std::vector<PopupMenuItem>& items = menu_->items();
  std::vector<MenuRow> rows;
  rows.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    rows.push_back({menu_->itemRect(i), items[i].label, items[i].enabled, menu_->highlighted() == i});
  DrawPopupMenu(canvas, p_.fonts.get(MenuFont()), menu_->rect(), rows);
}

Rect WindowInteraction::clientRect() {
  const DocumentSettings& settings = p_.doc.settings;
  // The page size from the document settings, not the window's current client size.
  return {0, 0, settings.pageWidth, settings.pageHeight};
}

BubbleScreen WindowInteraction::bubbleScreen() const {
  const WindowSize desktop = p_.services.display.screenSize();
  const Point outer = p_.services.display.position();
  const FrameExtents frame = p_.services.display.frameExtents(p_.services.display.style());
  // The client origin on screen is the outer position plus the frame's left and top: for a window
  // at (100, 50) with a frame of left 4 and top 30, it is (104, 80).
  return {{outer.x + frame.left, outer.y + frame.top}, desktop.width, desktop.height};
}

void WindowInteraction::showBubble(std::string_view text, Point at) {
  bubble_.request(at, text, p_.loop.now(), bubbleScreen());
  presentBubble();
}

void WindowInteraction::trackBubble(Point at) {
  bubble_.track(at);
  presentBubble();
}

void WindowInteraction::hideBubble() {
  bubble_.hide();
  presentBubble();
}

void WindowInteraction::onBubbleTimer() {
  // The timer is killed first, as it fires only once; presentBubble sets it again if the bubble
  // wants another moment.
  p_.loop.killTimer(kTimerBubble);
  bubble_.tick(p_.loop.now(), bubbleScreen());
  presentBubble();
}

// Shows what the bubble decided and waits for its next moment.
void WindowInteraction::presentBubble() {
  // The display popup changes only when the bubble's revision moved since the last call.
  if (bubble_.revision() != bubbleRevision_) {
    bubbleRevision_ = bubble_.revision();
    if (bubble_.shown())
      p_.services.display.showPopup(bubble_.picture(), bubble_.position());
    else
      p_.services.display.hidePopup();
  }
  // The due time becomes a delay from now, so due 1500 at now 1200 gives 300 ms; a time already
  // past gives 0.
  if (const auto due = bubble_.timerDue())
    p_.loop.setTimer(kTimerBubble, std::max<int64_t>(*due - p_.loop.now(), 0));
  else
    p_.loop.killTimer(kTimerBubble);
}

void WindowInteraction::updateNow() { p_.loop.paintNow(); }
Clipboard& WindowInteraction::clipboard() { return p_.services.clipboard; }

void WindowInteraction::focusEditBox(Page& page, PageObject& box) {
  EditBoxSelectAll(box, *this);
  // The router then treats the box as holding the keyboard focus.
  router_.setFocusedEditBox(page, &box);
}

// Feeds the box's caption back through the box's editing.
void WindowInteraction::editTextChanged(PageObject& box) { EditBoxSetText(box, box.caption, *this); }

// Plug-ins report mouse level 0, and any plug-in mouse event is reported as unsupported.
int32_t WindowInteraction::plugInMouseLevel(PageObject&) { return 0; }
void WindowInteraction::plugInMouse(PageObject&, PlugInMouse, Point) {
  p_.scripts.unsupported(ObjectKindLabel(ObjectKind::PlugIn));
}

}  // namespace ksx
