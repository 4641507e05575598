/*
 * Reads INF scripts into sections of key and value entries and describes them in one line, without
 * acting on them. ReadInfFile loads a size-limited file, converts UTF-16 text with a byte-order
 * mark, and hands the text to ParseInf. DescribeInf then reports the section names and what
 * DefaultInstall lists.
 */
#include "services/inf_script.h"

#include <fstream>
#include <iterator>

#include "base/ansi.h"

namespace ksx {
namespace {

constexpr size_t kMaxInfBytes = 1 << 20;

// UTF-16 little-endian with its mark, as the installer's own tools write them.
std::string Decoded(const std::string& raw) {
  // Only the FF FE mark is converted; any other text passes through unchanged, and a trailing odd
  // byte is dropped.
  if (raw.size() < 2 || uint8_t(raw[0]) != 0xFF || uint8_t(raw[1]) != 0xFE) return raw;
  std::u16string units;
  for (size_t i = 2; i + 1 < raw.size(); i += 2) units.push_back(char16_t(uint8_t(raw[i]) | uint8_t(raw[i + 1]) << 8));
  return Utf16ToAnsi(units);
}

}  // namespace

const InfSection* InfScript::find(std::string_view name) const {
  for (const InfSection& s : sections) {
    // When two sections share a name, the first one is returned.
    if (AnsiEqualsIgnoreCase(s.name, name)) return &s;
  }
  return nullptr;
}

InfScript ParseInf(std::string_view text) {
  InfScript script;
  while (!text.empty()) {
    // Splitting at either CR or LF turns a CRLF ending into an empty line, which is then skipped.
    size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Everything after the first ';' is cut, even inside quotes.
    if (size_t semicolon = line.find(';'); semicolon != std::string_view::npos) line = line.substr(0, semicolon);
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A header without ']' takes the rest of the line as its name; for "[Name]", close is 5 and
      // the name is the four characters between the brackets.
      script.sections.push_back({std::string(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1))), {}});
      continue;
    }
    if (script.sections.empty()) continue;
    size_t equals = line.find('=');
    InfEntry entry;
    if (equals == std::string_view::npos) {
      entry.value = std::string(line);
    } else {
      entry.key = std::string(Trim(line.substr(0, equals)));
      entry.value = std::string(Trim(line.substr(equals + 1)));
    }
    script.sections.back().entries.push_back(std::move(entry));
  }
  return script;
}

std::optional<InfScript> ReadInfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string raw;
  // One byte more than the limit is read, so a file longer than 1 MiB shows up as a full buffer
  // and is refused.
  raw.resize(kMaxInfBytes + 1);
  in.read(raw.data(), std::streamsize(raw.size()));
  if (in.bad() || size_t(in.gcount()) > kMaxInfBytes) return std::nullopt;
  raw.resize(size_t(in.gcount()));
  return ParseInf(Decoded(raw));
}

std::string DescribeInf(const InfScript& script) {
  std::string out = "sections:";
  for (const InfSection& s : script.sections) out += " [" + s.name + "]";
  if (script.sections.empty()) out += " none";
  if (const InfSection* install = script.find("DefaultInstall")) {
    out += "; DefaultInstall asks for";
    const char* separator = " ";
    for (const InfEntry& e : install->entries) {
      // Example: a DefaultInstall holding CopyFiles=X gives "; DefaultInstall asks for
      // CopyFiles=X".
      out += separator + (e.key.empty() ? e.value : e.key + "=" + e.value);
      separator = ", ";
    }
    if (install->entries.empty()) out += " nothing";
  }
  return out;
}

}  // namespace ksx
