/*
 * Tests for IniProfileStore, a file of sections and keys holding ints and texts, created with its
 * missing folders, with mode 0600, and with no temporary file left behind. Section and key names
 * match without case. Names and values pass through EscapeIniText, so no input can add a line or a
 * section, and damaged lines in an existing file are skipped. Failing locations, such as a file in
 * the way or a pipe, make writes return false without harm, and DefaultPath picks the file under
 * XDG_CONFIG_HOME or HOME.
 */
#include "platform/ini_profile_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "platform_test_support.h"

namespace ksx {
namespace {

using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

TEST(IniProfileStore, RoundTripsIntsAndTextsInNestedNewFolder) {
  ScratchFolder dir;
  // The folders a/b do not exist yet; the first write must create them.
  IniProfileStore store(dir.file("a/b/profile.ini"));
  EXPECT_EQ(store.getInt("KSX", "X", -1), -1);
  EXPECT_EQ(store.getString("KSX", "Name", "none"), "none");
  ASSERT_TRUE(store.setInt("KSX", "X", 120));
  ASSERT_TRUE(store.setInt("KSX", "Y", -35));
  ASSERT_TRUE(store.setString("Other", "Name", "caf\xE9 \x80"));  // Windows-1252 é and €
  ASSERT_TRUE(store.setInt("KSX", "X", 7));                       // replaced, not added

  IniProfileStore again(store.path());
  EXPECT_EQ(again.getInt("KSX", "X", -1), 7);
  EXPECT_EQ(again.getInt("ksx", "y", 0), -35);  // names compare without case
  EXPECT_EQ(again.getString("OTHER", "name", ""), "caf\xE9 \x80");
  EXPECT_EQ(again.getInt("Other", "X", 99), 99);  // a key of another section
  // Stored as readable UTF-8, one line per key.
  EXPECT_EQ(ReadFile(store.path()), "[KSX]\nX=7\nY=-35\n\n[Other]\nName=caf\xC3\xA9 \xE2\x82\xAC\n");
  struct stat st{};
  ASSERT_EQ(stat(store.path().c_str(), &st), 0);
  // Only the owner may read or write the profile.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniProfileStore, HostileNamesAndValuesStayInsideTheirEntry) {
  ScratchFolder dir;
  IniProfileStore store(dir.file("profile.ini"));
  // Each pair tries to break out of its entry with newlines, '=', brackets, comment markers,
  // surrounding blanks, backslashes or tabs.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"value", "1\n[Evil]\nX=666"},
      {"key=with=equals", "a=b"},
      {"[Evil]", "v"},
      {"multi\r\nline", "x\r\ny"},
      {";comment", "#not a comment"},
      {"#hash", "v"},
      {"  padded  ", "  both ends  "},
      {"back\\slash", "\\x41 literally"},
      {"tab\tkey", "\t"},
  };
  for (const auto& [key, value] : entries) ASSERT_TRUE(store.setString("KSX", key, value)) << key;
  ASSERT_TRUE(store.setString("Sec]\n[tion", "k", "v"));

  for (const auto& [key, value] : entries) EXPECT_EQ(store.getString("KSX", key, "?"), value) << key;
  EXPECT_EQ(store.getString("Sec]\n[tion", "k", "?"), "v");
  EXPECT_EQ(store.getInt("Evil", "X", -1), -1);
  EXPECT_EQ(store.getString("KSX", "X", "absent"), "absent");

  // The file has exactly the sections written and one line per entry.
  std::string text = ReadFile(store.path());
  // Counts newlines and lines that start with '['; escaping must leave only the two real headers.
  size_t sections = 0, lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++lines;
    if (text[i] == '[' && (i == 0 || text[i - 1] == '\n')) ++sections;
  }
  EXPECT_EQ(sections, 2u);
  // 9 entries give 1 + 9 + 1 + 2 = 13 lines.
  EXPECT_EQ(lines, 1 + entries.size() + 1 + 2);  // header, entries, blank, header, entry
}

