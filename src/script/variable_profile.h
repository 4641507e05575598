#pragma once
// SaveVariable and LoadVariable: variables kept in the profile store between runs.
#include <string_view>

#include "platform/profile_store.h"
#include "script/expression_evaluator.h"

namespace ksx {

// The profile section of a document: its own name, or "KSX" when it names none.
std::string_view ProfileSectionName(std::string_view documentSection);

// `entryArgument` and `valueArgument` are the command's two arguments as written.
// A value naming a text variable is stored as a string, anything else is evaluated as
// a number and stored as an integer. False when the store refused the value.
bool SaveVariable(ExpressionEvaluator& evaluator, ProfileStore& profile, std::string_view section,
                  std::string_view entryArgument, std::string_view valueArgument);
// `variableArgument` names the variable to fill: a text variable when it holds '$'
// after its first character, else a number read as an integer.
void LoadVariable(ExpressionEvaluator& evaluator, ProfileStore& profile, std::string_view section,
                  std::string_view entryArgument, std::string_view variableArgument);

}  // namespace ksx
