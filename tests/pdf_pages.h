#pragma once
// PDF files read back with poppler's tools: the first page drawn as pixels, the page
// count, and what a command prints.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ksx::test {

namespace fs = std::filesystem;

struct Ppm {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  }
};

// The first page of a PDF as poppler draws it at `dpi`.
inline Ppm Rendered(const fs::path& pdf, int dpi) {
  const fs::path out = pdf.parent_path() / "page";
  std::system(("pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + pdf.string() + "' '" + out.string() + "'").c_str());
  std::ifstream in(out.string() + ".ppm", std::ios::binary);
  Ppm ppm;
  std::string magic;
  int max = 0;
  in >> magic >> ppm.width >> ppm.height >> max;
  in.get();
  ppm.rgb.assign(std::istreambuf_iterator<char>(in), {});
  if (magic != "P6" || ppm.rgb.size() < size_t(ppm.width) * size_t(ppm.height) * 3) return {};
  return ppm;
}

inline std::string Output(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
  }
  return text;
}

inline int PageCount(const fs::path& pdf) {
  const std::string info = Output("pdfinfo '" + pdf.string() + "'");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

}  // namespace ksx::test
