// The README's pictures are what the player paints now, not something edited by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "package_support.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::Quoted;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(Screenshots, TheCommittedPicturesAreWhatTheBuildPaints) {
  const fs::path dir = test::ScratchFolder("package");
  const test::ProgramRun paint =
      test::Shell(Quoted(KSX_CMAKE_COMMAND) + " -DPLAYER=" + Quoted(test::kBuild / "ksxplayer") +
                      " -DSHOWCASE=" + Quoted(test::kBuild / "showcase.ksd") + " -DOUT=" + Quoted(dir / "shots") + " -P " +
                      Quoted(test::kSource / "scripts/screenshots.cmake"),
                  dir);
  ASSERT_EQ(paint.status, 0) << paint.out << paint.err;
  const fs::path committed = test::kSource / "docs/screenshots";
  ASSERT_EQ(Names(committed), Names(dir / "shots"));
  for (const std::string& name : Names(committed)) {
    EXPECT_EQ(test::ReadTextFile(committed / name), test::ReadTextFile(dir / "shots" / name))
        << name << " differs: cmake --build build --target screenshots, and look at it before committing";
  }
}

}  // namespace
}  // namespace ksx
