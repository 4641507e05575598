#pragma once
// Runs compiled scripts on the window's thread: the statement walk, If/Else/End,
// For/Next, object lookup, command dispatch, and one repaint per run of what the
// commands changed.
//
// A run never reads the caller's Script after it starts: it takes a copy of the
// statements and the owner name, so a command that replaces the script, deletes its
// object or replaces the document cannot pull memory from under it. Code that does such
// a thing tells the engine (releaseScript/releaseObject/releasePage/releaseAllRuns), and
// every run of what went away ends at its next statement, as it would have when its
// statements were removed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "document/script.h"
#include "script/command_dispatch.h"
#include "script/script_host.h"

namespace ksx {

class ExpressionEvaluator;
class CPageManager;
struct Page;
struct PageObject;

class ScriptEngine {
 public:
  // A run that would be the 50th nested one does not happen.
  static constexpr int kMaxRunDepth = 50;
  static constexpr int kMaxIfDepth = 50;

  // Return and Break come registered.
  ScriptEngine(ScriptHost& host, ExpressionEvaluator& evaluator);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  CommandDispatch& commands() { return dispatch_; }
  ScriptHost& host() { return host_; }
  ExpressionEvaluator& evaluator() { return evaluator_; }

  // Runs `script` with its own owner name, or with `ownerName`. False when it did not
  // run, was stopped, ended with Return, or lost its statements.
  bool runScript(const Script& script);
  bool runScript(const Script& script, std::string_view ownerName);

  // The object a command's first argument names: object arrays ("Button[i]"), the
  // master layer and master page, CBK_ names, "Page::Object" and plain names.
  PageObject* findObject(std::string_view name, bool expand);

  // Every active run ends before its next statement, and none starts until the stop
  // request is cleared (when a new document starts).
  void stopAllScripts();
  void clearStopRequest() { stopRequest_ = false; }
  bool stopRequested() const { return stopRequest_; }
  // Once `flag` turns (from any thread), every run ends before its next statement and
  // none starts: the run's time limit.
  void setInterrupt(const std::atomic<bool>* flag) { interrupt_ = flag; }
  void requestBreak() { breakRequest_ = true; }
  bool breakRequested() const { return breakRequest_; }

  // A run is active (the window defers opening another document until none is).
  bool running() const { return !runs_.empty(); }
  int depth() const { return depth_; }
  // currentobject(): the owner of the innermost active run, else of the last one run.
  const std::string& currentObject() const { return currentOwner_; }

  // The innermost run's dirty rectangle; changes made outside any run repaint at once.
  void addDirty(const Rect& rect);
  Rect dirtyRect() const;
  // Repaints the innermost run's dirty rectangle now, grown by `grow` pixels.
  void invalidateDirty(int32_t grow);

  // The runs of what goes away end at their next statement. Call before the change.
  void releaseScript(const Script& script);
  void releaseObject(const PageObject& object);
  void releasePage(const Page& page);
  void releaseAllRuns();

 private:
  struct Run;
  struct Statements;
  enum class Flow { Next, EndTrue, EndFalse };

  bool enter(Statements& statements, const void* source);
  bool runLoop(Statements& statements, const void* source);
  Flow execute(Run& run, Statements& statements, size_t& index);
  void ifBookkeeping(Run& run, Statements& statements, size_t index, bool executing);
  Flow runFor(Run& run, Statements& statements, size_t& index);
  Flow runCommand(const ScriptStatement& statement);
  [[gnu::cold, gnu::noinline]] void showEvaluatorError();
  [[gnu::cold, gnu::noinline]] void showIfDepthMessage();
  [[gnu::cold, gnu::noinline]] void showUnusedNext(const ScriptStatement& statement);
  void release(const void* source);
  bool stopping() const { return stopRequest_ || (interrupt_ && interrupt_->load(std::memory_order_relaxed)); }

  ScriptHost& host_;
  ExpressionEvaluator& evaluator_;
  CommandDispatch dispatch_;
  std::vector<Run*> runs_;  // innermost last
  int depth_ = 0;
  bool stopRequest_ = false;
  const std::atomic<bool>* interrupt_ = nullptr;
  bool breakRequest_ = false;
  bool hasCurrentScript_ = false;
  std::string currentOwner_;
};

}  // namespace ksx
