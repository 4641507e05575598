#pragma once
// What the script engine needs from the player window beyond what its expressions
// need (path macros, message boxes, the report of what this player does not do yet):
// its document, repainting, the message pump that keeps the window alive during long
// runs and the Yes/No box. Command families that act on the player reach it through
// the player's context instead.
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "base/repaint_host.h"
#include "script/evaluator_host.h"

namespace ksx {

class CPageManager;

// What pumping the window's messages saw.
enum class PumpResult {
  Continue,
  PageChanged,  // a page or document change happened meanwhile: the run must end
  Quit,         // the player is closing (or a headless run reached its end)
};

class ScriptHost : public EvaluatorHost, public RepaintHost {
 public:
  // False once the window is gone: nothing runs any more.
  virtual bool windowExists() { return true; }
  // The loaded document's pages; none while no document is loaded.
  virtual CPageManager* pageManager() = 0;

  // Handles every pending window message (input, paint, timers) and reports whether a
  // page or document change or a quit happened meanwhile. Clears the page-change flag
  // first, so only changes made during this pump count.
  virtual PumpResult pumpMessages() = 0;
  // Raises the page-change flag, as a page change does: pumps in progress report it.
  virtual void notePageChange() = 0;

  // A Yes/No box; true for Yes.
  virtual bool askYesNo(std::string_view text) = 0;
  // The OK action of the window: the player closes.
  virtual void closeWindow() = 0;
};

}  // namespace ksx
