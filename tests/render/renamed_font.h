#pragma once
// A copy of DejaVu Sans Mono renamed "KsxApp Sans Mono" (or another six-letter name):
// no system font carries that family, so only installing the file can make it resolve.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace ksx::test {

// Writes the renamed copy as `name` into the build's scratch folder for fonts and
// returns its path. `family` replaces "DejaVu" and must be as long.
inline std::filesystem::path RenamedFont(const std::string& name, const std::string& family = "KsxApp") {
  const std::filesystem::path dir = std::filesystem::path(KSX_BINARY_DIR) / "test-tmp" / "fonts";
  std::filesystem::create_directories(dir);
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string from = "DejaVu", to = family;
  std::string from16, to16;
  for (size_t i = 0; i < from.size(); ++i) {
    from16 += std::string(1, '\0') + from[i];
    to16 += std::string(1, '\0') + to[i];
  }
  for (const auto& [a, b] : {std::pair{from, to}, std::pair{from16, to16}})
    for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + 1)) bytes.replace(at, a.size(), b);
  const std::filesystem::path path = dir / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace ksx::test
