/*
 * Checks the file helpers in a fresh scratch folder that holds a ten-byte regular file and a FIFO.
 * It covers bounded whole-file reads, and writes and copies that refuse anything but regular
 * files. It also covers a ReplacementFile that only takes its target's place on commit. The
 * 20-second alarm set in SetUp cuts short any call that blocks on the FIFO or on an endless
 * device.
 */
#include "base/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Reads a file's raw bytes; a file that cannot be opened gives an empty string.
std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ksx-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0600), 0);
    // Exactly ten bytes, so the bounds below can sit on either side of the size.
    std::ofstream(root_ / "ten.txt") << "0123456789";
    // A FIFO nobody writes to, or a device that never ends, would hold a run for ever.
    alarm(20);
  }
  void TearDown() override {
    // Cancels the pending alarm so it cannot fire during a later test.
    alarm(0);
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(FileAccess, ReadsOnlyRegularFilesWithinTheirBound) {
  struct Case {
    std::string path;
    uint64_t bound;
    FileError error;
  };
  // Bounds are inclusive: ten bytes pass a bound of 10 and fail at 9. A path that runs through a
  // regular file, as in ten.txt/below, counts as missing rather than as an error of its own.
  const Case cases[] = {
      {root_ / "ten.txt", 10, FileError::None},
      {root_ / "ten.txt", 9, FileError::TooLarge},
      {root_ / "fifo", 100, FileError::NotRegular},
      {"/dev/zero", 100, FileError::NotRegular},
      {"/dev/null", 100, FileError::NotRegular},
      {root_, 100, FileError::NotRegular},
      {root_ / "missing", 100, FileError::Missing},
      {root_ / "ten.txt/below", 100, FileError::Missing},
  };
  for (const Case& c : cases) {
    const FileBytes read = ReadWholeFile(c.path, c.bound);
    EXPECT_EQ(read.error, c.error) << c.path;
    // A failed read carries no bytes, so every error must come with an empty buffer.
    EXPECT_EQ(read.bytes.size(), c.error == FileError::None ? 10u : 0u) << c.path;
  }
  // Through a link to a device too.
  fs::create_symlink("/dev/zero", root_ / "zero");
  EXPECT_EQ(ReadWholeFile(root_ / "zero", 100).error, FileError::NotRegular);
}

TEST_F(FileAccess, WritesOnlyRegularFiles) {
  EXPECT_FALSE(OpenForWriting(root_ / "fifo", WriteMode::Truncate));
  EXPECT_FALSE(OpenForWriting("/dev/null", WriteMode::Append));
  EXPECT_FALSE(OpenForWriting(root_, WriteMode::Truncate));

  const uint8_t more[] = {'!', '?'};
  // WriteWholeFile replaces the ten bytes rather than writing over their start: one byte in leaves
  // a one-byte file.
  ASSERT_TRUE(WriteWholeFile(root_ / "ten.txt", std::span(more, 1)));
  EXPECT_EQ(Text(root_ / "ten.txt"), "!");
  UniqueFd append = OpenForWriting(root_ / "ten.txt", WriteMode::Append);
  ASSERT_TRUE(append);
  EXPECT_TRUE(WriteAll(append.get(), std::span(more + 1, 1)));
  EXPECT_EQ(Text(root_ / "ten.txt"), "!?");
}

TEST_F(FileAccess, CopiesRegularFilesButNeverOntoThemselves) {
  EXPECT_TRUE(CopyRegularFile(root_ / "ten.txt", root_ / "copy.txt", 10));
  EXPECT_EQ(Text(root_ / "copy.txt"), "0123456789");
  EXPECT_FALSE(CopyRegularFile(root_ / "ten.txt", root_ / "small.txt", 9));
  EXPECT_FALSE(CopyRegularFile("/dev/zero", root_ / "zeros.txt", 1 << 20));
  EXPECT_FALSE(CopyRegularFile(root_ / "ten.txt", root_ / "fifo", 10));
  fs::create_symlink(root_ / "ten.txt", root_ / "same.txt");
  // same.txt leads to the source, so the copy is refused. The source must keep its content, which
  // truncating the destination on open would have emptied.
  EXPECT_FALSE(CopyRegularFile(root_ / "ten.txt", root_ / "same.txt", 10));
  EXPECT_EQ(Text(root_ / "ten.txt"), "0123456789");
}

TEST_F(FileAccess, ReplacementTakesTheTargetsPlaceOnlyWhenCommitted) {
  // An unusual mode, checked after commit to show that the replacement takes on the target's
  // permissions.
  ASSERT_EQ(chmod((root_ / "ten.txt").c_str(), 0640), 0);
  // The name a replacement would have had, planted as a link to another file.
  std::ofstream(root_ / "victim.txt") << "keep";
  fs::create_symlink(root_ / "victim.txt", root_ / "ten.txt.tmp");
  {
    // Leaves scope without commit, so its bytes must never reach ten.txt.
    ReplacementFile dropped(root_ / "ten.txt");
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(WriteAll(dropped.fd(), std::string_view("lost")));
  }
  EXPECT_EQ(Text(root_ / "ten.txt"), "0123456789");
  {
    ReplacementFile kept(root_ / "ten.txt");
    ASSERT_TRUE(kept);
    ASSERT_TRUE(WriteAll(kept.fd(), std::string_view("new")));
    ASSERT_TRUE(kept.commit());
  }
  EXPECT_EQ(Text(root_ / "ten.txt"), "new");
  EXPECT_EQ(fs::status(root_ / "ten.txt").permissions(), fs::perms(0640));
  // The link planted at ten.txt.tmp was not written through.
  EXPECT_EQ(Text(root_ / "victim.txt"), "keep");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++entries;
  EXPECT_EQ(entries, 4u);  // fifo, ten.txt, victim.txt and the planted link: nothing left over
}

}  // namespace
}  // namespace ksx
