#pragma once
// The player's registry of what it supports, as `ksdtool support` prints it: one JSON
// line per feature, or the Markdown table the README shows.
#include <string>

namespace ksx {

// {"group", "number", "name", "supported"} a line; functions have no number.
std::string SupportJsonLines();
// One row per group: how many of its features work, which do and which do not yet.
std::string SupportMarkdown();

}  // namespace ksx
