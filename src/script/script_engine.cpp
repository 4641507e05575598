/*
 * Runs a script's statements one run at a time. Each run copies them into a Statements, which
 * caches every statement's parsed expression, so the caller's Script is never read after the
 * start. runScript makes the copy, and enter counts the nesting depth and clears a stray Break at
 * the outermost level. runLoop pushes a Run onto runs_, walks the statements through execute, and
 * on leaving repaints its dirty rectangle or hands it to the enclosing run. A For copies its body
 * up to the matching next and enters it once per pass, so the stop, Break and release flags kept
 * on the engine decide when nested runs end. Commands find their object through findObject and go
 * to the dispatch table.
 */
#include "script/script_engine.h"

#include <array>
#include <utility>
#include <vector>

#include "base/ansi.h"
#include "base/numbers.h"
#include "document/page.h"
#include "document/page_manager.h"
#include "script/compiler.h"
#include "script/expression_evaluator.h"
#include "script/statement_kind.h"
#include "script/support.h"

namespace ksx {

namespace {

// These are the command ids for which runCommand asks findObject not to expand the object name.
constexpr int32_t kMatrixSet = 74;
constexpr int32_t kMatrixGet = 75;

// Only these three spellings make a For loop endless; any other limit text is evaluated.
bool IsEndless(std::string_view limit) {
  return limit == "infinity" || limit == "INFINITY" || limit == "Infinity";
}

// Values pass through SaturateTo<int32_t>, so the start and limit of a loop are 32-bit values held
// in 64 bits.
int64_t Truncated(double value) { return SaturateTo<int32_t>(value); }

}  // namespace

// A run's statements with the parsed form of each expression, read the first time the
// statement runs: loop bodies run the same texts over and over.
struct ScriptEngine::Statements {
  explicit Statements(Script from) : script(std::move(from)), expressions(script.statements.size()) {}

  const ExpressionEvaluator::Prepared& expression(ExpressionEvaluator& evaluator, size_t index,
                                                  EvaluationMode mode) {
    ExpressionEvaluator::Prepared& prepared = expressions[index];
    // An invalid Prepared marks a statement that has not been parsed yet. Later calls reuse the
    // first parse whatever mode they pass.
    if (!prepared.valid()) prepared = evaluator.prepare(script.statements[index].text, mode);
    return prepared;
  }

  Script script;
  std::vector<ExpressionEvaluator::Prepared> expressions;  // one per statement
};

struct ScriptEngine::Run {
  // Entry 0 is 1, so an Else at depth 0 finds an executing level below it.
  explicit Run(const void* from) : source(from) { ifStack[0] = 1; }

