#pragma once
// The player's command line: how a text becomes arguments, the NEW_WINDOW start
// parameter, and the text that gives the same arguments back to another instance
// or a new player process.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ksx {

// Arguments separated by unquoted spaces and tabs. A double quote toggles quoting
// and is dropped; two in a row stand for one literal double quote, inside or outside
// quotes. An empty or blank text gives no arguments, and no argument is ever empty.
// Arguments are kept whole however long or many they are.
std::vector<std::string> SplitCommandLine(std::string_view text);

// A text that SplitCommandLine turns back into `args`. Empty arguments cannot be
// carried by this form and are left out.
std::string JoinCommandLine(const std::vector<std::string>& args);

// Prefix of the start parameter that asks for a new window and/or a start page.
inline constexpr std::string_view kStartParameterPrefix = "VEDI|SA:";

struct StartParameter {
  bool newWindowMode = false;  // exempt from the single-instance rule
  std::string startPage;       // page to show first; empty: the document's first page
  std::vector<std::string> args;  // the arguments scripts see
};

// Reads the start parameter from the second argument. When the second argument
// carries the prefix, only the document path is passed on, so the parameter never
// reaches scripts; otherwise `args` come back unchanged.
StartParameter ParseNewWindow(std::vector<std::string> args);

// The variables that publish `args` to scripts, in the order they are set:
// "CmdLineParam$[0]" holds the count, "CmdLineParam$[1]" ... the arguments.
std::vector<std::pair<std::string, std::string>> PublishedArguments(const std::vector<std::string>& args);

}  // namespace ksx
