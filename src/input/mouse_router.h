#pragma once
// The window's mouse and key handlers: which page and object a press, a move or a
// release reaches, the looks and targets that follow, the click actions, dragging of
// the window, of image views and of paragraphs, cursors, and the key scripts.
//
// The pages are asked topmost first (master layer, current page, master page); the
// first one with an object under the pointer handles the event, and the pages asked
// before it keep their own bookkeeping. Everything the window must do goes through
// the InteractionHost.
#include <cstdint>
#include <deque>

#include "input/interaction_host.h"
#include "input/key_names.h"
#include "input/page_interaction.h"

namespace ksx {

// Whether a press on the bare background may move the window.
bool MayDragWindow(const WindowDragFacts& facts);

class MouseRouter {
 public:
  explicit MouseRouter(InteractionHost& host) : host_(host) {}

  // Points are client pixels.
  void leftDown(Point p);
  void leftUp(Point p);
  void move(Point p, uint32_t buttons);
  void doubleClick(Point p);
  void rightDown(Point p);
  void rightUp(Point p);
  // The set-cursor message: true when a cursor was set, false for the default one.
  bool setCursorRequest();
  // A key-down: runs the `Script` bound to the key; true when one ran.
  bool key(int32_t virtualKey, KeyModifiers modifiers, const HeldArrows& held);

  // A page change drops what the pointer did on `page`: looks go back to normal and
  // its fades end with their opacity restored.
  void resetPage(Page& page);
  // Another document: every page goes, so nothing of them is touched.
  void resetAll();
  // Before `object` is deleted: nothing refers to it afterwards, and its fade stops.
  void forgetObject(PageObject* object);
  // The edit box that has the focus on `page` (Tab, the Show command).
  void setFocusedEditBox(Page& page, PageObject* box);

  // What the router holds, for the window and for tests.
  const PageInteraction* interaction(const Page& page) const;
  PageObject* captured() const { return captured_; }
  bool draggingWindow() const { return windowDrag_; }
  bool draggingImage() const { return imageDrag_; }
  bool dragCursorShown() const { return dragCursor_; }
  int32_t cursorNumber() const { return cursorNumber_; }

 private:
  struct Hit {
    Page* page = nullptr;
    PageObject* object = nullptr;
  };
  struct Entry {
    const Page* page;
    PageInteraction state;
  };

  PageInteraction& stateOf(const Page& page);
  ObjectRef findTarget(Page& page, const std::string& name);
  void show(const ObjectRef& target, bool shown);
  void repaint(const PageObject& object);

  PageObject* pressPage(Page& page, Point p, bool& paragraphDragStarted);
  void hideMenus(Page& page, Point p, const PageObject* hit);
  void pressTargets(Page& page, PageInteraction& st, PageObject& o);
  void secondPressTarget(Page& page, PageInteraction& st, PageObject& o);

  Hit hoverPages(Point p, uint32_t buttons);
  PageObject* hoverPage(Page& page, Point p, uint32_t buttons);
  void leaveHoverTarget(PageInteraction& st, const PageObject* previous);
  void enterHover(Page& page, PageInteraction& st, PageObject& o);

  PageObject* releasePage(Page& page, Point p);
  void clickAction(Page& page, PageObject& o, Point p);
  void finishClick(Page& page, PageObject& o, Point p);
  void showReturnValue(uint32_t value);
  void setMatrixVariables(const PageObject& matrix, Point p);
  void plugInMouse(PageObject& o, PlugInMouse event, Point p, int32_t level);

  InteractionHost& host_;
  // A deque keeps every page's state in place while scripts started by a handler
  // reach the router again.
  std::deque<Entry> states_;
  // Raised by every reset and forgotten object: a handler that ran a script checks
  // it before it touches what it found earlier.
  uint64_t epoch_ = 0;

  PageObject* captured_ = nullptr;
  Page* capturedPage_ = nullptr;
  bool pressActive_ = false;  // a left press of this window awaits its release
  Point pressPoint_;
  bool buttonCapture_ = false;
  bool imageDrag_ = false;
  Point imageOriginAtPress_;
  bool windowDrag_ = false;
  Point cursorAtPress_;
  Point windowAtPress_;
  bool dragCursor_ = false;
  int32_t cursorNumber_ = 0;
};

}  // namespace ksx
