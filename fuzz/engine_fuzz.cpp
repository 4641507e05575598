// Any text compiled and run on a small document, with commands that recurse, delete
// their own object, replace scripts and stop: nothing may crash, and every run ends.
// The window "closes" after a fixed number of runs and pumps, which bounds loops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "document/page.h"
#include "document/page_manager.h"
#include "script/compiler.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace {

// windowExists and pumpMessages share one counter. After 20000 combined calls both report the
// window gone or Quit, so any script loop that checks either call ends.
class FuzzHost : public ksx::ScriptHost {
 public:
  bool windowExists() override { return ++work_ < 20000; }
  ksx::CPageManager* pageManager() override { return pages; }
  void invalidate(const ksx::Rect&, bool) override {}
  void invalidateWindow() override {}
  ksx::PumpResult pumpMessages() override {
    return ++work_ < 20000 ? ksx::PumpResult::Continue : ksx::PumpResult::Quit;
  }
  void notePageChange() override {}
  void showMessage(std::string_view) override {}
  // Even-length text answers yes and odd-length text answers no.
  bool askYesNo(std::string_view text) override { return text.size() % 2 == 0; }
  void closeWindow() override {}
  void unsupported(std::string_view) override {}

  // Not owned; the test points it at its own page manager before running anything.
  ksx::CPageManager* pages = nullptr;

 private:
  int work_ = 0;
};

void AddObject(ksx::Page& page, std::string name, std::string_view script) {
  auto object = std::make_unique<ksx::PageObject>();
  object->name = std::move(name);
  // Compiled with messages off into script slot 2; the page's list then owns the object.
  ksx::compile(object->script(2), script, false);
  page.objects.push_back(std::move(object));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ksx::CPageManager pages;
  for (const char* name : {"Page1", "Page2"}) {
    pages.pages.push_back(std::make_unique<ksx::Page>());
    pages.pages.back()->name = name;
  }
  pages.currentPage = pages.pages[0].get();
  ksx::Script script;
  ksx::compile(script, text, false);
  // "Self" carries the same fuzzed text as the owner script, so it reaches the object-script paths
  // too.
  AddObject(*pages.currentPage, "Self", text);
  AddObject(*pages.currentPage, "Button1", "Show(\"Self\")\nBreak()");
  AddObject(*pages.pages[1], "Logo", "DeleteObject(\"Self\")");
  AddObject(*pages.masterLayer, "CBK_Name", "Return()");

  FuzzHost host;
  host.pages = &pages;
  ksx::ExpressionEvaluator evaluator(1);
  ksx::ScriptEngine engine(host, evaluator);
  auto& commands = engine.commands();
  // Marks the object's rect dirty, then reads a four-item list and a file name so argument parsing
  // runs on fuzzed arguments.
  commands.add("Show", [](ksx::CommandContext& c) {
    if (c.object) c.addDirty(c.object->rect);
    (void)c.list(4);
    (void)c.fileName();
    return ksx::CommandResult::Continue;
  });
  commands.add("RunScript", [&](ksx::CommandContext& c) {
    // Reenters the engine with the object's own script, so scripts can recurse.
    if (c.object) engine.runScript(c.object->script(2), c.object->name);
    return ksx::CommandResult::Continue;
  });
  commands.add("RunScriptCode", [&](ksx::CommandContext& c) {
    ksx::Script code;
    ksx::compile(code, c.text(), false);
    engine.runScript(code, "");
    return ksx::CommandResult::Continue;
  });
  commands.add("DeleteObject", [&](ksx::CommandContext& c) {
    if (!c.object) return ksx::CommandResult::Continue;
    ksx::Page* page = pages.PageOf(c.object);
    // The engine is told first, because erasing destroys the object c.object points at. Nothing
    // after the erase uses c.object.
    engine.releaseObject(*c.object);
    std::erase_if(page->objects, [&](const auto& held) { return held.get() == c.object; });
    return ksx::CommandResult::Continue;
  });
  commands.add("SetObjectParam", [&](ksx::CommandContext& c) {
    if (!c.object) return ksx::CommandResult::Continue;
    // The old script is released before the same slot is recompiled in place.
    engine.releaseScript(c.object->script(2));
    ksx::compile(c.object->script(2), c.text(), false);
    return ksx::CommandResult::Continue;
  });
  commands.add("Pause", [&](ksx::CommandContext&) {
    // Each Pause spends pump budget, and once the host says Quit the whole run ends.
    return host.pumpMessages() == ksx::PumpResult::Continue ? ksx::CommandResult::Continue
                                                             : ksx::CommandResult::EndRun;
  });
  commands.add("Exit", [&](ksx::CommandContext&) {
    // Stops every script but returns Continue, so the engine itself has to notice the stop.
    engine.stopAllScripts();
    return ksx::CommandResult::Continue;
  });

  engine.runScript(script, "Owner");
  // After the outermost run returns, the engine must be back at depth 0, not running and with no
  // break pending.
  if (engine.depth() != 0 || engine.running() || engine.breakRequested()) std::abort();
  // Guarded because "Self" may have been deleted.
  if (!pages.currentPage->objects.empty()) engine.runScript(pages.currentPage->objects[0]->script(2));
  engine.findObject(text, size % 2 == 0);
  return 0;
}
