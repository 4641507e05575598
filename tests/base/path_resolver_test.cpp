#include "base/path_resolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ksx {
namespace {

class PathResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ksx-resolver-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(mkdir((root_ + "/Data").c_str(), 0700), 0);
    std::ofstream(root_ + "/Data/Intro.JPG") << "x";
  }
  void TearDown() override {
    // Tests may work inside the folder: leave it before it goes.
    std::filesystem::current_path(start_);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  std::string root_;
  const std::filesystem::path start_ = std::filesystem::current_path();
};

TEST_F(PathResolverTest, MatchesComponentsIgnoringCase) {
  PathResolver r;
  r.mapDrive('d', root_);
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"D:\\data\\intro.jpg", root_ + "/Data/Intro.JPG"},
      {"d:\\DATA\\INTRO.JPG", root_ + "/Data/Intro.JPG"},
      {"D:\\Data\\Intro.JPG", root_ + "/Data/Intro.JPG"},
      {"D:\\data\\new.txt", root_ + "/Data/new.txt"},         // file about to be created
      {"D:\\nothing\\Intro.JPG", root_ + "/nothing/Intro.JPG"},  // rest kept as written
      {"D:\\data\\", root_ + "/Data/"},
      {"D:", root_},
  };
  for (const auto& c : cases) EXPECT_EQ(r.resolve(c.in).value_or("<none>"), c.out) << c.in;
}

TEST_F(PathResolverTest, DrivesAndRelativePaths) {
  PathResolver r;
  EXPECT_EQ(r.resolve("C:\\").value_or("<none>"), "/");
  EXPECT_EQ(r.resolve("c:\\tmp").value_or("<none>"), "/tmp");
  EXPECT_FALSE(r.resolve("Q:\\x").has_value());  // unmapped drive
  EXPECT_EQ(r.resolve("/usr").value_or("<none>"), "/usr");

  ASSERT_EQ(chdir(root_.c_str()), 0);
  EXPECT_EQ(r.resolve("DATA\\intro.jpg").value_or("<none>"), "Data/Intro.JPG");
  EXPECT_EQ(r.resolve(".\\data").value_or("<none>"), "./Data");
}

TEST_F(PathResolverTest, DocumentTextIsWindows1252) {
  std::ofstream(root_ + "/Data/\xC3\xA9t\xC3\xA9.txt") << "x";  // été.txt on disk (UTF-8)
  PathResolver r;
  r.mapDrive('D', root_);
  EXPECT_EQ(r.resolve("D:\\data\\\xC9T\xC9.TXT").value_or("<none>"), root_ + "/Data/\xC3\xA9t\xC3\xA9.txt");
}

}  // namespace
}  // namespace ksx
