#pragma once
// What this player does of all that a document may ask for: every object kind, script
// command, expression function and page transition, and whether it is done yet. The
// player's `unsupported` trace, `ksdtool scan` and the README's table all read this one
// registry, and they name what is missing alike.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/object_kind.h"

namespace ksx {

enum class FeatureGroup { ObjectKind, Command, Function, Transition };

struct Feature {
  FeatureGroup group;
  int32_t number;         // kind number, command id or transition effect; 0 for functions
  std::string_view name;  // "TextBTN", "VideoPlay", "proctype", "wipe down"
  bool supported;
};

// Every feature, kinds first, then commands, functions and transitions, each group in
// the order its own table keeps.
std::span<const Feature> Features();

// Numbers and names no table knows are not supported.
bool ObjectKindSupported(ObjectKind kind);
bool CommandSupported(int32_t id);
// `name` in any letter case.
bool FunctionSupported(std::string_view name);
bool TransitionSupported(int32_t effect);

// How the trace and the scan name what is missing: "object kind Flash" (or "object
// kind 26"), "VideoPlay" (or "command 300"), "function proctype", "transition 13".
std::string UnsupportedCommandName(int32_t id);
std::string UnsupportedFunctionName(std::string_view name);
std::string UnsupportedTransitionName(int32_t effect);

// The expression functions a text calls, lower-cased, in the order they appear;
// quoted text is skipped.
std::vector<std::string> FunctionsCalled(std::string_view text);

}  // namespace ksx
