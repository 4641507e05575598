/*
 * Applies the project's window settings from the shared document through the display, profile and
 * message loop. The intended order is applyDisplayMode, setUpWindow, applyProcessModes, then show.
 * show posts PM_DEFERREDMOVE only when setUpWindow deferred a top-left placement, and
 * applyDeferredMove then makes that placement once. displayModeChanged_ and kioskActive_ record
 * what windowClosing must undo.
 */
#include "app/window_placement.h"

#include <sys/resource.h>

#include <algorithm>

#include "app/message_loop.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "app/window_shape.h"
#include "base/pixels.h"
#include "document/document.h"

namespace ksx {
namespace {

// The target size of a display-mode request, by the project's display-mode number;
// any other number is 640 x 480.
WindowSize DisplayModeSize(int32_t mode) {
  static constexpr WindowSize kSizes[] = {{640, 480}, {800, 600}, {960, 720}, {1024, 768}};
  return mode >= 0 && mode < int32_t(std::size(kSizes)) ? kSizes[mode] : kSizes[0];
}

}  // namespace

void WindowPlacement::applyDisplayMode() {
  DocumentSettings& s = p_.doc.settings;
  // A request of 0 leaves the display mode alone.
  if (s.displayModeRequest == 0) return;
  const WindowSize target = DisplayModeSize(s.displayMode);
  const WindowSize screen = p_.services.display.screenSize();
  // The mode switches only when the screen width differs from the target and the switch is either
  // forced or the screen is at least as wide: with a target of 800, an unforced 640 screen stays,
  // while a 1024 screen switches.
  if (screen.width != target.width && (s.displayModeForced || screen.width >= target.width))
    displayModeChanged_ = p_.services.display.setFullScreenMode(target);
  // When the mode did not change, the request is cleared.
  if (!displayModeChanged_) s.displayModeRequest = 0;
}

void WindowPlacement::setUpWindow() {
  const DocumentSettings& s = p_.doc.settings;
  Display& d = p_.services.display;
  WindowStyle style;
  style.caption = s.showCaption != 0;
  style.minimizeBox = s.minimizeBox != 0;
  style.maximizeBox = s.maximizeBox != 0;
  // The window can be resized only when it has a caption.
  style.sizing = style.caption && s.resizable != 0;
  d.setStyle(style);
  // Sides below 1 are raised to 1.
  d.setClientSize({std::max(s.pageWidth, 1), std::max(s.pageHeight, 1)});
  // Desktop mode takes precedence over always on top.
  d.setZOrder(s.desktopMode ? ZOrder::Bottom : s.alwaysOnTop != 0 ? ZOrder::Topmost : ZOrder::Normal);

  Point at = centredPosition();
  if (s.rememberPosition != 0) {
    const int32_t x = p_.services.profile.getInt(s.profileSection, "X", -1);
    const int32_t y = p_.services.profile.getInt(s.profileSection, "Y", -1);
    // The remembered position is used only when both values are non-negative, since -1 marks a
    // missing entry; a position saved with a negative side falls back to centring.
    if (x >= 0 && y >= 0) at = {x, y};
  }
  // The top-left corner is applied once the window shows, as the system would
  // otherwise place a new window there by its own rules.
  if (at == Point{0, 0})
    deferredMove_ = at;
  else
    d.setPosition(at);

  d.setTitle(s.title);
  // With a caption shown or a window shape of 0, the outline is nullopt.
  d.setOutline(ApplyWindowShape(p_.doc.pages, s.showCaption, s.windowShape, s.pageWidth, s.pageHeight));
}

void WindowPlacement::applyProcessModes() {
  const DocumentSettings& s = p_.doc.settings;
  // Priority 1 leaves the process alone; 0 asks for nice -5, and any other value asks for 19.
  if (p_.services.changeProcessPriority && s.processPriority != 1) {
    // Raising priority needs privileges; a refusal leaves the process as it is.
    setpriority(PRIO_PROCESS, 0, s.processPriority == 0 ? -5 : 19);
  }
  if (s.kioskMode != 0) {
    p_.services.display.grabKeyboard(true);
    p_.services.display.inhibitScreenSaver(true);
    kioskActive_ = true;
  }
}

void WindowPlacement::show() {
  p_.services.display.show();
  // With no deferred placement, no message is posted.
  if (!deferredMove_) return;
  Message m;
  m.id = PM_DEFERREDMOVE;
  p_.loop.post(std::move(m));
}

void WindowPlacement::applyDeferredMove() {
  if (deferredMove_) p_.services.display.setPosition(*deferredMove_);
  // Cleared after use, so the placement happens only once.
  deferredMove_.reset();
}

Point WindowPlacement::centredPosition() const {
  const Display& d = p_.services.display;
  const FrameExtents frame = d.frameExtents(d.style());
  const WindowSize client = d.clientSize();
  const WindowSize screen = d.screenSize();
  const int32_t width = client.width + frame.width();
  const int32_t height = client.height + frame.height();
  // For a 1024 x 768 screen and an 808 x 638 outer window, the window goes to (108, 65).
  return {(screen.width - width) / 2, (screen.height - height) / 2};
}

void WindowPlacement::windowCommand(WindowCommand command) {
  Display& d = p_.services.display;
  switch (command) {
    case WindowCommand::Maximize: d.maximize(); break;
    case WindowCommand::Minimize: d.minimize(); break;
    case WindowCommand::Restore: d.restore(); break;
    case WindowCommand::Center:
      // Dropping the pending placement makes a later PM_DEFERREDMOVE do nothing.
      deferredMove_.reset();
      d.setPosition(centredPosition());
      break;
    case WindowCommand::AlwaysOnTop: d.setZOrder(ZOrder::Topmost); break;
    case WindowCommand::NotAlwaysOnTop: d.setZOrder(ZOrder::Normal); break;
  }
}

void WindowPlacement::resizeWindow(int32_t width, int32_t height) {
  Display& d = p_.services.display;
  const WindowSize client = d.clientSize();
  // A side of 0 or below keeps the current client size, and the result then goes through
  // ClampClientArea.
  const ClientArea fit = ClampClientArea(width > 0 ? width : client.width, height > 0 ? height : client.height);
  d.setClientSize({fit.width, fit.height});
  p_.scripts.invalidateWindow();
}

void WindowPlacement::moveWindow(Point topLeft) {
  // Placed by the document now: the first placement must not undo it.
  deferredMove_.reset();
  p_.services.display.setPosition(topLeft);
  p_.scripts.invalidateWindow();
}

void WindowPlacement::windowClosing() {
  const DocumentSettings& s = p_.doc.settings;
  Display& d = p_.services.display;
  if (s.rememberPosition != 0) {
    const Point at = d.position();
    p_.services.profile.setInt(s.profileSection, "X", at.x);
    // Saved under X and Y in the project's profile section, where setUpWindow reads them on the
    // next start.
    p_.services.profile.setInt(s.profileSection, "Y", at.y);
  }
  if (kioskActive_) {
    d.inhibitScreenSaver(false);
    d.grabKeyboard(false);
    kioskActive_ = false;
  }
  // Undone only when applyDisplayMode actually changed the mode.
  if (displayModeChanged_) d.restoreMode();
}

}  // namespace ksx
