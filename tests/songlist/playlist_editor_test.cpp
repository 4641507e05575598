#include "media/playlist_editor.h"

#include <gtest/gtest.h>

#include "media/playlist_file.h"
#include "songlist_support.h"

namespace ksx::media {
namespace {

using Strings = std::vector<std::string>;

class PlaylistEditorTest : public test::DriveFolder {
 protected:
  test::RecordingHost host_;
  SongList list_{host_};
};

TEST_F(PlaylistEditorTest, EditsACopyUntilOk) {
  list_.replace({"a", "b", "c"});
  PlaylistEditor editor(list_);
  editor.removeAt(1);
  editor.removeAt(9);
  editor.add({std::string(5000, 'p') + ".mp3", ""});
  EXPECT_TRUE(editor.move(2, 0));
  EXPECT_FALSE(editor.move(0, 3));
  EXPECT_EQ(editor.entries(), (Strings{std::string(5000, 'p') + ".mp3", "a", "c"}));
  EXPECT_EQ(list_.entries(), (Strings{"a", "b", "c"}));

  PlaylistEditor::cancel(list_);
  EXPECT_EQ(list_.entries(), (Strings{"a", "b", "c"}));
  editor.accept(list_);
  EXPECT_EQ(list_.entries(), editor.entries());
  EXPECT_EQ(host_.number("CBK_CurItemList"), 1);
  EXPECT_EQ(host_.number("CBK_NumInList"), 3);
  editor.removeAll();
  EXPECT_TRUE(editor.entries().empty());
}

TEST_F(PlaylistEditorTest, LoadsByFilterAndKeepsTheCopyOnFailure) {
  write("list.m3u", "#EXTM3U\r\n#EXTINF:1,One\r\none.mp3\r\nplain.mp3\r\n");
  struct Case {
    int filter;
    Strings entries;
  };
  const Case cases[] = {
      {1, {"#EXTM3U", "#EXTINF:1,One", "one.mp3", "plain.mp3"}},
      {2, {"one.mp3"}},
      {3, {"#EXTM3U", "#EXTINF:1,One", "one.mp3", "plain.mp3"}},
  };
  for (const Case& c : cases) {
    PlaylistEditor editor(list_);
    editor.load(resolver_, "D:\\list.m3u", c.filter, host_);
    EXPECT_EQ(editor.entries(), c.entries) << c.filter;
  }

  list_.replace({"kept"});
  PlaylistEditor editor(list_);
  editor.load(resolver_, "D:\\missing.m3u", 1, host_);
  EXPECT_EQ(editor.entries(), Strings{"kept"});
  write("big.m3l", std::string(kMaxPlaylistBytes + 1, 'x'));
  editor.load(resolver_, "D:\\big.m3l", 1, host_);
  EXPECT_EQ(editor.entries(), Strings{"kept"});
  EXPECT_EQ(host_.messages, Strings{"The list file is too big"});
}

}  // namespace
}  // namespace ksx::media
