#pragma once
// Which names stored in a cabinet may become files: relative paths that stay inside
// the folder they are extracted to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

// The folders and file name a stored name stands for (either slash separates them;
// empty and "." parts are dropped). None, with the reason in `why`, for an absolute
// path, a drive letter or stream (any ':'), a ".." part or a name with nothing left.
std::optional<std::vector<std::string>> SafeCabinetPath(std::string_view stored, std::string* why = nullptr);

// Whether the stored name is an INF script's (".inf", any letter case).
bool IsInfName(std::string_view stored);

}  // namespace ksx
