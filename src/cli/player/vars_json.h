#pragma once
// The variables of a run as the headless contract writes them.
#include <string>

#include "script/variable_store.h"

namespace ksx {

// [{"name": N, "number": X, "text": T}, ...] in store order; numbers in their
// shortest exact form (1e-99 stays 1e-99), texts converted to UTF-8.
std::string VariablesJson(const VariableStore& store);

}  // namespace ksx
