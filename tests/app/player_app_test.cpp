#include "app/player_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace ksx {
namespace {

namespace fs = std::filesystem;

class PlayerAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ksx-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ + "/c");
    fs::create_directories(root_ + "/src/Docs");
    std::ofstream(root_ + "/src/Docs/Intro.ksd") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::unique_ptr<PlayerApp> App() {
    const std::map<std::string, std::string> env = {{"TMPDIR", root_}, {"HOME", root_}};
    return std::make_unique<PlayerApp>(root_ + "/src/player", "", [env](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
  }
  std::string root_;
};

// With drive C: elsewhere, "<Embedded>" still leads to the private folder: it gets a
// letter of its own. Confined, the private folder and <SrcDir> stay reachable.
TEST_F(PlayerAppTest, ThePrivateFolderStaysReachableWhateverTheDrives) {
  const auto app = App();
  app->resolver.mapDrive('C', root_ + "/c");
  app->confine();
  const std::string folder = app->privateTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(app->expandPath("<Embedded>"), "Z:\\");
  EXPECT_EQ(app->resolve("<Embedded>\\CURSOR_1.CUR").value_or(""), folder + "/CURSOR_1.CUR");
  EXPECT_EQ(app->resolve("docs\\intro.ksd").value_or(""), root_ + "/src/Docs/Intro.ksd");
  EXPECT_EQ(app->resolve("C:\\x.txt").value_or(""), root_ + "/c/x.txt");
  EXPECT_EQ(app->resolve("Z:\\..\\..\\src\\..\\x").value_or(""), folder + "/x");
}

// The command line is the user's: a path of this machine from the working folder,
// letter case matched; a drive path goes through the drives.
TEST_F(PlayerAppTest, CommandLinePathsAreTheUsers) {
  const auto app = App();
  app->resolver.mapDrive('D', root_ + "/src");
  const fs::path cwd = fs::current_path();
  fs::current_path(root_);
  EXPECT_EQ(app->resolveArgument("src/docs/INTRO.KSD").value_or(""), root_ + "/src/Docs/Intro.ksd");
  EXPECT_EQ(app->resolveArgument(root_ + "/src/docs/intro.ksd").value_or(""), root_ + "/src/Docs/Intro.ksd");
  EXPECT_EQ(app->resolveArgument("D:\\docs\\intro.ksd").value_or(""), root_ + "/src/Docs/Intro.ksd");
  fs::current_path(cwd);
}

}  // namespace
}  // namespace ksx