TEST(IniProfileStore, EscapingIsReversible) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  EXPECT_EQ(UnescapeIniText(EscapeIniText(all)), all);
  // Escapes are \xHH with upper-case hex, space being 0x20 and '=' 0x3D; blanks at both ends are
  // escaped, so trimming cannot lose them.
  EXPECT_EQ(EscapeIniText(" a=b "), "\\x20a\\x3Db\\x20");
  EXPECT_EQ(UnescapeIniText("\\q \\x4"), "\\q \\x4");  // not an escape: kept as written
}

TEST(IniProfileStore, DamagedLinesAreIgnored) {
  ScratchFolder dir;
  std::string path = dir.file("profile.ini");
  WriteFile(path,
            "orphan=1\r\n"
            "[KSX\n"
            "[KSX]\r\n"
            "garbage line without equals\n"
            "=no key\n"
            "X = 12abc\r\n"
            "Y=oops\n"
            "Z=  -2147483649\n"
            "; X=5\n"
            "\xFF\xFE=binary\n"
            "[KSX]\n"
            "X=99\n");
  IniProfileStore store(path);
  // Blanks around '=' are trimmed and "12abc" reads as 12, while the duplicate [KSX] section's
  // X=99 loses to the first.
  EXPECT_EQ(store.getInt("KSX", "X", -1), 12);  // leading digits count; the first section wins
  EXPECT_EQ(store.getInt("KSX", "Y", -1), 0);    // present but not a number
  // -2147483649 is below INT32_MIN and is clamped to it.
  EXPECT_EQ(store.getInt("KSX", "Z", 0), INT32_MIN);
  // "orphan" comes before any section header, so it belongs to none.
  EXPECT_EQ(store.getInt("KSX", "orphan", -1), -1);
  EXPECT_EQ(store.getString("KSX", "", "none"), "none");
  // Writing keeps the readable settings.
  ASSERT_TRUE(store.setInt("KSX", "W", 1));
  EXPECT_EQ(store.getInt("KSX", "X", -1), 12);
  EXPECT_EQ(store.getInt("KSX", "W", -1), 1);
}

TEST(IniProfileStore, WritesLeaveNoTemporaryFile) {
  ScratchFolder dir;
  IniProfileStore store(dir.file("profile.ini"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.setInt("KSX", "N" + std::to_string(i), i));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"profile.ini"});
}

TEST(IniProfileStore, UnwritableLocationFailsWithoutDamage) {
  ScratchFolder dir;
  WriteFile(dir.file("blocker"), "a file, not a folder");
  IniProfileStore store(dir.file("blocker/profile.ini"));
  EXPECT_FALSE(store.setInt("KSX", "X", 1));
  EXPECT_EQ(store.getInt("KSX", "X", -1), -1);
  EXPECT_EQ(ReadFile(dir.file("blocker")), "a file, not a folder");
  // An empty path cannot be written either.
  EXPECT_FALSE(IniProfileStore("").setInt("KSX", "X", 1));

  // A pipe (or a device) where the profile should be is neither read nor replaced.
  std::string fifo = dir.file("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  IniProfileStore onFifo(fifo);
  EXPECT_EQ(onFifo.getInt("KSX", "X", -1), -1);  // returns at once instead of blocking
  EXPECT_FALSE(onFifo.setInt("KSX", "X", 1));
  struct stat st{};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(IniProfileStore, DefaultPathFollowsXdgConfigHome) {
  std::map<std::string, const char*> env;
  auto lookup = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second;
  };
  // With neither HOME nor XDG_CONFIG_HOME set there is no default path.
  EXPECT_EQ(IniProfileStore::DefaultPath(lookup), "");
  env["HOME"] = "/home/u";
  EXPECT_EQ(IniProfileStore::DefaultPath(lookup), "/home/u/.config/ksxplayer/profile.ini");
  env["XDG_CONFIG_HOME"] = "relative";  // not absolute: ignored
  EXPECT_EQ(IniProfileStore::DefaultPath(lookup), "/home/u/.config/ksxplayer/profile.ini");
  env["XDG_CONFIG_HOME"] = "/cfg";
  EXPECT_EQ(IniProfileStore::DefaultPath(lookup), "/cfg/ksxplayer/profile.ini");
}

}  // namespace
}  // namespace ksx
