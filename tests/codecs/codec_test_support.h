#pragma once
// Shared helpers for the picture tests: scratch folders, the command-line image tools
// (ImageMagick's convert, libjpeg-turbo's cjpeg/djpeg) and PNM reading.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/pixels.h"
#include "required_tool.h"

namespace ksx::testing {

namespace fs = std::filesystem;

// A fresh folder for the running test under the build tree.
// The little-endian 32-bit value at `at` of a picture file's bytes.
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline fs::path ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = fs::path(KSX_BINARY_DIR) / "test-tmp" / "codecs" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string Quote(const fs::path& p) {
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; true when it exits with status 0.
inline bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Binary PGM (grey widened to g, g, g) or PPM with a maximum of 255.
inline std::optional<PixelBuffer> ReadPnm(const fs::path& p) {
  const std::vector<uint8_t> bytes = ReadBytes(p);
  size_t pos = 0;
  auto token = [&]() {
    std::string t;
    while (pos < bytes.size()) {
      const char c = char(bytes[pos]);
      if (c == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!t.empty()) break;
        ++pos;
      } else {
        t += c;
        ++pos;
      }
    }
    return t;
  };
  const std::string magic = token();
  if (magic != "P5" && magic != "P6") return std::nullopt;
  const int w = std::stoi(token()), h = std::stoi(token()), max = std::stoi(token());
  ++pos;  // the single whitespace byte before the samples
  const size_t channels = magic == "P6" ? 3 : 1;
  if (max != 255 || bytes.size() - pos < size_t(w) * size_t(h) * channels) return std::nullopt;
  auto pic = PixelBuffer::Make(w, h);
  if (!pic) return std::nullopt;
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
    for (size_t c = 0; c < 3; ++c) pic->rgb[i * 3 + c] = bytes[pos + i * channels + (channels == 3 ? c : 0)];
  return pic;
}

// Empty when equal, else where and how the two pictures first differ.
inline std::string Difference(const PixelBuffer& got, const PixelBuffer& want) {
  std::ostringstream s;
  if (got.width != want.width || got.height != want.height) {
    s << "size " << got.width << "x" << got.height << ", want " << want.width << "x" << want.height;
    return s.str();
  }
  for (int32_t y = 0; y < got.height; ++y)
    for (int32_t x = 0; x < got.width; ++x) {
      const uint8_t* g = got.row(y) + x * 3;
      const uint8_t* w = want.row(y) + x * 3;
      if (g[0] != w[0] || g[1] != w[1] || g[2] != w[2]) {
        s << "pixel (" << x << "," << y << ") is " << int(g[0]) << "," << int(g[1]) << "," << int(g[2])
          << ", want " << int(w[0]) << "," << int(w[1]) << "," << int(w[2]);
        return s.str();
      }
    }
  return {};
}

// Runs `fn` in a child process; its peak resident size in kilobytes, or -1 when the child
// did not exit with status 0.
inline long ChildPeakKb(const std::function<bool()>& fn) {
  const pid_t pid = fork();
  if (pid == 0) _exit(fn() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

inline PixelBuffer Picture(int w, int h, std::vector<uint8_t> rgb) {
  PixelBuffer p;
  p.width = w;
  p.height = h;
  p.rgb = std::move(rgb);
  return p;
}

}  // namespace ksx::testing
