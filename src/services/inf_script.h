#pragma once
// INF scripts found in cabinets are read so that what they would install can be
// reported; they are never run, and nothing they name is registered.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

struct InfEntry {
  std::string key;    // empty for a line without '='
  std::string value;  // the rest of the line, trimmed
};

struct InfSection {
  std::string name;
  std::vector<InfEntry> entries;
};

struct InfScript {
  std::vector<InfSection> sections;
  // The section of that name (names compare without case), or null.
  const InfSection* find(std::string_view name) const;
};

// Texts are Windows-1252 (a UTF-16 file with its byte-order mark is converted).
// Comments start with ';'; lines before the first section are dropped.
InfScript ParseInf(std::string_view text);

// None when the file cannot be read or is larger than an INF script can sensibly be.
std::optional<InfScript> ReadInfFile(const std::string& path);

// One line for people: the sections, and what the default install section asks for.
std::string DescribeInf(const InfScript& script);

}  // namespace ksx
