#pragma once
// The folder walk that fills the song list: every file under a folder whose extension
// is on a list, depth first. Links to folders are not followed and the depth is
// bounded, so a tree that loops through links ends.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_resolver.h"

namespace ksx::media {

// What an empty extension list means.
inline constexpr std::string_view kDefaultSearchExtensions = "mpg,mp1,mp2,ogg,wma,asf";
// Folders below this many levels are not entered.
inline constexpr int32_t kMaxSearchDepth = 32;

// The items of an extension list: lower case, split at "," (a "," at the very start
// belongs to the first item), each without leading spaces, "*" and "." and trailing
// spaces. Empty for a list that takes every file ("*", "*.*" or nothing).
struct ExtensionFilter {
  bool everyFile = false;
  std::vector<std::string> items;
};
ExtensionFilter ParseExtensions(std::string_view list);

// The text after the last "." of a path, lower case; "" when there is none or it is the
// first character.
std::string ExtensionOf(std::string_view path);

// Calls `found` with the document path (folder + "\" + name) of each matching file,
// entries of a folder in name order ignoring case, sub-folders searched where they
// are met. `found` returning false ends the walk.
void FindFiles(const PathResolver& resolver, std::string_view folder, const ExtensionFilter& filter,
               const std::function<bool(const std::string&)>& found);

}  // namespace ksx::media
