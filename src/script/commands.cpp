// What the command families share.
#include "script/commands.h"

#include "base/ansi.h"
#include "document/page_object.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"
#include "script/variable_store.h"

namespace ksx {

bool NamesTextVariable(const VariableStore& variables, std::string_view argument) {
  const std::string_view name = Trim(argument);
  return name.find('$', 1) != std::string_view::npos && variables.lookup(name) != nullptr;
}

void ShowInObject(ScriptEngine& engine, std::string_view name, std::string text) {
  PageObject* object = engine.findObject(name, true);
  if (!object) return;
  object->caption = std::move(text);
  engine.addDirty(object->rect);
}

void ShowReturnValue(ScriptEngine& engine, uint32_t result) {
  engine.evaluator().variables().setNumber("CBK_ReturnVal", double(result));
  ShowInObject(engine, "CBK_ReturnVal", std::to_string(result));
}

}  // namespace ksx
