#include "app/path_macros.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace ksx {
namespace {

// Gives a fixed macro set, so the expected strings do not depend on this machine; with cdDrive
// empty, "<CD>" expands to nothing but the separator.
PathMacros Values() {
  PathMacros m;
  m.srcDir = "C:\\Apps\\Demo";
  m.srcDrive = "C:";
  m.cdDrive = "";  // no optical media
  m.embedded = "C:\\tmp\\ksxplayer-Ab12Cd";
  m.windowsFolder = "C:\\home\\u\\win";
  m.systemFolder = "C:\\home\\u\\win\\system32";
  m.tempFolder = "C:\\tmp";
  return m;
}

TEST(ExpandPath, MacroTable) {
  const std::string last = "D:\\picked\\file.txt";
  struct Case {
    std::string in, out;
  };
  // Traced from the two "<Temp>" rows: the first is followed by "\\", so no backslash is added and
  // the second occurrence yields "C:\\tmpb"; the second row's first "<Temp>" is followed by 'a',
  // so every occurrence gets one, doubling it before "b".
  const Case cases[] = {
      {"<SrcDir>\\data\\a.txt", "C:\\Apps\\Demo\\data\\a.txt"},
      {"<SrcDir>a.txt", "C:\\Apps\\Demo\\a.txt"},  // backslash inserted
      {"<SrcDir>", "C:\\Apps\\Demo\\"},
      {"<SrcDrive>", "C:\\"},
      {"<SrcDrive>\\x", "C:\\x"},
      {"<SrcDir>\\a <File> b", last},  // "<File>" drops everything
      {"prefix<File>", last},
      {"<srcdir>\\a.txt", "<srcdir>\\a.txt"},  // macros are case-sensitive
      {"<SRCDIR>a", "<SRCDIR>a"},
      // The first occurrence decides the replacement used for all of them.
      {"<Temp>\\a<Temp>b", "C:\\tmp\\aC:\\tmpb"},
      {"<Temp>a<Temp>\\b", "C:\\tmp\\aC:\\tmp\\\\b"},
      {"<CD>data\\x.avi", "\\data\\x.avi"},
      {"<CD>\\data", "\\data"},
      {"<Embedded>\\pic.bmp", "C:\\tmp\\ksxplayer-Ab12Cd\\pic.bmp"},
      {"<Windows>\\Fonts\\a.ttf", "C:\\home\\u\\win\\Fonts\\a.ttf"},
      {"<System>", "C:\\home\\u\\win\\system32\\"},
      {"<SrcDir>\\<Temp>", "C:\\Apps\\Demo\\C:\\tmp\\"},
      // Searching ignores surrounding white space, which the result keeps.
      {"  <SrcDir>  ", "  C:\\Apps\\Demo\\  "},
      {" <SrcDir>\\a ", " C:\\Apps\\Demo\\a "},
      {"C:\\plain\\path.txt", "C:\\plain\\path.txt"},
      {"<SrcDir", "<SrcDir"},
      {"", ""},
  };
  // Each case gets a fresh Values(), and streaming c.in names the input that failed.
  for (const Case& c : cases) EXPECT_EQ(ExpandPath(c.in, Values(), last), c.out) << c.in;
}

// The "<File>" text comes from each call's argument and is not remembered between calls; an empty
// argument gives an empty path.
TEST(ExpandPath, FileIsReadAfresh) {
  const PathMacros m = Values();
  EXPECT_EQ(ExpandPath("<File>", m, "a.txt"), "a.txt");
  EXPECT_EQ(ExpandPath("<File>", m, "b.txt"), "b.txt");
  EXPECT_EQ(ExpandPath("<File>", m, ""), "");
}

// A default PathResolver puts C: at "/"; D: and E: are nested, and the deepest mapped folder
// containing the path picks the letter, so "/media/cd/inner/y" becomes E:, while D:'s trailing
// slash makes no difference.
TEST(ToDocumentPath, LongestMappedFolderWins) {
  PathResolver drives;  // C: is "/"
  drives.mapDrive('D', "/media/cd/");
  drives.mapDrive('E', "/media/cd/inner");
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  // Inputs are normalised first: repeated separators, "." and ".." are folded and a trailing
  // separator is dropped.
  const Case cases[] = {
      {"/home/u/demo", "C:\\home\\u\\demo"},
      {"/home/u/demo/", "C:\\home\\u\\demo"},
      {"/home//u/./x/../demo", "C:\\home\\u\\demo"},
      {"/", "C:\\"},
      {"/media/cd", "D:\\"},
      {"/media/cd/data/x.avi", "D:\\data\\x.avi"},
      {"/media/cd/inner/y", "E:\\y"},
      {"/media/cdrom/z", "C:\\media\\cdrom\\z"},  // whole components only
      {"/srv/\xC3\xA9t\xC3\xA9", "C:\\srv\\\xE9t\xE9"},  // UTF-8 on disk, Windows-1252 in documents
  };
  for (const Case& c : cases) EXPECT_EQ(ToDocumentPath(c.in, drives), c.out) << c.in;

  // With C: moved off "/", no mapped folder contains "/home/u", so the result is nullopt rather
  // than a guess.
  PathResolver noRoot;
  noRoot.mapDrive('C', "/srv/c");
  EXPECT_EQ(ToDocumentPath("/home/u", noRoot), std::nullopt);
  EXPECT_EQ(ToDocumentPath("/srv/c/x", noRoot), "C:\\x");
}

// Makes a real folder tree so resolve() works on the file system; "new.txt" does not exist, and
// "/usr/bin" goes through the default C: mapping.
TEST(ToDocumentPath, ResolvesBackToTheSamePath) {
  char tmpl[] = "/tmp/ksx-docpath-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  ASSERT_EQ(mkdir((root + "/Data").c_str(), 0700), 0);
  PathResolver drives;
  drives.mapDrive('D', root);
  for (const std::string& p : {root, root + "/Data", root + "/Data/new.txt", std::string("/usr/bin")}) {
    const auto doc = ToDocumentPath(p, drives);
    ASSERT_TRUE(doc) << p;
    std::string back = drives.resolve(*doc).value_or("<none>");
    // The size check keeps "/" itself intact when a root is stripped.
    if (back.size() > 1 && back.back() == '/') back.pop_back();  // a drive root resolves as "dir/"
    EXPECT_EQ(back, p) << *doc;
  }
  // A relative path is taken from the working folder.
  const std::string cwd = std::filesystem::current_path().string();
  // A relative argument must give the same document path as its absolute form built from the
  // working folder.
  EXPECT_EQ(ToDocumentPath("sub/file", drives), ToDocumentPath(cwd + "/sub/file", drives));
  std::filesystem::remove_all(root);
}

TEST(MakePathMacros, DocumentFormOfTheFolders) {
  PathResolver drives;
  drives.mapDrive('D', "/media/cd");
  FolderPaths f;
  f.srcDir = "/home/u/demo";
  f.cdFolder = "/media/cd";
  f.embedded = "/tmp/ksxplayer-Ab12Cd";
  f.windowsFolder = "/home/u/.local/share/ksxplayer/windows";
  f.systemFolder = f.windowsFolder + "/system32";
  f.tempFolder = "/tmp";
  const PathMacros m = MakePathMacros(f, drives);
  EXPECT_EQ(m.srcDir, "C:\\home\\u\\demo");
  EXPECT_EQ(m.srcDrive, "C:");
  EXPECT_EQ(m.cdDrive, "D:");
  EXPECT_EQ(m.embedded, "C:\\tmp\\ksxplayer-Ab12Cd");
  EXPECT_EQ(m.windowsFolder, "C:\\home\\u\\.local\\share\\ksxplayer\\windows");
  EXPECT_EQ(m.systemFolder, "C:\\home\\u\\.local\\share\\ksxplayer\\windows\\system32");
  EXPECT_EQ(m.tempFolder, "C:\\tmp");
  EXPECT_EQ(ExpandPath("<SrcDir>\\data\\a.jpg", m, ""), "C:\\home\\u\\demo\\data\\a.jpg");

  // The player's folder at a drive root; missing folders.
  FolderPaths bare;
  // A source folder at a drive root gives just "D:", and ExpandPath adds the backslash for
  // "<SrcDrive>"; unset cdFolder and windowsFolder stay empty, while unset embedded and tempFolder
  // come out as "C:".
  bare.srcDir = "/media/cd";
  const PathMacros r = MakePathMacros(bare, drives);
  EXPECT_EQ(r.srcDir, "D:");
  EXPECT_EQ(r.srcDrive, "D:");
  EXPECT_EQ(ExpandPath("<SrcDrive>", r, ""), "D:\\");
  EXPECT_EQ(r.cdDrive, "");
  EXPECT_EQ(r.windowsFolder, "");
  EXPECT_EQ(r.embedded, "C:");
  EXPECT_EQ(r.tempFolder, "C:");
}

}  // namespace
}  // namespace ksx
