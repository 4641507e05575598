#include "media/file_search.h"

#include <gtest/gtest.h>

#include "media/song_list.h"
#include "songlist_support.h"

namespace ksx::media {
namespace {

using Strings = std::vector<std::string>;

TEST(FileSearch, ExtensionListsAndExtensions) {
  EXPECT_EQ(ParseExtensions("MP3, *.wav , .Ogg ,mid").items, (Strings{"mp3", "wav", "ogg", "mid"}));
  EXPECT_EQ(ParseExtensions(",mp3,wav").items, (Strings{",mp3", "wav"}));  // a leading "," belongs to the item
  for (const char* every : {"*", "*.*", ""}) EXPECT_TRUE(ParseExtensions(every).everyFile) << every;
  EXPECT_FALSE(ParseExtensions("*.mp3").everyFile);
  EXPECT_EQ(ExtensionOf("c:\\a\\B.WAV"), "wav");
  EXPECT_EQ(ExtensionOf(".hidden"), "");
  EXPECT_EQ(ExtensionOf("c:\\a.b\\noext"), "b\\noext");
  EXPECT_EQ(ExtensionOf("noext"), "");
}

class FileSearchTest : public test::DriveFolder {
 protected:
  void SetUp() override {
    test::DriveFolder::SetUp();
    for (const char* f : {"Music/b.mp3", "Music/A.MP3", "Music/sub/c.wav", "Music/sub/notes.txt", "Music/z.ogg",
                          "Music/sub/deeper/d.mp3", "Elsewhere/outside.mp3"})
      write(f, "x");
    // A link back up the tree, a link to a folder outside, and a link to a file.
    std::filesystem::create_directory_symlink("..", at("Music/sub/loop"));
    std::filesystem::create_directory_symlink(at("Elsewhere"), at("Music/away"));
    std::filesystem::create_symlink(at("Elsewhere/outside.mp3"), at("Music/linked.mp3"));
  }
  Strings search(std::string_view folder, std::string_view extensions) {
    SongList list(host_);
    list.searchForFiles(resolver_, folder, extensions, [this] { ++pumps_; return true; });
    EXPECT_EQ(list.currentItem(), 1);
    return list.entries();
  }
  test::RecordingHost host_;
  int pumps_ = 0;
};

TEST_F(FileSearchTest, FindsMatchingFilesDepthFirstWithoutFollowingFolderLinks) {
  EXPECT_EQ(search(" D:\\music ", "MP3, *.wav"),
            (Strings{"D:\\music\\A.MP3", "D:\\music\\b.mp3", "D:\\music\\linked.mp3",
                     "D:\\music\\sub\\c.wav", "D:\\music\\sub\\deeper\\d.mp3"}));
  EXPECT_EQ(pumps_, 5);
  EXPECT_EQ(host_.number("CBK_NumInList"), 5);
  EXPECT_EQ(host_.number("CBK_CurItemList"), 1);

  EXPECT_EQ(search("D:\\music\\", "*").size(), 7u);
  EXPECT_EQ(search("D:\\music", ""), Strings{"D:\\music\\z.ogg"});  // the default list
  EXPECT_TRUE(search("D:\\nowhere", "*").empty());
}

TEST_F(FileSearchTest, DepthIsBoundedAndThePumpCanStop) {
  std::string deep = "Deep";
  for (int i = 0; i < kMaxSearchDepth + 5; ++i) deep += "/d";
  write(deep + "/far.mp3", "x");
  write("Deep/near.mp3", "x");
  EXPECT_EQ(search("D:\\deep", "mp3"), Strings{"D:\\deep\\near.mp3"});

  SongList list(host_);
  int calls = 0;
  list.searchForFiles(resolver_, "D:\\music", "*", [&calls] { return ++calls < 2; });
  EXPECT_EQ(list.entries().size(), 2u);
}

TEST_F(FileSearchTest, ScriptsRunningMeanwhileSeeTheListGrow) {
  SongList list(host_);
  std::vector<size_t> seen;
  list.searchForFiles(resolver_, "D:\\music", "mp3", [&] {
    seen.push_back(list.entries().size());
    if (seen.size() == 2) list.add("added by a script");
    return true;
  });
  EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 4, 5}));
  EXPECT_EQ(list.entries()[2], "added by a script");
}

}  // namespace
}  // namespace ksx::media
