#pragma once
// Tests that need an outside program (ImageMagick's convert, cjpeg, zenity) or Xvfb.
// Where one is missing the test is skipped and says what is missing; under CI, which
// installs them all, the same lack fails the test instead of passing unseen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ksx::test {

inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}

// Whether `name` is a program on the PATH.
inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace ksx::test

// Ends the test body or fixture set-up it stands in when `available` is false.
#define KSX_REQUIRE(available, what)                                          \
  switch (0)                                                                  \
  case 0:                                                                     \
  default:                                                                    \
    if (available) {                                                          \
    } else if (::ksx::test::UnderCi())                                        \
      FAIL() << "missing: " << (what) << " (CI installs it)";                 \
    else                                                                      \
      GTEST_SKIP() << "missing: " << (what) << " (test not run)"
