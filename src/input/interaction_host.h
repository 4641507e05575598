#pragma once
// What the mouse and key routing needs from the player window: what the edit boxes it
// drives need (scripts, repaints, variables), showing and hiding, timers, the window
// itself, page changes and launches, and the parts other modules own (bubble help,
// video, plug-ins). The router decides what happens; the host carries it out.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "document/page_manager.h"
#include "input/cursors.h"
#include "input/edit_box.h"

namespace ksx {

// Mouse button flags of a pointer move.
inline constexpr uint32_t kLeftButtonHeld = 1;
inline constexpr uint32_t kRightButtonHeld = 2;

// What a press target does to a `Video` (press actions 1–7).
enum class VideoPress : int32_t {
  Play = 1,
  Stop = 2,
  Pause = 3,
  StepForward = 4,
  StepBack = 5,
  Faster = 6,  // double the speed
  Slower = 7,  // halve the speed
};

enum class PlugInMouse { Down, Up, Move, RightDown, RightUp };

// What decides whether a press on the bare background drags the window.
struct WindowDragFacts {
  bool hasCaption = false;
  bool dragByBackground = false;  // the project's setting
  bool fullScreenVideo = false;
};

class InteractionHost : public EditBoxHost {
 public:
  virtual CPageManager& pages() = 0;

  // Shows or hides through the page operations, so groups, timers and hosted windows
  // follow; showing ends a fade-out.
  virtual void setHidden(Page& page, PageObject& object, bool hidden) = 0;
  // Starts window timer `timerId` (1, 5 or 6) with 100 ms; its ticks step the fades.
  virtual void startFadeTimer(int32_t timerId) = 0;
  // Starts window timer 200 with 200 ms: a paragraph's scroll arrow is held.
  virtual void startParagraphRepeat() = 0;

  virtual void videoPress(PageObject& video, VideoPress action) = 0;

  // Click actions. Page changes follow the window's page-change sequence, which ends
  // with the hover state recomputed at `pointer` (through MouseRouter::move).
  virtual void changePage(PageStep step, Point pointer, uint32_t buttons) = 0;
  virtual void changePageNamed(std::string_view name, Point pointer, uint32_t buttons) = 0;
  virtual void exitPlayer() = 0;
  virtual void minimiseWindow() = 0;
  // Opens `document` in this window (the current page's transition prepared and its
  // exit script run first); on success shows `startPage` when not empty and enters it.
  virtual void openDocument(std::string_view document, std::string_view startPage) = 0;
  // Runs `target` with `parameters` in run mode 1–5; the launch's result number.
  virtual uint32_t launch(int32_t mode, std::string_view target, std::string_view parameters) = 0;

  // The object of that name (as scripts look objects up) shows `text` and is repainted.
  virtual void showInObjectNamed(std::string_view name, std::string_view text) = 0;
  // A pending "IF_IDLE" page timer is cancelled by a click.
  virtual void cancelIdleTimer() = 0;

  virtual void captureMouse(bool capture) = 0;
  virtual WindowDragFacts windowDragFacts() = 0;
  virtual Point cursorOnScreen() = 0;
  virtual Point windowPosition() = 0;
  // Moves the window's outer top-left corner; size and stacking stay.
  virtual void moveWindow(Point topLeft) = 0;
  virtual const CursorTable& cursors() = 0;
  virtual void setCursor(const CursorImage& cursor) = 0;
  // The keyboard goes to the hidden keyboard window that feeds edit boxes.
  virtual void focusKeyboardWindow() = 0;

  // The edit boxes' copy / cut / paste menu at `at`, the box already pressed and focused.
  virtual void editBoxContextMenu(PageObject& box, Point at) = 0;

  // Bubble help: asked for at the pointer, the pointer moved, taken away.
  virtual void showBubble(std::string_view text, Point at) = 0;
  virtual void trackBubble(Point at) = 0;
  virtual void hideBubble() = 0;

  // Plug-in objects: the mouse level the plug-in asked for (0 none, 1 buttons, 2 also
  // moves) and the events themselves, relative to the object's top-left.
  virtual int32_t plugInMouseLevel(PageObject& plugIn) = 0;
  virtual void plugInMouse(PageObject& plugIn, PlugInMouse event, Point relative) = 0;
};

}  // namespace ksx
