#pragma once
// Where a helper program the player starts (zenity, xdg-open) is found.
#include <string>
#include <string_view>

namespace ksx {

// The first executable `name` in the folders of PATH (a default list when PATH is
// unset); empty when there is none.
std::string FindProgram(std::string_view name);

}  // namespace ksx