  const void* source;     // the script this run was started from
  bool released = false;  // what it was started from went away
  Rect dirty;
  // ifStack[0] is the base entry; ifStack[depth] the current one.
  std::array<uint8_t, kMaxIfDepth + 1> ifStack{};
  int ifDepth = 0;
  bool executing = true;
};

ScriptEngine::ScriptEngine(ScriptHost& host, ExpressionEvaluator& evaluator) : host_(host), evaluator_(evaluator) {
  RegisterFlowCommands(dispatch_);
}

ScriptEngine::~ScriptEngine() = default;

bool ScriptEngine::runScript(const Script& script) { return runScript(script, script.ownerName); }

bool ScriptEngine::runScript(const Script& script, std::string_view ownerName) {
  Script snapshot;
  snapshot.ownerName = std::string(ownerName);
  // Only the statements and the owner are copied; &script is kept purely as the identity that
  // release() matches.
  snapshot.statements = script.statements;
  Statements statements(std::move(snapshot));
  return enter(statements, &script);
}

bool ScriptEngine::enter(Statements& statements, const void* source) {
  ++depth_;
  bool result = false;
  // depth_ has already been raised, so the 50th nested enter shows the message and returns false.
  if (depth_ >= kMaxRunDepth) {
    host_.showMessage("Recursion in Script reached 50 levels.");
  } else {
    result = runLoop(statements, source);
  }
  --depth_;
  // A Break that no loop took must not end the next script the user starts.
  if (depth_ == 0) breakRequest_ = false;
  return result;
}

bool ScriptEngine::runLoop(Statements& statements, const void* source) {
  if (!host_.windowExists() || stopping()) return false;
  CPageManager* pages = host_.pageManager();
  if (!pages || !pages->currentPage) return false;

  Run run(source);
  // Loop bodies run with the owner they already have: nothing to keep then.
  std::string callerOwner;
  const bool ownerChanges = currentOwner_ != statements.script.ownerName;
  if (ownerChanges) {
    callerOwner = std::move(currentOwner_);
    currentOwner_ = statements.script.ownerName;
  }
  // Only stopAllScripts clears this flag, and it also sets the stop request that is checked first
  // in the walk.
  hasCurrentScript_ = true;
  runs_.push_back(&run);

  // Whatever ends the run, except a stop, the changes it made reach the screen.
  auto finish = [&](bool result, bool repaint) {
    runs_.pop_back();
    if (repaint && !stopRequest_ && run.dirty.right > run.dirty.left) {
      // A pass that ends with Break hands its changes to the loop's run.
      if (breakRequest_ && !runs_.empty()) {
        runs_.back()->dirty = runs_.back()->dirty.unite(run.dirty);
      } else {
        host_.invalidate(run.dirty.inflate(1), true);
      }
    }
    // The caller's owner comes back only while an enclosing run remains. The outermost run leaves
    // its owner in place for currentObject().
    if (ownerChanges && !runs_.empty()) currentOwner_ = std::move(callerOwner);
    return result;
  };

  const size_t count = statements.script.statements.size();
  for (size_t index = 0; index < count; ++index) {
    if (stopping()) return finish(false, false);
    // A pending Break ends this run as a success; the For loop that entered it clears the flag.
    if (breakRequest_) return finish(true, true);
    if (!hasCurrentScript_) continue;
    Flow flow = Flow::Next;
    if (run.executing) {
      flow = execute(run, statements, index);
    } else {
      // Inside a false branch only If, Else and End are tracked, so the nesting stays balanced.
      // Every other statement, For included, is skipped.
      ifBookkeeping(run, statements, index, false);
    }
    if (flow == Flow::EndFalse) return finish(false, true);
    // A release made during the statement ends the run straight after it.
    if (run.released) return finish(false, true);
  }
  return finish(true, true);
}

ScriptEngine::Flow ScriptEngine::execute(Run& run, Statements& statements, size_t& index) {
  const ScriptStatement& statement = statements.script.statements[index];
  switch (statement.kind) {
    case kAssignmentStatement:
      if (!statement.text.empty()) {
        evaluator_.evaluate(statements.expression(evaluator_, index, EvaluationMode::Statement));
        if (evaluator_.hasError()) showEvaluatorError();
      }
      return Flow::Next;
    case kIfStatement:
    case kEndStatement:
    case kElseStatement:
      ifBookkeeping(run, statements, index, true);
      return Flow::Next;
    case kForStatement:
      return runFor(run, statements, index);
    case kNextStatement:
      // A next reached here was not taken by any For, because runFor moves the index onto its own
      // next.
      if (!statement.text.empty()) showUnusedNext(statement);
      return Flow::Next;
    case kCommentStart:
    case kCommentBody:
    case kCommentEnd:
    case kCommentLine:
      return Flow::Next;
    default:
      return runCommand(statement);
  }
}

void ScriptEngine::ifBookkeeping(Run& run, Statements& statements, size_t index, bool executing) {
  switch (statements.script.statements[index].kind) {
    case kIfStatement: {
      bool condition = false;
      if (executing) {
        // The condition is evaluated only while executing. A nested If inside a false branch
        // pushes 0, so its Else cannot turn execution on.
        condition = evaluator_.evaluate(statements.expression(evaluator_, index, EvaluationMode::Condition)) != 0;
        if (evaluator_.hasError()) showEvaluatorError();
      }
      // Past the limit the If is not pushed, so its End pops the enclosing level instead.
      if (run.ifDepth >= kMaxIfDepth) {
        showIfDepthMessage();
        return;
      }
      run.ifStack[size_t(++run.ifDepth)] = condition ? 1 : 0;
      run.executing = condition;
      return;
    }
    case kEndStatement:
      // An End with no open If is ignored. Otherwise execution returns to the state of the level
      // below.
      if (run.ifDepth > 0) run.executing = run.ifStack[size_t(--run.ifDepth)] != 0;
      return;
    case kElseStatement:
      if (executing) {
        // Else inside a taken branch stops execution. For example, If 0 at depth 0 pushes 0; then
        // Else sees ifStack[0] == 1 and turns execution on; then End restores ifStack[0].
        run.ifStack[size_t(run.ifDepth)] = 0;
        run.executing = false;
      } else if (run.ifStack[size_t(run.ifDepth > 0 ? run.ifDepth - 1 : 0)] == 1) {
        // At depth 0 the entry below is the base entry itself.
        run.ifStack[size_t(run.ifDepth)] = 1;
        run.executing = true;
      }
      return;
    default:
      return;
  }
}

ScriptEngine::Flow ScriptEngine::runFor(Run& run, Statements& statements, size_t& index) {
  const ScriptStatement& statement = statements.script.statements[index];
  // A For missing its assignment or limit does nothing by itself. Its body then runs once as
  // ordinary statements, and its next reports as unused.
  if (statement.text.empty() || statement.limit.empty()) return Flow::Next;

  // The whole assignment text, such as "i = 1", is evaluated, and its value is taken as the start.
  const int64_t start = Truncated(evaluator_.evaluateStatement(statement.text));
  // The variable is the trimmed text before '='. With no '=' it is empty: no variable is set, and
  // the body ends at the first next whose trimmed text is empty.
  const size_t equals = statement.text.find('=');
  const std::string variable(equals == std::string::npos ? std::string_view{}
                                                         : Trim(std::string_view(statement.text).substr(0, equals)));
  const bool endless = IsEndless(statement.limit);
  const ExpressionEvaluator::Prepared limit =
      endless ? ExpressionEvaluator::Prepared() : evaluator_.prepare(statement.limit, EvaluationMode::Statement);
  int64_t end = endless ? 0 : Truncated(evaluator_.evaluate(limit));

  Script bodyScript;
  const size_t count = statements.script.statements.size();
  size_t next = index + 1;
  // The body is every statement up to the first next that names the same variable, with nested
  // For/next pairs copied along. The outer walk never runs these lines itself.
  for (; next < count; ++next) {
    const ScriptStatement& candidate = statements.script.statements[next];
    if (candidate.kind == kNextStatement && Trim(candidate.text) == variable) break;
    copyStatement(bodyScript.statements.emplace_back(), candidate);
  }
  // With no matching next, the index moves to the last statement after the Yes/No box, and
  // runLoop's increment then ends the walk.
  if (next == count) {
    if (!host_.askYesNo("Script Error: Cannot find 'next' for identifier '" + variable +
                        "'\nDo you want to continue?")) {
      host_.closeWindow();
    }
    index = count - 1;
    return Flow::Next;
  }
  // The index lands on the next, and runLoop steps past it.
  index = next;
  Statements body(std::move(bodyScript));

  if (endless) {
    for (;;) {
      // Each pass is a nested run entered with this run's source, so releasing the script also
      // ends its loop bodies.
      const bool ok = !stopRequest_ && enter(body, run.source);
      if (!ok || stopRequest_ || run.released) return Flow::EndFalse;
      if (breakRequest_) {
        breakRequest_ = false;
        return Flow::Next;
      }
      // Keeps the window alive; a headless run's end arrives here as a quit.
      host_.invalidateWindow();
      if (host_.pumpMessages() != PumpResult::Continue || stopRequest_ || run.released) return Flow::EndFalse;
    }
  }

  // The counter drives the loop, not the variable the body may change; 64 bits so
  // that a limit at the edge of the 32-bit range cannot make it wrap.
  const bool down = end < start;
  int64_t counter = start;
  // The loop variable's record, found once: records stay put while the store is the same.
  VariableStore& variables = evaluator_.variables();
  Variable* record = nullptr;
  uint64_t recordStore = 0;
  for (;;) {
    if (!variable.empty()) {
      // The cached record is used only while the store's identity is unchanged. Otherwise
      // setNumber sets the value and the slot is looked up again.
      if (record && recordStore == variables.identity()) {
        record->number = double(counter);
      } else {
        variables.setNumber(variable, double(counter));
        const size_t slot = variables.slotOf(variable);
        record = slot == VariableStore::npos ? nullptr : &variables.record(slot);
        recordStore = variables.identity();
      }
    }
    const bool ok = !stopRequest_ && enter(body, run.source);
    if (!ok || stopRequest_ || run.released) return Flow::EndFalse;
    if (breakRequest_) {
      breakRequest_ = false;
      counter = end;
    }
    end = Truncated(evaluator_.evaluate(limit));
    counter += down ? -1 : 1;
    // The exit test comes after the step. From 1 to 3 the body runs with 1, 2 and 3, and the
    // counter 4 ends the loop; a start equal to the end runs once.
    if (down ? counter < end : counter > end) return Flow::Next;
  }
}

ScriptEngine::Flow ScriptEngine::runCommand(const ScriptStatement& statement) {
  CommandContext context{*this, statement, {}, nullptr, nullptr};
  context.objectName = evaluator_.variables().resolveTextArgument(statement.objectArg);
  // A "::" after the first character also names a page, as in "Intro::Button", and that page is
  // looked up for the handler.
  if (context.objectName.find("::", 1) != std::string::npos) {
    if (CPageManager* pages = host_.pageManager()) context.namedPage = pages->FindPage(context.objectName);
  }
  context.object = findObject(context.objectName, statement.kind != kMatrixSet && statement.kind != kMatrixGet);

  const CommandHandler* handler = dispatch_.find(statement.kind);
  // A kind with no registered handler is reported to the host by name and skipped; the run goes
  // on.
  if (!handler) {
    host_.unsupported(UnsupportedCommandName(statement.kind));
    return Flow::Next;
  }
  return (*handler)(context) == CommandResult::EndRun ? Flow::EndFalse : Flow::Next;
}

PageObject* ScriptEngine::findObject(std::string_view nameIn, bool expand) {
  CPageManager* pages = host_.pageManager();
  if (!pages) return nullptr;
  const VariableStore& variables = evaluator_.variables();

  std::string name(nameIn);
  const size_t open = name.find('[');
  size_t close = std::string::npos;
  // When expanding, the index spans the first '[' to the last ']'. Otherwise expanding switches on
  // only when a second ']' appears, and the name is cut at '[': "Grid[2]" becomes "Grid".
  if (expand) {
    close = name.rfind(']');
  } else {
    close = name.find(']');
    if (close != std::string::npos && name.find(']', close + 1) != std::string::npos) expand = true;
  }
  if (expand) {
    if (open != std::string::npos && close != std::string::npos && close > open) {
      // The bracket text is resolved as a number and put after the base name: "Button[i]" with i =
      // 3 becomes "Button3".
      const double index = variables.resolveNumberArgument(std::string_view(name).substr(open + 1, close - open - 1));
      name = name.substr(0, open) + std::to_string(SaturateTo<int32_t>(index));
    }
    name = variables.resolveTextArgument(name);
  } else {
    name = open == std::string::npos ? std::string() : name.substr(0, open);
  }

  static constexpr std::string_view kLayerPrefix = "Master Layer::";
  static constexpr std::string_view kMasterPrefix = "Master Page::";
  const std::string_view view(name);
  // The prefixes match anywhere in the name and are tried in order: master layer, master page,
  // CBK_ names, page-qualified names, then the current page. A missing master layer or master page
  // moves the search on to the next case.
  if (const size_t at = view.find(kLayerPrefix); at != std::string_view::npos && pages->masterLayer) {
    return pages->masterLayer->find(view.substr(at + kLayerPrefix.size()), false);
  }
  if (const size_t at = view.find(kMasterPrefix); at != std::string_view::npos && pages->masterPage) {
    return pages->masterPage->find(view.substr(at + kMasterPrefix.size()), false);
  }
  if (view.find("CBK_") != std::string_view::npos) {
    // CBK_ names are searched in the master layer, the master page and then the current page; the
    // first hit wins.
    for (Page* page : {pages->masterLayer.get(), pages->masterPage.get(), pages->currentPage}) {
      if (!page) continue;
      if (PageObject* found = page->find(view, false)) return found;
    }
    return nullptr;
  }
  if (const size_t at = view.find("::", 1); at != std::string_view::npos) {
    const std::string_view pageName = view.substr(0, at);
    for (const auto& page : pages->pages) {
      // Page names are compared without case, and only this path passes true to find.
      if (AnsiEqualsIgnoreCase(page->name, pageName)) return page->find(view.substr(at + 2), true);
    }
    return nullptr;
  }
  return pages->currentPage ? pages->currentPage->find(view, false) : nullptr;
}

void ScriptEngine::stopAllScripts() {
  hasCurrentScript_ = false;
  stopRequest_ = true;
  host_.notePageChange();
}

void ScriptEngine::addDirty(const Rect& rect) {
  // Outside any run the rectangle is repainted at once.
  if (runs_.empty()) {
    host_.invalidate(rect, true);
    return;
  }
  Rect& dirty = runs_.back()->dirty;
  dirty = dirty.unite(rect);
}

Rect ScriptEngine::dirtyRect() const { return runs_.empty() ? Rect{} : runs_.back()->dirty; }

void ScriptEngine::invalidateDirty(int32_t grow) {
  if (runs_.empty()) return;
  Rect& dirty = runs_.back()->dirty;
  if (dirty.right > dirty.left) host_.invalidate(dirty.inflate(grow), true);
  // The rectangle is reset so that the same area is not repainted again when the run ends.
  dirty = Rect{};
}

void ScriptEngine::release(const void* source) {
  for (Run* run : runs_) {
    // This only marks runs. Each one notices the mark after its current statement in runLoop, or
    // after a For pass.
    if (run->source == source) run->released = true;
  }
}

void ScriptEngine::releaseScript(const Script& script) { release(&script); }

void ScriptEngine::releaseObject(const PageObject& object) {
  for (const Script& script : object.scripts) release(&script);
}

void ScriptEngine::releasePage(const Page& page) {
  release(&page.enterScript);
  release(&page.exitScript);
  for (const auto& object : page.objects) releaseObject(*object);
}

void ScriptEngine::releaseAllRuns() {
  for (Run* run : runs_) run->released = true;
}

void ScriptEngine::showEvaluatorError() { host_.showMessage(evaluator_.errorMessage()); }

// Messages are built out of line, away from the statement walk.
void ScriptEngine::showIfDepthMessage() {
  host_.showMessage("If .. Then reached " + std::to_string(kMaxIfDepth) + " levels.");
}

void ScriptEngine::showUnusedNext(const ScriptStatement& statement) {
  host_.showMessage("Script Error: Unused next\nnext " + statement.text);
}

}  // namespace ksx
