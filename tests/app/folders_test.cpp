/*
 * Tests how the player finds and creates its folders. Env stands in for the environment lookup,
 * and FoldersTest gives each test a fresh folder from mkdtemp that is removed afterwards. Cases
 * cover TempFolder and data-folder paths from environment variables, DetermineFolders creating
 * folders, the CD folder read from a mounts table, PrivateTempFolder's creation, mode, ownership
 * transfer and removal, UserTempFolder's ownership checks, and removal of stale private folders
 * left by a forked child.
 */
#include "app/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ksx {
namespace {

namespace fs = std::filesystem;

EnvLookup Env(std::map<std::string, std::string> vars) {
  // The lambda owns a copy of the map, so the returned pointers stay valid while the lookup lives;
  // unknown names give null.
  return [vars = std::move(vars)](const char* name) -> const char* {
    const auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's and creates the folder 0700.
    char tmpl[] = "/tmp/ksx-folders-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(FoldersTest, TempFolderFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string out;
  };
  // Trailing slashes are dropped; an empty, relative or missing TMPDIR falls back to /tmp.
  const Case cases[] = {
      {{}, "/tmp"},
      {{{"TMPDIR", root_}}, root_},
      {{{"TMPDIR", root_ + "//"}}, root_},
      {{{"TMPDIR", ""}}, "/tmp"},
      {{{"TMPDIR", "relative/dir"}}, "/tmp"},
      {{{"TMPDIR", root_ + "/missing"}}, "/tmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(TempFolder(Env(c.env)), c.out);
}

TEST_F(FoldersTest, WindowsAndSystemAreUnderTheUsersDataFolder) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string windows;
  };
  // XDG_DATA_HOME counts only when absolute, otherwise HOME/.local/share is used; trailing slashes
  // are dropped.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/x/data/"}, {"HOME", "/home/u"}}, "/x/data/ksxplayer/windows"},
      {{{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}}, "/home/u/.local/share/ksxplayer/windows"},
      {{{"HOME", "/home/u/"}}, "/home/u/.local/share/ksxplayer/windows"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsFolder(Env(c.env)), c.windows);
    EXPECT_EQ(SystemFolder(Env(c.env)), c.windows + "/system32");
  }
}

TEST_F(FoldersTest, DetermineFoldersCreatesTheStandIns) {
  // The mounts path does not exist, so cdFolder comes back empty.
  const PlayerFolders f =
      DetermineFolders(Env({{"HOME", root_}, {"TMPDIR", root_}}), root_ + "/no-mounts-file");
  EXPECT_EQ(f.systemTemp, root_);
  EXPECT_EQ(f.tempFolder, root_ + "/ksxplayer-temp-" + std::to_string(geteuid()));
  EXPECT_EQ(f.systemFolder, root_ + "/.local/share/ksxplayer/windows/system32");
  EXPECT_TRUE(fs::is_directory(f.windowsFolder));
  EXPECT_TRUE(fs::is_directory(f.systemFolder));
  EXPECT_EQ(f.cdFolder, "");

  std::ofstream(root_ + "/file") << "x";
  // EnsureFolder fails below a regular file and for a relative path.
  EXPECT_FALSE(EnsureFolder(root_ + "/file/sub"));
  EXPECT_FALSE(EnsureFolder("relative"));
}

