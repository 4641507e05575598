/*
 * Splits a stored cabinet name into folder and file parts, refusing names that could leave the
 * target folder, and recognises INF script names.
 */
#include "services/cabinet_names.h"

#include "base/ansi.h"

namespace ksx {

std::optional<std::vector<std::string>> SafeCabinetPath(std::string_view stored, std::string* why) {
  auto refuse = [why](const char* reason) -> std::optional<std::vector<std::string>> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (stored.empty()) return refuse("an empty name");
  if (stored.front() == '\\' || stored.front() == '/') return refuse("an absolute path");
  // Any colon refuses the name, wherever it appears.
  if (stored.find(':') != std::string_view::npos) return refuse("a drive letter or stream name");
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs once more after a trailing separator, and the empty part it yields is dropped:
  // "a\.\b/" gives {"a", "b"}, while "./" leaves nothing and is refused.
  while (start <= stored.size()) {
    size_t end = stored.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = stored.size();
    std::string_view part = stored.substr(start, end - start);
    if (part == "..") return refuse("a path that leaves the folder");
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  if (parts.empty()) return refuse("a name with no file in it");
  return parts;
}

bool IsInfName(std::string_view stored) {
  return stored.size() >= 4 && AnsiEqualsIgnoreCase(stored.substr(stored.size() - 4), ".inf");
}

}  // namespace ksx
