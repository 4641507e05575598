#pragma once
// From command id to the code that carries the command out. Command families register
// their handlers here; ids without a handler are reported as unsupported by the engine.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "document/script.h"

namespace ksx {

struct Page;
struct PageObject;
class ScriptEngine;

enum class CommandResult {
  Continue,  // the run goes on with the next statement
  EndRun,    // the run ends at once with false, as after a page change during a wait
};

// One command statement about to run, with its first argument already resolved and
// looked up.
struct CommandContext {
  ScriptEngine& engine;
  const ScriptStatement& statement;  // lives as long as the run, whatever the command does
  std::string objectName;            // the first argument resolved as text
  PageObject* object = nullptr;      // the target object, or none
  Page* namedPage = nullptr;         // the page named before "::" in the first argument

  // The second argument in the forms commands take it. Evaluation errors are not shown.
  std::string text() const;
  double number() const;
  // Resolved as text, then path macros replaced.
  std::string fileName() const;
  // Resolved as text and cut at commas (SplitList).
  std::vector<std::string> list(size_t maxParts) const;
  // One part of a list as a number expression.
  double numberOf(std::string_view expression) const;

  // The page area the command changed joins the run's dirty rectangle.
  void addDirty(const Rect& rect) const;
};

// `text` cut at commas into at most `maxParts` parts; what lies beyond is dropped.
std::vector<std::string> SplitList(std::string_view text, size_t maxParts);

using CommandHandler = std::function<CommandResult(CommandContext&)>;

class CommandDispatch {
 public:
  static constexpr int32_t kMaxId = 259;

  // Replaces any handler the id had; ids outside 0..kMaxId are ignored.
  void add(int32_t id, CommandHandler handler);
  // Registers by table name ("Hide"); false when the table has no such command.
  bool add(std::string_view name, CommandHandler handler);
  const CommandHandler* find(int32_t id) const;

 private:
  std::array<CommandHandler, kMaxId + 1> handlers_;
};

// `Return` and `Break`, the commands that belong to the engine itself.
void RegisterFlowCommands(CommandDispatch& dispatch);

}  // namespace ksx
