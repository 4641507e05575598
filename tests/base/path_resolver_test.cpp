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
  EXPECT_FALSE(r.resolve(std::string_view("C:\\a\0/b", 7)).has_value());

  // Relative names start in the current folder, not in the process's working folder.
  r.setCurrentFolder(root_);
  EXPECT_EQ(r.resolve("DATA\\intro.jpg").value_or("<none>"), root_ + "/Data/Intro.JPG");
  EXPECT_EQ(r.resolve(".\\data").value_or("<none>"), root_ + "/Data");
}

// Windows' rules: ".." stops at the drive's root, a leading backslash is the current
// drive's root, "X:name" is relative only on the current drive.
TEST_F(PathResolverTest, PathsStayOnTheirDrive) {
  PathResolver r;
  r.mapDrive('C', root_);
  r.mapDrive('D', root_ + "/Data");
  r.setCurrentFolder(root_ + "/Data");  // C:\Data and D:\ alike; C holds it, D is deeper
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"C:\\..\\x", root_ + "/x"},
      {"C:\\a\\..\\..\\..\\x", root_ + "/x"},
      {"C:/../../x", root_ + "/x"},
      {"\\tmp\\x", root_ + "/Data/tmp/x"},  // the current drive is D:, whose folder holds it best
      {"..\\..\\x", root_ + "/Data/x"},
      {"x", root_ + "/Data/x"},
      {"D:intro.jpg", root_ + "/Data/Intro.JPG"},
      {"D:..\\..\\intro.jpg", root_ + "/Data/Intro.JPG"},
      {"C:x", root_ + "/x"},  // not the current drive: its root
      {"\\\\server\\share\\x", root_ + "/Data/server/share/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(r.resolve(c.in).value_or("<none>"), c.out) << c.in;

  // A current folder no drive holds is a root of its own.
  PathResolver alone;
  alone.mapDrive('C', root_ + "/Data");
  alone.setCurrentFolder(root_);
  EXPECT_EQ(alone.resolve("..\\..\\y").value_or("<none>"), root_ + "/y");
  EXPECT_EQ(alone.resolve("\\y").value_or("<none>"), root_ + "/y");
  EXPECT_EQ(alone.resolve("C:\\..\\y").value_or("<none>"), root_ + "/Data/y");
}

TEST_F(PathResolverTest, ConfinedPathsLandInsideTheAllowedFolders) {
  const std::string outside = root_ + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root_ + "/src").c_str(), 0700), 0);
  ASSERT_EQ(symlink(outside.c_str(), (root_ + "/Data/out").c_str()), 0);
  ASSERT_EQ(symlink("/etc/passwd", (root_ + "/Data/passwd").c_str()), 0);
  PathResolver r;
  r.mapDrive('C', root_ + "/Data");
  r.setCurrentFolder(root_ + "/src");  // the document's folder, on no drive
  EXPECT_TRUE(r.resolve("C:\\out\\x.txt").has_value());
  r.confine({root_ + "/src"});
  struct Case {
    const char* in;
    std::string out;  // empty: refused
  };
  const Case cases[] = {
      {"C:\\intro.jpg", root_ + "/Data/Intro.JPG"},
      {"C:\\new\\file.txt", root_ + "/Data/new/file.txt"},
      {"C:\\..\\..\\outside\\x", root_ + "/Data/outside/x"},
      {"C:\\out\\x.txt", ""},  // a link leading out
      {"C:\\passwd", ""},
      {"local.txt", root_ + "/src/local.txt"},
      {"..\\..\\local.txt", root_ + "/src/local.txt"},
      {"Q:\\x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(r.resolve(c.in).value_or(""), c.out) << c.in;
  // A drive mapped later counts as well.
  r.mapDrive('E', outside);
  EXPECT_EQ(r.resolve("E:\\x").value_or(""), outside + "/x");
}

TEST_F(PathResolverTest, DocumentTextIsWindows1252) {
  std::ofstream(root_ + "/Data/\xC3\xA9t\xC3\xA9.txt") << "x";  // été.txt on disk (UTF-8)
  PathResolver r;
  r.mapDrive('D', root_);
  EXPECT_EQ(r.resolve("D:\\data\\\xC9T\xC9.TXT").value_or("<none>"), root_ + "/Data/\xC3\xA9t\xC3\xA9.txt");
}

}  // namespace
}  // namespace ksx
