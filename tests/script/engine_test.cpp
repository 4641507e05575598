// Running compiled scripts: control flow, nesting limits, object lookup, argument
// forms, the dirty rectangle, stopping, and runs whose script goes away under them.
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/page.h"
#include "document/page_manager.h"
#include "script/compiler.h"
#include "script/evaluator_host.h"
#include "script/expression_evaluator.h"

namespace ksx {
namespace {

// The window as the engine sees it, recording what the engine asks of it.
class RecordingHost : public ScriptHost {
 public:
  // Each override records what was asked or answers from the public fields below, so a test can
  // script the host's answers and inspect its calls.
  CPageManager* pageManager() override { return pages; }
  void invalidate(const Rect& rect, bool erase) override { invalidations.push_back({rect, erase}); }
  void invalidateWindow() override { ++windowInvalidations; }
  PumpResult pumpMessages() override {
    // pump receives the running call count, which lets a test end a loop on an exact pass; when no
    // pump is set, every call continues.
    ++pumps;
    return pump ? pump(pumps) : PumpResult::Continue;
  }
  void notePageChange() override { pageChangeNoted = true; }
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
  bool askYesNo(std::string_view text) override {
    questions.emplace_back(text);
    return answerYes;
  }
  void closeWindow() override { closed = true; }
  std::string expandPath(std::string_view text) override {
    std::string out(text);
    // Only a leading <SrcDir> is replaced. Its 8 characters become /src and the rest, backslashes
    // included, is kept, so <SrcDir>\a.txt becomes /src\a.txt.
    if (out.starts_with("<SrcDir>")) out.replace(0, 8, "/src");
    return out;
  }
  void unsupported(std::string_view name) override { unsupportedCommands.emplace_back(name); }
  // This forwards to the engine, so once the evaluator's owner is this host, currentobject() in a
  // script names the engine's innermost run.
  std::string currentObject() override { return engine ? engine->currentObject() : std::string(); }

