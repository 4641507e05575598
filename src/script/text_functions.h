#pragma once
// The text routines behind the script's string functions. Positions are 1-based as
// scripts write them and computed in 64 bits, so no argument can wrap around.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ksx {

// `count` bytes from `start`; the text unchanged when the range is not usable.
std::string StrCopy(std::string_view s, int64_t start, int64_t count);
// The text without those bytes, under the same rule.
std::string StrDel(std::string_view s, int64_t start, int64_t count);
// `sub` inserted before `pos` (front below 1, appended beyond the end); empty `s` stays empty.
std::string StrIns(std::string_view s, std::string_view sub, int64_t pos);
// Every occurrence of `from` replaced; none when the result would pass `maxLength`.
std::optional<std::string> StrChange(std::string_view s, std::string_view from, std::string_view to,
                                     size_t maxLength);
// The byte at `pos` (the first below 1, empty beyond the end).
std::string StrGet(std::string_view s, int64_t pos);
// The byte at `pos` replaced by `t`; an empty `t` gives an empty result.
std::string StrSet(std::string_view s, int64_t pos, std::string_view t);
// `s` repeated `n` times; none when the result would pass `maxLength`.
std::optional<std::string> StrOfChar(std::string_view s, int64_t n, size_t maxLength);

// Items of `s`, each terminated by `separator`; after a separator the next search
// starts one byte further. The n-th item, empty when it or any before it is empty or
// missing.
std::string ArrayItem(std::string_view s, int64_t n, std::string_view separator);
// How many separators such a search finds; 0 for an empty separator.
int64_t CountSeparators(std::string_view s, std::string_view separator);
// A separator written as "0x" and a hexadecimal character code; none for other texts.
std::optional<std::string> HexSeparator(std::string_view written);

// A Windows path in the C library's four parts: "C:", "\dir\", "name", ".ext".
struct PathParts {
  std::string drive;
  std::string dir;
  std::string name;
  std::string ext;
};
PathParts SplitPath(std::string_view path);

}  // namespace ksx
