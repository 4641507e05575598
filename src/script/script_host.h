#pragma once
// What running scripts need from the player window: its document, repainting, the
// message pump that keeps the window alive during long runs, message boxes, and a
// place to report commands this player does not do yet.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"

namespace ksx {

class CPageManager;
class PageHost;
struct Page;
struct PageObject;

// Window state and placement commands that take no numbers. Centre and the topmost
// changes leave any pending first placement behind; the topmost changes neither move,
// size nor activate the window.
enum class WindowCommand { Maximize, Minimize, Restore, Center, AlwaysOnTop, NotAlwaysOnTop };

// What a deferred action (PageTimer, ExitTimer) does when its time comes.
enum class DeferredAction { Exit, ChangePage };

// A message box as scripts ask for it: the style bits of the system's message box
// select the buttons (low four bits), the icon (0x10 stop, 0x20 question, 0x30
// exclamation, 0x40 information) and the default button (0x100 second, 0x200 third).
struct ScriptMessageBox {
  std::string caption;
  std::string text;
  uint32_t style = 0;
  int64_t timeoutMs = 0;  // above 0: the box closes itself after that long
};

// The button a message box was closed with, numbered as the system numbers them.
inline constexpr int32_t kBoxOk = 1, kBoxCancel = 2, kBoxAbort = 3, kBoxRetry = 4, kBoxIgnore = 5, kBoxYes = 6,
                         kBoxNo = 7, kBoxTryAgain = 10, kBoxContinue = 11;
inline constexpr int32_t kBoxTimedOut = -1;

// What pumping the window's messages saw.
enum class PumpResult {
  Continue,
  PageChanged,  // a page or document change happened meanwhile: the run must end
  Quit,         // the player is closing (or a headless run reached its end)
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // False once the window is gone: nothing runs any more.
  virtual bool windowExists() { return true; }
  // The loaded document's pages; none while no document is loaded.
  virtual CPageManager* pageManager() = 0;

  // Client rectangles to repaint; `erase` repaints the background under them too.
  virtual void invalidate(const Rect& rect, bool erase) = 0;
  virtual void invalidateWindow() = 0;
  // Handles every pending window message (input, paint, timers) and reports whether a
  // page or document change or a quit happened meanwhile. Clears the page-change flag
  // first, so only changes made during this pump count.
  virtual PumpResult pumpMessages() = 0;
  // Raises the page-change flag, as a page change does: pumps in progress report it.
  virtual void notePageChange() = 0;

  virtual void showMessage(std::string_view text) = 0;
  // A Yes/No box; true for Yes.
  virtual bool askYesNo(std::string_view text) = 0;
  // The OK action of the window: the player closes.
  virtual void closeWindow() = 0;

  // Path macros replaced, for file-name arguments.
  virtual std::string expandPath(std::string_view text) { return std::string(text); }
  // A command this player does not do yet reached the dispatcher.
  virtual void unsupported(std::string_view commandName) = 0;

  // What the page, window and flow commands ask of the window. The defaults do
  // nothing, as for a document that is only being looked at.

  // Timers, hosted windows and fades of objects that commands show, hide and move.
  virtual PageHost* pageHost() { return nullptr; }
  // The page change of relative kind 0 first, 1 last, 2 previous, 3 next.
  virtual bool changePage(int32_t kind) {
    (void)kind;
    return false;
  }
  // The Page command: every script timer stops, then the page of that name.
  virtual bool goToPage(std::string_view name) {
    (void)name;
    return false;
  }
  // The one deferred action; a delay below 1 only stops the pending one.
  virtual void setDeferredAction(DeferredAction action, std::string target, int64_t delayMs) {
    (void)action, (void)target, (void)delayMs;
  }
  // Script timer 4 or 1001..2000 runs `objectName`'s main script once after `delayMs`.
  virtual void startScriptTimer(int32_t timerId, std::string objectName, int64_t delayMs) {
    (void)timerId, (void)objectName, (void)delayMs;
  }
  // AGifPlay: the frame timer restarts with the current frame's interval, when the
  // animation has that frame. AGifStop: the frame timer stops.
  virtual void playAnimation(PageObject& animation) { (void)animation; }
  virtual void stopAnimation(PageObject& animation) { (void)animation; }
  virtual void windowCommand(WindowCommand command) { (void)command; }
  // The client area becomes `width` x `height`, a side below 1 keeping its size; the
  // window keeps its place and z-order, and repaints whole.
  virtual void resizeWindow(int32_t width, int32_t height) { (void)width, (void)height; }
  // The outer window's top-left corner on the screen, instead of any pending first
  // placement; the window repaints.
  virtual void moveWindow(Point topLeft) { (void)topLeft; }
  // Starts `target` in run mode 1–5 as the click actions do (options word, waiting,
  // error boxes); the launch's result number.
  virtual uint32_t launch(int32_t mode, std::string_view target, std::string_view parameters) {
    (void)mode, (void)target, (void)parameters;
    return 0;
  }
  // Copies a file (document paths, macros expanded), making the missing folders of the
  // destination and replacing what is there; false when the copy failed.
  virtual bool copyFile(std::string_view from, std::string_view to) {
    (void)from, (void)to;
    return false;
  }
  // Adds a font file (document path, macros expanded) to the player's fonts until the
  // document changes or the player closes; false when it is no font.
  virtual bool installFont(std::string_view path) {
    (void)path;
    return false;
  }
  // Shows the box and returns the button (kBox...), or kBoxTimedOut.
  virtual int32_t messageBox(const ScriptMessageBox& box) {
    (void)box;
    return kBoxOk;
  }
  virtual std::string documentTitle() { return {}; }
  // "<File>": the last file name the file dialogs recorded.
  virtual std::string lastFileName() { return {}; }
  // RunKSD: the document replaces this one once every run has ended; `page` is shown first.
  virtual void openDocumentLater(std::string path, std::string page) { (void)path, (void)page; }
  // RunKSD with NEW_WINDOW: a second player; the program start's result.
  virtual uint32_t startPlayer(std::string path, std::string parameters) {
    (void)path, (void)parameters;
    return 0;
  }
  // Handles window messages for `ms` milliseconds (Pause, MoveTo); ends early when the
  // page or document changes, all scripts are stopped or the player closes.
  virtual PumpResult pumpFor(int64_t ms) {
    (void)ms;
    return PumpResult::Continue;
  }
  // DeleteObject: the object leaves its page when the window next handles its messages.
  virtual void deleteObjectLater(PageObject& object) { (void)object; }
  // The whole content of a file (document path, macros expanded); none when unreadable.
  virtual std::optional<std::string> readTextFile(std::string_view path) {
    (void)path;
    return std::nullopt;
  }
  // An edit box shown again takes the keyboard focus; one whose text a script set
  // hands it to its edit engine.
  virtual void focusEditBox(PageObject& box) { (void)box; }
  virtual void editTextChanged(PageObject& box) { (void)box; }
};

}  // namespace ksx