  CPageManager* pages = nullptr;
  ScriptEngine* engine = nullptr;
  std::function<PumpResult(int)> pump;
  bool answerYes = true;
  std::vector<std::pair<Rect, bool>> invalidations;
  int windowInvalidations = 0;
  int pumps = 0;
  bool pageChangeNoted = false;
  bool closed = false;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::vector<std::string> unsupportedCommands;
};

// Objects are held through unique_ptr, so the returned reference stays valid as the page's vector
// grows and lasts until the object is erased.
PageObject& AddObject(Page& page, std::string name, Rect rect = {10, 10, 20, 20}) {
  auto object = std::make_unique<PageObject>();
  object->name = std::move(name);
  object->rect = rect;
  page.objects.push_back(std::move(object));
  return *page.objects.back();
}

// Compiles quietly and ignores the result, since a refused line still reaches the script as a
// comment line.
Script Compiled(std::string_view text) {
  Script script;
  compile(script, text, false);
  return script;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  // Joins with single spaces, so an empty log gives an empty string and three entries give "a b
  // c".
  for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  // engine is built from host and evaluator, which are declared before it and so already exist.
  // Moving engine above them in the member list would hand it objects that are not yet
  // constructed.
  EngineTest() : evaluator(1), engine(host, evaluator) {
    host.pages = &pages;
    host.engine = &engine;
    evaluator.setOwner(&host);
    // Page1 becomes the current page. Its objects, Page2's Logo and the copies on the master layer
    // and master page give findObject the same name in several places. The master layer's CBK_Name
    // is found ahead of the current page's.
    for (const char* name : {"Page1", "Page2"}) {
      pages.pages.push_back(std::make_unique<Page>());
      pages.pages.back()->name = name;
    }
    Page& first = *pages.pages[0];
    pages.currentPage = &first;
    AddObject(first, "Logo", {10, 10, 50, 30});
    AddObject(first, "Button3");
    AddObject(first, "Grid");
    AddObject(first, "Grid1");
    AddObject(first, "CBK_Name");
    AddObject(*pages.pages[1], "Logo");
    AddObject(*pages.masterLayer, "Logo");
    AddObject(*pages.masterLayer, "CBK_Name");
    AddObject(*pages.masterPage, "Logo");

    // Say("x") logs its first argument; Message("n","expr") logs n=value.
    engine.commands().add("Say", [this](CommandContext& c) {
      log.push_back(c.objectName);
      return CommandResult::Continue;
    });
    engine.commands().add("Message", [this](CommandContext& c) {
      // number() evaluates the second argument, so Message("i","i") logs the loop counter, for
      // example i=1.
      log.push_back(c.objectName + "=" + ExpressionEvaluator::formatNumber(c.number()));
      return CommandResult::Continue;
    });
    engine.commands().add("Show", [this](CommandContext& c) {
      // An unresolved object adds nothing to the dirty rectangle.
      if (c.object) c.addDirty(c.object->rect);
      return CommandResult::Continue;
    });
    engine.commands().add("RunScript", [this](CommandContext& c) {
      // Runs the named object's script as a nested run, one level deeper than the caller.
      if (c.object) engine.runScript(c.object->script(2), c.object->name);
      return CommandResult::Continue;
    });
    engine.commands().add("Exit", [this](CommandContext&) {
      // Stops every active run at once, even though the handler itself returns Continue.
      engine.stopAllScripts();
      return CommandResult::Continue;
    });
    // Deleting an object and replacing a script tell the engine first, as the
    // window's commands do.
    engine.commands().add("DeleteObject", [this](CommandContext& c) {
      if (!c.object) return CommandResult::Continue;
      // The rect is added and the engine told before erasing, because the object and its scripts
      // stop existing once the unique_ptr is destroyed.
      c.addDirty(c.object->rect);
      engine.releaseObject(*c.object);
      auto& objects = pages.currentPage->objects;
      std::erase_if(objects, [&](const auto& held) { return held.get() == c.object; });
      return CommandResult::Continue;
    });
    engine.commands().add("SetObjectParam", [this](CommandContext& c) {
      if (!c.object) return CommandResult::Continue;
      // The engine lets go of the old statements before compile overwrites them in place.
      engine.releaseScript(c.object->script(2));
      compile(c.object->script(2), c.text(), false);
      return CommandResult::Continue;
    });
    engine.commands().add("RunKSD", [this](CommandContext&) {
      // Every run is released before the pages, and with them every script, are deleted.
      engine.releaseAllRuns();
      pages.DeleteAllPages();
      return CommandResult::Continue;
    });
  }

  // The cases below show runScript returning false when Return, a stop, a nesting limit or a
  // vanished script ends the run early.
  bool Run(std::string_view text) { return engine.runScript(Compiled(text), "Owner"); }

  RecordingHost host;
  CPageManager pages;
  ExpressionEvaluator evaluator;
  ScriptEngine engine;
  std::vector<std::string> log;
};

struct FlowCase {
  const char* name;
  const char* script;
  const char* log;
  // Most runs finish normally; only those ending in Return expect false.
  bool result = true;
};

TEST_F(EngineTest, ControlFlow) {
  // An Else at the current level flips the branch, so a second Else runs c again. A stray Else at
  // the top stops everything after it, yet the run still returns true. A For counts toward its
  // limit whether the limit lies above or below the start. It keeps its own counter despite
  // assignments in the body, re-reads a variable limit on each pass and leaves the counter at the
  // limit. Break leaves only the innermost loop, and neither end of the 32-bit range overflows.
  const FlowCase cases[] = {
      {"if true", "If (1=1) Then\nSay(\"a\")\nElse\nSay(\"b\")\nEnd\nSay(\"c\")", "a c"},
      {"if false", "If (1=2) Then\nSay(\"a\")\nElse\nSay(\"b\")\nEnd\nSay(\"c\")", "b c"},
      {"skipped nested if", "If (0) Then\nIf (1) Then\nSay(\"a\")\nEnd\nSay(\"b\")\nElse\nSay(\"c\")\nEnd", "c"},
      {"else in skipped block", "If (0) Then\nIf (1) Then\nSay(\"a\")\nElse\nSay(\"b\")\nEnd\nEnd\nSay(\"c\")", "c"},
      {"second else", "If (1) Then\nSay(\"a\")\nElse\nSay(\"b\")\nElse\nSay(\"c\")\nEnd", "a c"},
      {"stray end", "End\nSay(\"a\")", "a"},
      {"stray else ends the run's work", "Else\nSay(\"a\")\nElse\nSay(\"b\")\nIf (1) Then\nEnd\nSay(\"c\")", ""},
      {"counting up", "For i=1 To 3\nMessage(\"i\",\"i\")\nNext i", "i=1 i=2 i=3"},
      {"counting down", "For i=3 To 1\nMessage(\"i\",\"i\")\nNext i", "i=3 i=2 i=1"},
      {"one pass", "For i=3 To 3\nMessage(\"i\",\"i\")\nNext i", "i=3"},
      {"counter drives", "For i=1 To 3\nMessage(\"i\",\"i\")\ni=10\nNext i", "i=1 i=2 i=3"},
      {"limit re-read", "n=2\nFor i=1 To n\nMessage(\"i\",\"i\")\nn=4\nNext i", "i=1 i=2 i=3 i=4"},
      {"nested loops", "For i=1 To 2\nFor j=1 To 2\nMessage(\"x\",\"i*10+j\")\nNext j\nNext i", "x=11 x=12 x=21 x=22"},
      {"break", "For i=1 To 5\nIf (i=2) Then\nBreak()\nEnd\nMessage(\"i\",\"i\")\nNext i\nSay(\"after\")",
       "i=1 after"},
      {"break inner loop only", "For i=1 To 2\nFor j=1 To 9\nBreak()\nNext j\nMessage(\"j\",\"j\")\nNext i", "j=1 j=1"},
      {"endless with break", "n=0\nFor k=1 To infinity\nn=n+1\nIf (n=3) Then\nBreak()\nEnd\nNext k\nMessage(\"n\",\"n\")",
       "n=3"},
      {"return", "Say(\"a\")\nReturn()\nSay(\"b\")", "a", false},
      {"return leaves loops", "For i=1 To 3\nMessage(\"i\",\"i\")\nReturn()\nNext i\nSay(\"after\")", "i=1", false},
      {"top of the 32-bit range", "For i=2147483646 To 2147483647\nMessage(\"i\",\"i\")\nNext i",
       "i=2147483646 i=2147483647"},
      {"bottom of the 32-bit range", "For i=-2147483647 To -2147483648\nMessage(\"i\",\"i\")\nNext i",
       "i=-2147483647 i=-2147483648"},
      {"empty body", "For i=1 To 3\nNext i\nMessage(\"i\",\"i\")", "i=3"},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    EXPECT_EQ(Run(c.script), c.result);
    EXPECT_EQ(Joined(log), c.log);
    // The streamed front() is only evaluated when the expectation fails, that is when messages is
    // not empty.
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    // After every run, the running state and the break flag must both be back to idle.
    EXPECT_FALSE(engine.running());
    EXPECT_FALSE(engine.breakRequested());
  }
}

TEST_F(EngineTest, EndlessLoopPumpsAndEndsWhenThePumpSaysSo) {
  for (PumpResult end : {PumpResult::Quit, PumpResult::PageChanged}) {
    host.pumps = 0;
    host.windowInvalidations = 0;
    // The fifth pump call returns the ending result, and both Quit and PageChanged end the run.
    host.pump = [end](int calls) { return calls == 5 ? end : PumpResult::Continue; };
    log.clear();
    EXPECT_FALSE(Run("n=0\nFor k=1 To infinity\nn=n+1\nNext k\nSay(\"after\")"));
    EXPECT_EQ(evaluator.variables().getNumber("n"), 5);
    // Five passes ran, each repainting the window once and pumping once, and the statements after
    // the loop never ran.
    EXPECT_EQ(host.windowInvalidations, 5);
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(EngineTest, StrayAndMissingNext) {
  // A Next with no For shows a message quoting the line in lowercase, and the run carries on.
  EXPECT_TRUE(Run("Next q\nSay(\"a\")"));
  EXPECT_EQ(host.messages, std::vector<std::string>{"Script Error: Unused next\nnext q"});
  EXPECT_EQ(Joined(log), "a");

  for (bool yes : {true, false}) {
    host.answerYes = yes;
    host.questions.clear();
    log.clear();
    // A For whose Next names another variable asks whether to continue. Either answer ends the run
    // after a, the run is still reported as finished, and answering no closes the window.
    EXPECT_TRUE(Run("Say(\"a\")\nFor i=1 To 3\nSay(\"body\")\nNext j\nSay(\"b\")"));
    EXPECT_EQ(Joined(log), "a");
    EXPECT_EQ(host.questions, std::vector<std::string>{"Script Error: Cannot find 'next' for identifier 'i'\n"
                                                        "Do you want to continue?"});
    EXPECT_EQ(host.closed, !yes);
  }
}

TEST_F(EngineTest, RecursionStopsAtFiftyLevels) {
  PageObject& loop = AddObject(*pages.currentPage, "Loop");
  loop.script(2) = Compiled("n=n+1\nRunScript(\"Loop\")\nm=m+1");
  EXPECT_TRUE(engine.runScript(loop.script(2), "Loop"));
  // The 50th nested RunScript is refused with one message. Each of the 49 runs that did start
  // counted n, and then counted m once its nested call returned.
  EXPECT_EQ(evaluator.variables().getNumber("n"), 49);
  EXPECT_EQ(evaluator.variables().getNumber("m"), 49);  // each caller goes on
  EXPECT_EQ(host.messages, std::vector<std::string>{"Recursion in Script reached 50 levels."});
  EXPECT_EQ(engine.depth(), 0);
}

TEST_F(EngineTest, ForPassesCountAsNestingLevels) {
  // Each pass is one level: the body of the 49th nested loop would be the 50th run.
  std::string text;
  for (int i = 0; i < 49; ++i) text += "For v" + std::to_string(i) + "=1 To 1\n";
  text += "Say(\"deep\")\n";
  for (int i = 48; i >= 0; --i) text += "Next v" + std::to_string(i) + "\n";
  // This limit ends the whole run: false comes back and after never logs, unlike RunScript
  // recursion, where the callers go on.
  EXPECT_FALSE(Run(text + "Say(\"after\")"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(host.messages, std::vector<std::string>{"Recursion in Script reached 50 levels."});
}

TEST_F(EngineTest, IfNestingStopsAtFiftyLevels) {
  std::string text;
  // Fifty-one nested Ifs exceed the limit of 50, yet the message is shown only once and every
  // branch still runs, so both in and after log.
  for (int i = 0; i < 51; ++i) text += "If (1) Then\n";
  text += "Say(\"in\")\n";
  for (int i = 0; i < 51; ++i) text += "End\n";
  EXPECT_TRUE(Run(text + "Say(\"after\")"));
  EXPECT_EQ(Joined(log), "in after");
  EXPECT_EQ(host.messages, std::vector<std::string>{"If .. Then reached 50 levels."});
}

TEST_F(EngineTest, EvaluatorErrorsAreShownAndTheRunGoesOn) {
  // Texts the compiler would have refused, as a document may still hold them.
  Script script = Compiled("x = 1\nIf (1) Then\nSay(\"a\")\nEnd");
  // The compiled texts are overwritten afterwards with unbalanced brackets that the compiler
  // itself would refuse.
  script.statements[0].text = "x = (1";
  script.statements[1].text = "(1";
  EXPECT_TRUE(engine.runScript(script));
  ASSERT_EQ(host.messages.size(), 2u);
  // Each evaluator message carries a line break, so both lines of the report reach the host.
  for (const std::string& message : host.messages) EXPECT_NE(message.find('\n'), std::string::npos) << message;
  EXPECT_EQ(Joined(log), "a");  // the condition's value was used anyway
}

TEST_F(EngineTest, FindObjectForms) {
  // k and b$ feed the bracket and text-variable forms below.
  evaluator.variables().setNumber("k", 3);
  evaluator.variables().setText("b$", "Logo");
  Page& first = *pages.pages[0];
  Page& second = *pages.pages[1];
  struct Case {
    const char* name;
    bool expand;
    const Page* page;
    const char* object;
  };
  // A plain name must match the object's case exactly, yet page2::LOGO still finds Page2's Logo
  // while Master Layer::logo finds nothing. A bracketed index is evaluated and truncated, so 3.9
  // gives Button3, and an unset variable finds nothing. With expansion off, the bracketed forms
  // resolve as listed while a bare Grid does not.
  const Case cases[] = {
      {"Logo", true, &first, "Logo"},
      {"LOGO", true, nullptr, nullptr},
      {"page2::LOGO", true, &second, "Logo"},
      {"Page9::Logo", true, nullptr, nullptr},
      {"Master Layer::Logo", true, pages.masterLayer.get(), "Logo"},
      {"Master Page::Logo", true, pages.masterPage.get(), "Logo"},
      {"Master Layer::logo", true, nullptr, nullptr},
      {"CBK_Name", true, pages.masterLayer.get(), "CBK_Name"},
      {"Button[k]", true, &first, "Button3"},
      {"Button[3.9]", true, &first, "Button3"},
      {"Button[j]", true, nullptr, nullptr},
      {"b$", true, &first, "Logo"},
      {"Grid[2,3]", false, &first, "Grid"},
      {"Grid", false, nullptr, nullptr},
      {"Grid[1][2]", false, &first, "Grid1"},
      {"", true, nullptr, nullptr},
      {"]x[", true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageObject* found = engine.findObject(c.name, c.expand);
    if (!c.object) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, c.object);
    // PageOf shows which page held the match, which tells the several Logo objects apart.
    EXPECT_EQ(pages.PageOf(found), c.page);
  }
}

TEST_F(EngineTest, CommandsGetTheirObjectAndArguments) {
  struct Seen {
    std::string objectName;
    const PageObject* object = nullptr;
    const Page* namedPage = nullptr;
    std::string text, file;
    std::vector<double> numbers;
  };
  std::vector<Seen> seen;
  engine.commands().add("LoadText", [&](CommandContext& c) {
    Seen s{c.objectName, c.object, c.namedPage, c.text(), c.fileName(), {}};
    // list(4) yields at most four parts, so of the five comma-separated items only 2, 6, 3 and 9
    // come back; numberOf evaluates each with k=3.
    for (const std::string& part : c.list(4)) s.numbers.push_back(c.numberOf(part));
    seen.push_back(s);
    return CommandResult::Continue;
  });
  engine.commands().add("MatrixSet", [&](CommandContext& c) {
    seen.push_back({c.objectName, c.object, nullptr, {}, {}, {c.number()}});
    return CommandResult::Continue;
  });
  evaluator.variables().setNumber("k", 3);
  evaluator.variables().setText("o$", "Page2::Logo");
  evaluator.variables().setText("p$", "<SrcDir>\\a.txt");
  // o$ expands to a page-qualified name, so the command also receives namedPage. text() gives the
  // value of p$ as written, while fileName() also passes it through the host's path expansion.
  EXPECT_TRUE(Run("LoadText(\"o$\",\"1+1,2*k,k,9,10\")\nLoadText(\"Button[k]\",\"p$\")\nMatrixSet(\"Grid[1,2]\",\"k*2\")"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].objectName, "Page2::Logo");
  EXPECT_EQ(seen[0].object, pages.pages[1]->objects[0].get());
  EXPECT_EQ(seen[0].namedPage, pages.pages[1].get());
  EXPECT_EQ(seen[0].text, "1+1,2*k,k,9,10");
  EXPECT_EQ(seen[0].numbers, (std::vector<double>{2, 6, 3, 9}));
  EXPECT_EQ(seen[1].object, pages.currentPage->find("Button3", false));
  EXPECT_EQ(seen[1].namedPage, nullptr);
  EXPECT_EQ(seen[1].text, "<SrcDir>\\a.txt");
  EXPECT_EQ(seen[1].file, "/src\\a.txt");
  EXPECT_EQ(seen[2].object, pages.currentPage->find("Grid", false));
  // Grid[1,2] resolves to Grid, and number() evaluates k*2 to 6.
  EXPECT_EQ(seen[2].numbers, std::vector<double>{6});
}

TEST_F(EngineTest, UnregisteredCommandsAreReported) {
  // Hide and VideoPlay are table commands without handlers, so each is reported to the host by its
  // table name and skipped.
  EXPECT_TRUE(Run("Hide(\"Logo\")\nSay(\"a\")\nVideoPlay(\"Logo\")"));
  EXPECT_EQ(host.unsupportedCommands, (std::vector<std::string>{"Hide", "VideoPlay"}));
  EXPECT_EQ(Joined(log), "a");
}

TEST_F(EngineTest, DirtyRectangleIsRepaintedOncePerRun) {
  const Rect logo{10, 10, 50, 30};
  const Rect button{10, 10, 20, 20};
  struct Case {
    const char* script;
    std::vector<Rect> painted;
  };
  // A run repaints the area it gathered once, with erase set. Logo united with Button3 covers Logo
  // alone, and inflate(1) adds one on every side. Each For pass repaints on its own, and the
  // Return case repaints Logo without the extra margin.
  const Case cases[] = {
      {"Show(\"Logo\")\nShow(\"Button3\")", {logo.unite(button).inflate(1)}},
      {"Say(\"nothing shown\")", {}},
      {"Show(\"Logo\")\nReturn()\nShow(\"Button3\")", {logo}},
      // A pass that ends with Break still gets its change onto the screen.
      {"For i=1 To 3\nShow(\"Logo\")\nBreak()\nNext i", {logo.inflate(1)}},
      {"For i=1 To 2\nShow(\"Logo\")\nNext i", {logo.inflate(1), logo.inflate(1)}},
      {"Show(\"Logo\")\nFor i=1 To 3\nReturn()\nNext i", {logo.inflate(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    host.invalidations.clear();
    Run(c.script);
    std::vector<Rect> painted;
    for (const auto& [rect, erase] : host.invalidations) {
      EXPECT_TRUE(erase);
      painted.push_back(rect);
    }
    EXPECT_EQ(painted, c.painted);
  }
}

TEST_F(EngineTest, StopRequestEndsEveryRunUntilCleared) {
  PageObject& inner = AddObject(*pages.currentPage, "Inner");
  inner.script(2) = Compiled("Say(\"inner\")\nExit()\nSay(\"not reached\")");
  // Exit inside the nested run stops the outer loop too, so neither loop nor end logs, and the
  // host is told of a page change.
  EXPECT_FALSE(Run("For i=1 To 3\nRunScript(\"Inner\")\nSay(\"loop\")\nNext i\nSay(\"end\")"));
  EXPECT_EQ(Joined(log), "inner");
  EXPECT_TRUE(host.pageChangeNoted);
  // The stop request outlives the run and refuses new runs until it is cleared.
  EXPECT_FALSE(Run("Say(\"later\")"));
  engine.clearStopRequest();
  EXPECT_TRUE(Run("Say(\"later\")"));
  EXPECT_EQ(Joined(log), "inner later");
}

// The run's time limit: once the flag turns, even a counted loop that never pumps
// ends before its next statement, and nothing runs any more.
TEST_F(EngineTest, InterruptEndsLoopsThatNeverPump) {
  std::atomic<bool> interrupt = false;
  engine.setInterrupt(&interrupt);
  engine.commands().add("Pause", [&](CommandContext&) {  // trips the limit
    interrupt = true;
    return CommandResult::Continue;
  });
  // Pause turns the flag at n=1000, and the counted loop ends right there without any pump having
  // run.
  EXPECT_FALSE(Run("n=0\nFor i=1 To 2000000000\nn=n+1\nIf (n=1000) Then\nPause(\"1\")\nEnd\nNext i\nSay(\"after\")"));
  EXPECT_EQ(evaluator.variables().getNumber("n"), 1000);
  EXPECT_TRUE(log.empty());
  // While the flag stays set, a new run does nothing.
  EXPECT_FALSE(Run("Say(\"later\")"));

  // An empty body, turned from another thread while it runs.
  interrupt = false;
  // The flag is atomic because the watchdog writes it from another thread while the empty loop
  // spins.
  std::thread watchdog([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    interrupt = true;
  });
  EXPECT_FALSE(Run("For i=1 To 2000000000\nNext i\nSay(\"after\")"));
  watchdog.join();
  // value_or(0) covers an unset counter; either way the loop stopped short of its limit.
  EXPECT_LT(evaluator.variables().getNumber("i").value_or(0), 2000000000);
  EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, NothingRunsWithoutACurrentPage) {
  // With no current page, runScript refuses before any statement runs.
  pages.currentPage = nullptr;
  EXPECT_FALSE(Run("Say(\"a\")"));
  EXPECT_TRUE(log.empty());
}

TEST_F(EngineTest, BreakOutsideALoopIsClearedWhenTheRunReturns) {
  PageObject& breaker = AddObject(*pages.currentPage, "Breaker");
  breaker.script(2) = Compiled("Break()\nSay(\"no\")");
  EXPECT_TRUE(Run("Say(\"a\")\nRunScript(\"Breaker\")\nSay(\"b\")"));
  EXPECT_EQ(Joined(log), "a");  // shared with the caller while it runs, as a loop would see it
  // When the outer run returns, the flag is cleared, so the next run starts normally.
  EXPECT_FALSE(engine.breakRequested());
  EXPECT_TRUE(Run("Say(\"c\")"));
  EXPECT_EQ(Joined(log), "a c");
}

TEST_F(EngineTest, CurrentObjectNamesTheInnermostRun) {
  PageObject& other = AddObject(*pages.currentPage, "Other");
  other.script(2) = Compiled("q$ = currentobject()");
  // currentobject() reads the innermost run's owner. The nested script sees Other, and the caller
  // sees Owner again afterwards. A For pass is its own level without an owner name, so it sees an
  // empty name.
  EXPECT_TRUE(Run("a$ = currentobject()\nRunScript(\"Other\")\nr$ = currentobject()\n"
                  "For i=1 To 1\nf$ = currentobject()\nNext i\ng$ = currentobject()"));
  const VariableStore& v = evaluator.variables();
  EXPECT_EQ(v.getText("a$"), "Owner");
  EXPECT_EQ(v.getText("q$"), "Other");
  EXPECT_EQ(v.getText("r$"), "Owner");
  EXPECT_EQ(v.getText("f$"), "");
  EXPECT_EQ(v.getText("g$"), "Owner");
}

TEST_F(EngineTest, RunsEndWhenTheirScriptGoesAway) {
  struct Case {
    const char* name;
    const char* script;
    const char* log;
  };
  // In each case a handler deletes or replaces the running script, and the run stops right after
  // that statement and returns false. Deleting a different object leaves the run intact, so it
  // finishes and returns true.
  const Case cases[] = {
      {"deletes its own object", "Say(\"a\")\nDeleteObject(\"Self\")\nSay(\"b\")", "a"},
      {"deletes it inside a loop", "For i=1 To 3\nSay(\"a\")\nDeleteObject(\"Self\")\nNext i\nSay(\"b\")", "a"},
      {"replaces its script", "Say(\"a\")\nSetObjectParam(\"Self\",\"Say(\"new\")\")\nSay(\"b\")", "a"},
      {"replaces the document", "Say(\"a\")\nRunKSD(\"x\",\"y\")\nSay(\"b\")", "a"},
      {"deletes another object", "DeleteObject(\"Logo\")\nSay(\"a\")", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh document holding only Logo and Self on the current page.
    pages.DeleteAllPages();
    pages.pages.push_back(std::make_unique<Page>());
    pages.currentPage = pages.pages.back().get();
    AddObject(*pages.currentPage, "Logo");
    PageObject& self = AddObject(*pages.currentPage, "Self");
    self.script(2) = Compiled(c.script);
    log.clear();
    host.invalidations.clear();
    const bool whole = std::string_view(c.name) == "deletes another object";
    EXPECT_EQ(engine.runScript(self.script(2), "Self"), whole);
    EXPECT_EQ(Joined(log), c.log);
    // The engine still names Self as its current object after the run has ended.
    EXPECT_EQ(engine.currentObject(), "Self");
  }
  // The replaced script is the one that runs next time.
  pages.DeleteAllPages();
  pages.pages.push_back(std::make_unique<Page>());
  pages.currentPage = pages.pages.back().get();
  PageObject& self = AddObject(*pages.currentPage, "Self");
  // The second argument runs to the last quote of the line, so the new script text is Say("new").
  self.script(2) = Compiled("SetObjectParam(\"Self\",\"Say(\"new\")\")");
  log.clear();
  // The first run swaps in the new script and ends; the second run then executes it.
  engine.runScript(self.script(2));
  EXPECT_TRUE(engine.runScript(self.script(2)));
  EXPECT_EQ(Joined(log), "new");
}

TEST_F(EngineTest, DeletedObjectStillGetsRepainted) {
  PageObject& self = AddObject(*pages.currentPage, "Self", {100, 100, 120, 110});
  self.script(2) = Compiled("DeleteObject(\"Self\")");
  // The run ends with its own object gone, but the object's rect had already been added before it
  // was erased.
  EXPECT_FALSE(engine.runScript(self.script(2)));
  ASSERT_EQ(host.invalidations.size(), 1u);
  // inflate(1) grows each side by one, so {100,100,120,110} becomes {99,99,121,111}.
  EXPECT_EQ(host.invalidations[0].first, (Rect{99, 99, 121, 111}));
}

}  // namespace
}  // namespace ksx
