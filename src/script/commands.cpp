// What the command families share.
#include "script/commands.h"

#include <algorithm>
#include <set>

#include "base/ansi.h"
#include "document/page.h"
#include "script/number_text.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

// The visited set keeps a group that lists itself, or groups that list each other, from recursing
// forever. Members the page cannot find are skipped.
void AddArea(const Page& page, const PageObject& object, Rect& area, std::set<const PageObject*>& visited) {
  if (!visited.insert(&object).second) return;
  area = area.unite(object.rect);
  if (object.kind != ObjectKind::Group) return;
  for (const std::string& member : object.members) {
    if (const PageObject* found = page.find(member, false)) AddArea(page, *found, area, visited);
  }
}

}  // namespace

bool NamesTextVariable(const VariableStore& variables, std::string_view argument) {
  const std::string_view name = Trim(argument);
  // Both conditions are needed: a '$' somewhere after the first character, and a variable of that
  // name.
  return name.find('$', 1) != std::string_view::npos && variables.lookup(name) != nullptr;
}

void ShowInObject(ScriptEngine& engine, std::string_view name, std::string text) {
  PageObject* object = engine.findObject(name, true);
  // A missing object makes this do nothing.
  if (!object) return;
  object->caption = std::move(text);
  engine.addDirty(object->rect);
}

void ShowReturnValue(ScriptEngine& engine, uint32_t result) {
  // The number goes to the variable, and its text to the object of the same name.
  engine.evaluator().variables().setNumber("CBK_ReturnVal", double(result));
  ShowInObject(engine, "CBK_ReturnVal", std::to_string(result));
}

int32_t ScriptTimerId(std::string_view selector) {
  constexpr int32_t kSlot0 = 4;
  const std::string name = AnsiLower(selector);
  if (!name.starts_with("timer")) return kSlot0;
  const std::string_view rest = std::string_view(name).substr(5);
  if (rest == "a" || rest == "b" || rest == "c") return 1001 + (rest[0] - 'a');
  const int64_t n = TextToInteger(rest);
  // "timer12" gives 1012, while "timer0" and "timer1001" fall back to 4.
  return n >= 1 && n <= 1000 ? int32_t(1000 + n) : kSlot0;
}

Rect OrderedRect(const PageObject& object) {
  const Rect& r = object.rect;
  // A line drawn from (50,10) to (20,40) gives left 20, top 10, right 50, bottom 40.
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

Rect ObjectArea(const Page& page, const PageObject& object) {
  Rect area;
  // Each call starts with an empty set, so an area is never cut short by an earlier call.
  std::set<const PageObject*> visited;
  AddArea(page, object, area, visited);
  return area;
}

}  // namespace ksx
