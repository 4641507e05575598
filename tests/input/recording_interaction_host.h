/*
 * Stands in for the window behind the mouse router in tests. Most commands append one short text
 * line to log, repaints go to repaints and windowRepaints instead, and a few calls record nothing.
 * Queries hand back public fields, which a test sets first to choose the answers. Tests then drive
 * the router and read the lines with take() or logged(). setHidden alone also changes the page
 * model, and onScript lets a test react when a script slot runs.
 */
#pragma once
// The window side of the mouse router for tests: every call is written to a log as a
// short line, showing and hiding change the model as the window would, and scripts
// can be given something to do.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/object_operations.h"
#include "input/fades.h"
#include "input/interaction_host.h"
#include "platform/headless/headless_clipboard.h"

namespace ksx {

class RecordingInteractionHost : public InteractionHost {
 public:
  // The page model the router works on, since pages() hands out this member; tests fill it before
  // driving the router.
  CPageManager manager;
  CursorTable cursorTable;
  std::vector<std::string> log;
  // Rectangles passed to invalidate, in call order; they never reach log, and take() empties them
  // along with windowRepaints.
  std::vector<Rect> repaints;
  int windowRepaints = 0;
  WindowDragFacts dragFacts;
  // Returned by cursorOnScreen and windowPosition; moveWindow overwrites windowAt, so a later
  // windowPosition sees the move.
  Point screenCursor{500, 400};
  Point windowAt{100, 50};
  int32_t plugInLevel = 0;
  uint32_t launchResult = 0;
  // The last value setNumber gave each variable; a repeat overwrites it and logs another set line.
  std::map<std::string, double> numbers;
  // Called after a script run is logged, with the object and the slot.
  std::function<void(PageObject&, int)> onScript;

  // The lines logged since the last call.
  std::vector<std::string> take() {
    std::vector<std::string> lines;
    // Swapping leaves log empty, so the next take() returns only lines logged after this one.
    lines.swap(log);
    repaints.clear();
    windowRepaints = 0;
    return lines;
  }
  // Searches only the lines since the last take(), for an exact whole-line match.
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  CPageManager& pages() override { return manager; }
  void runScript(Page&, PageObject& object, int slot) override {
    log.push_back("script " + object.name + " " + std::to_string(slot));
    // The hook runs after the script line is pushed, so any lines it causes follow that line in
    // log.
    if (onScript) onScript(object, slot);
  }
  void invalidate(const Rect& rect, bool) override { repaints.push_back(rect); }
  void invalidateWindow() override { ++windowRepaints; }
  void setHidden(Page& page, PageObject& object, bool hidden) override {
    log.push_back((hidden ? "hide " : "show ") + object.name);
    if (!hidden) CancelFade(page, object);  // what the window's page hooks do
    // The log line comes first, then the model changes; when showing, a running fade is cancelled
    // before the object is unhidden.
    SetHidden(nullptr, page, object, hidden, false);
  }
  void startFadeTimer(int32_t timerId) override { log.push_back("fade timer " + std::to_string(timerId)); }
  void startParagraphRepeat() override { log.push_back("repeat timer"); }
  void videoPress(PageObject& video, VideoPress action) override {
    log.push_back("video " + video.name + " " + std::to_string(int(action)));
  }
  void changePage(PageStep step, Point, uint32_t) override { log.push_back("page " + std::to_string(int(step))); }
  void changePageNamed(std::string_view name, Point, uint32_t) override { log.push_back("page " + std::string(name)); }
  void exitPlayer() override { log.push_back("exit"); }
  void minimiseWindow() override { log.push_back("minimise"); }
  void openDocument(std::string_view document, std::string_view startPage) override {
    log.push_back("open " + std::string(document) + "|" + std::string(startPage));
  }
  uint32_t launch(int32_t mode, std::string_view target, std::string_view parameters) override {
    // Logged as mode, target, a bar and parameters, e.g. launch 1 app|-x; launchResult is returned
    // whatever the input.
    log.push_back("launch " + std::to_string(mode) + " " + std::string(target) + "|" + std::string(parameters));
    return launchResult;
  }
  void setNumber(std::string_view variable, double value) override {
    numbers[std::string(variable)] = value;
    log.push_back("set " + std::string(variable));
  }
  void showInObjectNamed(std::string_view name, std::string_view text) override {
    log.push_back("mirror " + std::string(name) + "=" + std::string(text));
  }
  void cancelIdleTimer() override { log.push_back("cancel idle"); }
  void captureMouse(bool capture) override { log.push_back(capture ? "capture" : "release capture"); }
  WindowDragFacts windowDragFacts() override { return dragFacts; }
  Point cursorOnScreen() override { return screenCursor; }
  Point windowPosition() override { return windowAt; }
  void moveWindow(Point topLeft) override {
    windowAt = topLeft;
    log.push_back("move window " + std::to_string(topLeft.x) + "," + std::to_string(topLeft.y));
  }
  const CursorTable& cursors() override { return cursorTable; }
  void setCursor(const CursorImage& cursor) override {
    // The drag cursor is matched by address and logged as cursor drag before the numbered entries
    // are searched.
    if (&cursor == &cursorTable.dragCursor()) {
      log.push_back("cursor drag");
      return;
    }
    // Entries are numbered 1 to kCursorCount and compared by address, so an image that is not one
    // of the table's own logs nothing, and one shared by two entries logs two lines.
    for (int32_t n = 1; n <= kCursorCount; ++n) {
      if (cursorTable.entry(n) == &cursor) log.push_back("cursor " + std::to_string(n));
    }
  }
  void focusKeyboardWindow() override { log.push_back("keyboard focus"); }
  void editBoxContextMenu(PageObject& box, Point) override { log.push_back("edit menu " + box.name); }
  void showBubble(std::string_view text, Point) override { log.push_back("bubble " + std::string(text)); }
  void trackBubble(Point) override {}
  void hideBubble() override { log.push_back("hide bubble"); }
  int32_t plugInMouseLevel(PageObject& plugIn) override {
    log.push_back("plug-in level " + plugIn.name);
    return plugInLevel;
  }
  void plugInMouse(PageObject& plugIn, PlugInMouse event, Point relative) override {
    // The event is logged as its integer, with the point relative to the plug-in, e.g. plug-in P 2
    // at 3,4.
    log.push_back("plug-in " + plugIn.name + " " + std::to_string(int(event)) + " at " + std::to_string(relative.x) +
                  "," + std::to_string(relative.y));
  }
  // Edit boxes are driven through the edit box calls above; what they would ask for
  // themselves is not written down.
  void setText(std::string_view, std::string_view) override {}
  void updateNow() override {}
  Clipboard& clipboard() override { return board; }

  HeadlessClipboard board;
};

}  // namespace ksx