TEST(CdFolder, FirstOpticalMountInTheTable) {
  const std::string ext4 = "/dev/sda1 / ext4 rw,relatime 0 0\n";
  struct Case {
    std::string mounts, out;
  };
  // Mount points use the table's octal escapes (\040 space, \134 backslash, \011 tab). The first
  // iso9660 or udf line wins, so sr1 listed first gives /mnt/dvd. The type match is
  // case-sensitive, and short or blank lines are skipped.
  const Case cases[] = {
      {ext4 + "proc /proc proc rw 0 0\n", ""},
      {ext4 + "/dev/sr0 /media/u/My\\040Disc iso9660 ro,nosuid 0 0\n", "/media/u/My Disc"},
      {"/dev/sr1 /mnt/dvd udf ro 0 0\n/dev/sr0 /mnt/cd iso9660 ro 0 0\n", "/mnt/dvd"},
      {"/dev/sr0 /mnt/a\\134b\\011c iso9660 ro 0 0", "/mnt/a\\b\tc"},  // no final newline
      {"short line\n\n/dev/sr0 /cdrom iso9660 ro 0 0\n", "/cdrom"},
      {"/dev/sr0 /mnt/cd ISO9660 ro 0 0\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CdFolderFromMounts(c.mounts), c.out) << c.mounts;
}

TEST_F(FoldersTest, CdFolderReadsTheMountsFile) {
  std::ofstream(root_ + "/mounts") << "/dev/sr0 /media/cd udf ro 0 0\n";
  EXPECT_EQ(CdFolder(root_ + "/mounts"), "/media/cd");
  EXPECT_EQ(CdFolder(root_ + "/none"), "");
}

TEST_F(FoldersTest, PrivateTempFolderIsOursAndGoesAway) {
  // With umask 0777 a plain mkdir would give mode 0, so the 0700 check shows Create sets the mode
  // itself.
  const mode_t oldMask = umask(0777);  // the folder must still end up 0700
  std::optional<PrivateTempFolder> folder = PrivateTempFolder::Create(root_ + "/");
  umask(oldMask);
  ASSERT_TRUE(folder);
  const std::string path = folder->path();
  EXPECT_EQ(path.rfind(root_ + "/ksxplayer-", 0), 0u) << path;
  // 17 is "/ksxplayer-" (11 characters) plus 6 more; the doubled slash from root_ + "/" does not
  // appear.
  EXPECT_EQ(path.size(), root_.size() + 17);

  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  // Contents of every kind, including links leading out of the folder.
  const std::string outside = root_ + "/outside";
  fs::create_directory(outside);
  std::ofstream(outside + "/keep.txt") << "keep";
  std::ofstream(path + "/a.bmp") << "a";
  fs::create_directories(path + "/sub/deeper");
  std::ofstream(path + "/sub/deeper/b.txt") << "b";
  // Links inside the folder point out of it; removal must delete the links themselves, which the
  // check on keep.txt confirms.
  fs::create_symlink(outside, path + "/link-to-folder");
  fs::create_symlink(outside + "/keep.txt", path + "/sub/link-to-file");

  // Moving hands the folder over; only the last owner removes it.
  PrivateTempFolder owner = std::move(*folder);
  // Resetting the moved-from optional must not remove the folder.
  folder.reset();
  EXPECT_TRUE(fs::is_directory(path));
  { PrivateTempFolder gone = std::move(owner); }

  // symlink_status, so even a dangling link left at path would count as still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST_F(FoldersTest, PrivateTempFolderNeedsAParent) {
  // A missing parent and an empty path both fail.
  EXPECT_FALSE(PrivateTempFolder::Create(root_ + "/missing"));
  EXPECT_FALSE(PrivateTempFolder::Create(""));
  // Two runs never share a folder.
  auto a = PrivateTempFolder::Create(root_);
  auto b = PrivateTempFolder::Create(root_);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->path(), b->path());
}

// "<Temp>" is this user's own folder: nobody else can have put it there or plant in it.
TEST_F(FoldersTest, UserTempFolderIsClosedToOthers) {
  const std::string path = root_ + "/ksxplayer-temp-" + std::to_string(geteuid());
  EXPECT_EQ(UserTempFolder(root_ + "/"), path);
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // Opened to 0777 by hand; the next call must bring it back to 0700.
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);  // opened up: closed again
  EXPECT_EQ(UserTempFolder(root_), path);
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // What someone else put at its place is not used.
  fs::remove(path);
  fs::create_directory(root_ + "/elsewhere");
  // A link at the folder's place, then a regular file, must each make UserTempFolder return empty.
  fs::create_directory_symlink(root_ + "/elsewhere", path);
  EXPECT_EQ(UserTempFolder(root_), "");
  fs::remove(path);
  std::ofstream(path) << "a file";
  EXPECT_EQ(UserTempFolder(root_), "");
  fs::remove(path);
  // Only root can chown to another owner, so the foreign-owner case runs only as root.
  if (geteuid() == 0) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(UserTempFolder(root_), "");
  }
}

// A run that crashed leaves its private folder; a later start removes it, but never
// the folder of a run that still goes on, nor anything that is not such a folder.
TEST_F(FoldersTest, StalePrivateFoldersOfEndedRunsGo) {
  // The child makes a private folder holding a file and leaves through _exit, so no destructor
  // removes it.
  const pid_t child = fork();
  if (child == 0) {
    auto left = PrivateTempFolder::Create(root_);
    std::ofstream(left->path() + "/file.tmp") << "x";
    _exit(0);  // as a crash would: no clean-up
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  auto running = PrivateTempFolder::Create(root_);
  ASSERT_TRUE(running);
  // Three names that must survive: the user temp folder's pattern, a name of the wrong shape, and
  // one with mode 0755.
  fs::create_directory(root_ + "/ksxplayer-temp-0");
  fs::create_directory(root_ + "/ksxplayer-other");
  fs::create_directory(root_ + "/ksxplayer-Ab12Cd");
  chmod((root_ + "/ksxplayer-Ab12Cd").c_str(), 0755);  // not closed: not one of ours
  std::vector<std::string> before;
  for (const auto& e : fs::directory_iterator(root_)) before.push_back(e.path().filename());
  // Five entries: the child's folder, the running one, and the three extra folders.
  ASSERT_EQ(before.size(), 5u);

  // Just made, a folder is not locked yet: young ones stay.
  EXPECT_EQ(RemoveStalePrivateFolders(root_), 0);
  EXPECT_EQ(RemoveStalePrivateFolders(root_, 0), 1);
  std::vector<std::string> after;
  for (const auto& e : fs::directory_iterator(root_)) after.push_back(e.path().filename());
  EXPECT_EQ(after.size(), 4u);
  EXPECT_TRUE(fs::is_directory(running->path()));
  EXPECT_TRUE(fs::is_directory(root_ + "/ksxplayer-temp-0"));
  EXPECT_TRUE(fs::is_directory(root_ + "/ksxplayer-Ab12Cd"));
}

}  // namespace
}  // namespace ksx
