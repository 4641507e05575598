/*
 * Moves script variables to and from profile entries; the variable's kind decides whether an entry
 * is written and read as a string or as an integer.
 */
#include "script/variable_profile.h"

#include "base/numbers.h"

namespace ksx {
namespace {

std::string EntryName(const VariableStore& variables, std::string_view entryArgument) {
  std::string entry = variables.resolveTextArgument(entryArgument);
  // An empty entry name, whether written so or held by a text variable, falls back to "Default".
  return entry.empty() ? std::string("Default") : entry;
}

}  // namespace

std::string_view ProfileSectionName(std::string_view documentSection) {
  return documentSection.empty() ? std::string_view("KSX") : documentSection;
}

bool SaveVariable(ExpressionEvaluator& evaluator, ProfileStore& profile, std::string_view section,
                  std::string_view entryArgument, std::string_view valueArgument) {
  VariableStore& variables = evaluator.variables();
  const std::string entry = EntryName(variables, entryArgument);
  const std::string resolved = variables.resolveTextArgument(valueArgument);
  // The resolved text differs from the written argument only when the argument named an existing
  // text variable; otherwise it is evaluated as an expression.
  if (resolved != valueArgument) return profile.setString(section, entry, resolved);
  const double value = evaluator.evaluateStatement(valueArgument);
  return profile.setInt(section, entry, SaturateTo<int32_t>(value));
}

void LoadVariable(ExpressionEvaluator& evaluator, ProfileStore& profile, std::string_view section,
                  std::string_view entryArgument, std::string_view variableArgument) {
  VariableStore& variables = evaluator.variables();
  const std::string entry = EntryName(variables, entryArgument);
  if (variableArgument.find('$', 1) == std::string_view::npos) {
    variables.setNumber(variableArgument, profile.getInt(section, entry, 0));
    return;
  }
  std::string name(variableArgument);
  // Only indexed text names are normalised, so "s$[i]" and "s[i]$" become "s$[<value>]" before the
  // store is filled.
  if (name.find("$[") != std::string::npos || name.find("]$") != std::string::npos)
    name = variables.normalizeName(name);
  variables.setText(name, profile.getString(section, entry, ""));
}

}  // namespace ksx
