/*
 * String functions over byte strings with 1-based positions. Positions and counts are clamped by
 * Tame before any arithmetic, and StrCopy and StrDel share Range, which clips a start and a count
 * to a half-open byte range or reports it unusable. StrChange and StrOfChar check their size limit
 * while building and return none rather than a partial text.
 */
#include "script/text_functions.h"

#include <algorithm>

namespace ksx {
namespace {

// Far beyond any text length, yet sums and differences of two stay in range.
int64_t Tame(int64_t v) {
  // 2^60 leaves headroom: the sum of two clamped values is at most 2^61, well inside int64.
  constexpr int64_t kLimit = int64_t(1) << 60;
  return std::clamp(v, -kLimit, kLimit);
}

int64_t Length(std::string_view s) { return int64_t(s.size()); }

// The byte range [c, d) of strcopy and strdel, or none.
std::optional<std::pair<size_t, size_t>> Range(std::string_view s, int64_t start, int64_t count) {
  // Start 1 is byte 0. For "hello": start 0 and count 3 give c=-1 and d=2, clipped to [0,2) "he";
  // start 6 gives c=5, the length, so none.
  int64_t c = Tame(start) - 1;
  int64_t d = c + Tame(count);
  if (d == 0 || d < 0 || c >= d || c >= Length(s)) return std::nullopt;
  c = std::max<int64_t>(c, 0);
  d = std::min(d, Length(s));
  return std::make_pair(size_t(c), size_t(d));
}

}  // namespace

std::string StrCopy(std::string_view s, int64_t start, int64_t count) {
  const auto range = Range(s, start, count);
  if (!range) return std::string(s);
  return std::string(s.substr(range->first, range->second - range->first));
}

std::string StrDel(std::string_view s, int64_t start, int64_t count) {
  const auto range = Range(s, start, count);
  if (!range) return std::string(s);
  std::string out(s.substr(0, range->first));
  out += s.substr(range->second);
  return out;
}

std::string StrIns(std::string_view s, std::string_view sub, int64_t pos) {
  if (s.empty()) return {};
  const size_t at = size_t(std::clamp<int64_t>(Tame(pos) - 1, 0, Length(s)));
  std::string out(s);
  out.insert(at, sub);
  return out;
}

std::optional<std::string> StrChange(std::string_view s, std::string_view from, std::string_view to,
                                     size_t maxLength) {
  if (s.empty()) return std::string();
  if (from.empty()) return std::string(s);
  std::string out;
  size_t start = 0;
  // Resuming after each replaced occurrence means matches never overlap and replaced text is not
  // searched again: "aaa" with "aa" replaces only bytes 0 and 1.
  for (size_t at; (at = s.find(from, start)) != std::string_view::npos; start = at + from.size()) {
    if (out.size() + (at - start) + to.size() > maxLength) return std::nullopt;
    out.append(s, start, at - start);
    out.append(to);
  }
  if (out.size() + (s.size() - start) > maxLength) return std::nullopt;
  out.append(s, start);
  return out;
}

std::string StrGet(std::string_view s, int64_t pos) {
  if (s.empty()) return {};
  if (pos < 1) return std::string(1, s.front());
  if (pos > Length(s)) return {};
  return std::string(1, s[size_t(pos - 1)]);
}

std::string StrSet(std::string_view s, int64_t pos, std::string_view t) {
  if (t.empty()) return {};
  const int64_t p = Tame(pos);
  // For "abc" with "XY": pos 2 gives "aXYc"; at pos 0 both clamps drop nothing and t goes in
  // front; pos 4 appends t.
  std::string out(s.substr(0, size_t(std::clamp<int64_t>(p - 1, 0, Length(s)))));
  out += t;
  out += s.substr(size_t(std::clamp<int64_t>(p, 0, Length(s))));
  return out;
}

std::optional<std::string> StrOfChar(std::string_view s, int64_t n, size_t maxLength) {
  if (s.empty() || n <= 0) return std::string();
  // Dividing keeps the test free of overflow, and n at most maxLength / size keeps n * size within
  // maxLength.
  if (uint64_t(n) > maxLength / s.size()) return std::nullopt;
  std::string out;
  out.reserve(s.size() * size_t(n));
  for (int64_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string ArrayItem(std::string_view s, int64_t n, std::string_view separator) {
  if (n < 1 || separator.empty()) return {};
  size_t start = 0;
  for (int64_t k = 1;; ++k) {
    const size_t at = s.find(separator, start);
    // For "a,b,c" and n = 3 the last piece has no separator after it, so the result is empty.
    if (at == std::string_view::npos || at == start) return {};
    if (k == n) return std::string(s.substr(start, at - start));
    start = at + 1;
  }
}

int64_t CountSeparators(std::string_view s, std::string_view separator) {
  if (separator.empty()) return 0;
  int64_t count = 0;
  // Stepping one byte past each match counts overlapping occurrences: "aaa" holds two of "aa".
  for (size_t at = s.find(separator); at != std::string_view::npos; at = s.find(separator, at + 1)) ++count;
  return count;
}

std::optional<std::string> HexSeparator(std::string_view written) {
  if (written.substr(0, 2) != "0x") return std::nullopt;
  unsigned code = 0;
  for (const char c : written.substr(2)) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    // Only the last four hex digits survive the mask, and the last two give the byte: "0x1234"
    // yields 0x34. Parsing stops at the first non-hex character.
    code = ((code << 4) | unsigned(digit)) & 0xffffu;  // only the low byte is used
  }
  // Character 0 cannot stand in a text: no separator at all.
  if ((code & 0xffu) == 0) return std::string();
  return std::string(1, char(code & 0xffu));
}

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    parts.dir = path.substr(0, slash + 1);
    path.remove_prefix(slash + 1);
  }
  // The last dot of the remainder starts the extension: "C:\a\b.tar.gz" gives "C:", "\a\", "b.tar"
  // and ".gz".
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    parts.name = path;
  } else {
    parts.name = path.substr(0, dot);
    parts.ext = path.substr(dot);
  }
  return parts;
}

}  // namespace ksx
