#pragma once
// Frames compared pixel for pixel with reference pictures under tests/fixtures/, which
// were checked by eye once. KSX_UPDATE_REFERENCES=1 writes this build's frames as the
// new references instead (never under CI); look at them before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/pixels.h"
#include "cli/png_file.h"
#include "platform/headless/png_writer.h"
#include "required_tool.h"

namespace ksx::test {

inline void ExpectReference(const Surface32& actual, const std::string& relativePath) {
  const std::filesystem::path reference = std::filesystem::path(KSX_SOURCE_DIR) / "tests" / "fixtures" / relativePath;
  if (std::getenv("KSX_UPDATE_REFERENCES")) {
    ASSERT_FALSE(UnderCi()) << "KSX_UPDATE_REFERENCES rewrites the references: not under CI";
    std::filesystem::create_directories(reference.parent_path());
    ASSERT_TRUE(WritePng(actual, reference.string()));
    return;
  }
  const auto expected = ReadPng(reference);
  ASSERT_TRUE(expected) << "no reference " << reference;
  ASSERT_EQ(int64_t(expected->width), actual.width);
  ASSERT_EQ(int64_t(expected->height), actual.height);
  size_t differing = 0, first = SIZE_MAX;
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    const uint8_t* e = &expected->rgb[i * 3];
    const uint32_t want = uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
    if ((actual.pixels[i] & 0xFFFFFF) == want) continue;
    ++differing;
    first = std::min(first, i);
  }
  EXPECT_EQ(differing, 0u) << relativePath << ": first at (" << first % size_t(actual.width) << ", "
                           << first / size_t(actual.width) << ")";
}

// Frames side by side, left to right, in one picture.
inline Surface32 SideBySide(const std::vector<Surface32>& frames) {
  Surface32 out;
  for (const Surface32& f : frames) {
    out.width += f.width;
    out.height = std::max(out.height, f.height);
  }
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0xFF000000u);
  int32_t left = 0;
  for (const Surface32& f : frames) {
    for (int32_t y = 0; y < f.height; ++y)
      std::copy_n(f.pixels.begin() + std::ptrdiff_t(y) * f.width, f.width, out.pixels.begin() + std::ptrdiff_t(y) * out.width + left);
    left += f.width;
  }
  return out;
}

}  // namespace ksx::test
