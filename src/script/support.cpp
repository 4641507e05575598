/*
 * Builds, once, a table of features: object kinds, commands, expression functions and page
 * transitions. Each one is marked supported unless it appears on one of the not-yet lists. The
 * Supported queries search that table, and the name helpers produce the text shown for unsupported
 * items. FunctionsCalled scans expression text for calls to known function names.
 */
#include "script/support.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "base/ansi.h"
#include "script/command_table.h"
#include "script/expression_evaluator.h"

namespace ksx {
namespace {

// What the player does not do yet. Everything else in the kind, command and function
// tables works; a change that builds one of these takes it off its list.

constexpr ObjectKind kKindsNotYet[] = {
    ObjectKind::PlugIn, ObjectKind::AppWindow, ObjectKind::HtmlView,
};

// These are compared with CommandRow::name, so each entry must match the table's spelling exactly.
constexpr std::string_view kCommandsNotYet[] = {
    // the hosted program's menus
    "SendCommand",
    // hosted views and media
    "Browser",
    "PluginSet", "PluginGet", "PluginRun",
    // cells
    "MatrixSet", "MatrixGet",
};

// Every expression function is built; a function added later and not done yet is
// listed here.
constexpr std::array<std::string_view, 0> kFunctionsNotYet{};

// Page transitions by effect number, from 1.
constexpr std::string_view kTransitions[] = {
    "mask dissolve", "wipe down",   "wipe up",      "wipe right", "wipe left", "slide down",
    "slide up",      "slide right", "slide left",   "blinds up",  "blinds down", "cross-fade",
    "burning edge",  "scatter up",  "scatter down", "peel",       "curl in",   "plug-in transition",
};
// Effect 18, the last entry of kTransitions, is the one marked unsupported.
constexpr int32_t kTransitionsNotYet[] = {18};

bool Listed(const auto& list, const auto& value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// A kind counts as known when it has a name; numbers without one are skipped.
bool KnownKind(int32_t number) { return !ObjectKindName(ObjectKind(number)).empty(); }

std::vector<Feature> MakeFeatures() {
  std::vector<Feature> features;
  // Kind numbers 1 to 31 are probed; 0 is not.
  constexpr int32_t kKindNumbers = 32;
  for (int32_t number = 1; number < kKindNumbers; ++number) {
    if (!KnownKind(number)) continue;
    const ObjectKind kind = ObjectKind(number);
    features.push_back({FeatureGroup::ObjectKind, number, ObjectKindName(kind), !Listed(kKindsNotYet, kind)});
  }
  for (const CommandRow& row : CommandTable::rows()) {
    features.push_back({FeatureGroup::Command, row.id, row.name, !Listed(kCommandsNotYet, row.name)});
  }
  for (const std::string_view name : ExpressionFunctionNames()) {
    // Functions all carry number 0, so FunctionSupported finds them by name rather than through
    // Find.
    features.push_back({FeatureGroup::Function, 0, name, !Listed(kFunctionsNotYet, name)});
  }
  for (size_t i = 0; i < std::size(kTransitions); ++i) {
    const int32_t effect = int32_t(i + 1);
    features.push_back({FeatureGroup::Transition, effect, kTransitions[i], !Listed(kTransitionsNotYet, effect)});
  }
  return features;
}

// A linear search over the cached table; the first entry matching both group and number wins.
const Feature* Find(FeatureGroup group, int32_t number) {
  for (const Feature& f : Features())
    if (f.group == group && f.number == number) return &f;
  return nullptr;
}

// Characters that end a name in an expression; blanks inside one do not count.
bool EndsName(char c) {
  // A blank is not on this list, so in "my func(" the blanks are dropped and the name reads
  // "myfunc".
  return c == '\0' || std::string_view("(){}[]<>+-*/=&^%$#@?!:.,;'|~`\\").find(c) != std::string_view::npos;
}

}  // namespace

std::span<const Feature> Features() {
  // Built on the first call; the returned span stays valid because the vector is static.
  static const std::vector<Feature> features = MakeFeatures();
  return features;
}

bool ObjectKindSupported(ObjectKind kind) {
  const Feature* f = Find(FeatureGroup::ObjectKind, int32_t(kind));
  return f && f->supported;
}

bool CommandSupported(int32_t id) {
  const Feature* f = Find(FeatureGroup::Command, id);
  return f && f->supported;
}

bool FunctionSupported(std::string_view name) {
  const std::string lower = AnsiLower(name);
  // The lookup uses the lowered name, and a name that is not in the table reports unsupported.
  for (const Feature& f : Features())
    if (f.group == FeatureGroup::Function && f.name == lower) return f.supported;
  return false;
}

bool TransitionSupported(int32_t effect) {
  const Feature* f = Find(FeatureGroup::Transition, effect);
  return f && f->supported;
}

std::string UnsupportedCommandName(int32_t id) {
  const CommandRow* row = CommandTable::FindById(id);
  return row ? std::string(row->name) : "command " + std::to_string(id);
}

std::string UnsupportedFunctionName(std::string_view name) { return "function " + AnsiLower(name); }

std::string UnsupportedTransitionName(int32_t effect) { return "transition " + std::to_string(effect); }

std::vector<std::string> FunctionsCalled(std::string_view text) {
  const std::span<const std::string_view> known = ExpressionFunctionNames();
  std::vector<std::string> called;
  std::string name;
  bool quoted = false;
  for (const char c : text) {
    if (quoted) {
      quoted = c != '\'';
      continue;
    }
    // This is checked before the '(' clears the name, so "sin (x)" records "sin". Each call is
    // recorded, so "abs(abs(x))" gives "abs" twice.
    if (c == '(' && std::find(known.begin(), known.end(), name) != known.end()) called.push_back(name);
    if (!EndsName(c)) {
      if (c != ' ' && c != '\t') name += AnsiLowerChar(c);
      continue;
    }
    name.clear();
    // A quote ends the name and starts a quoted stretch. Everything up to the closing quote is
    // skipped, and the name starts empty after it.
    quoted = c == '\'';
  }
  return called;
}

}  // namespace ksx
