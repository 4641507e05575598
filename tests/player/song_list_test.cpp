// The song list in a running document: its commands, its variables and their mirror
// objects, "<List>N" in expressions, list boxes copying to and from it, and the editor.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/list_box_host.h"
#include "app/player_song_list.h"
#include "controls/list_box_view.h"
#include "player_fixture.h"

namespace ksx::test {
namespace {

// Page One holds the list box L and a text object named after the CBK_NumInList variable, with "?"
// as its starting caption; page Two gives NextPage a page to go to.
constexpr const char* kProject = R"j({
  "settings": {"pageWidth": 200, "pageHeight": 120},
  "pages": [
    {"name": "One", "objects": [
      {"kind": "ListBox", "name": "L", "rect": [0, 0, 150, 100]},
      {"kind": "Text", "name": "CBK_NumInList", "rect": [160, 0, 200, 20], "caption": "?"}
    ]},
    {"name": "Two"}
  ]
})j";

class SongListTest : public PlayerTest {
 protected:
  // Every test begins with kProject already running and shown.
  void SetUp() override {
    PlayerTest::SetUp();
    Package(kProject);
    ASSERT_TRUE(StartAndShow());
  }
  std::vector<std::string> Entries() { return window_->context().songs.list().entries(); }
  controls::ListBoxView& List() { return *window_->context().lists.view(*Find("L")); }
  // Binary mode keeps \r\n line ends exactly as written.
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(SongListTest, CommandsChangeTheListAndItsVariables) {
  // The empty name is not added, leaving three entries.
  RunText("SongListAdd(\"a.wav\")\r\nSongListAdd(\"b.wav\")\r\nSongListAdd(\"c.wav\")\r\nSongListAdd(\"\")");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
  EXPECT_EQ(Number("CBK_NumInList"), 3);
  EXPECT_EQ(Find("CBK_NumInList")->caption, "3") << "the object named after the variable shows it";
  // <List>N counts from 1, so 2 gives b.wav, and 4, past the end, gives an empty text.
  RunText("x$ = <List>2\r\ny$ = <List>4");
  EXPECT_EQ(Text("x$"), "b.wav");
  EXPECT_EQ(Text("y$"), "");
  // 0 and 4 delete nothing and 1.9 is cut to 1, removing a.wav; rounding to 2 would have removed
  // b.wav instead.
  RunText("SongListDel(\"0\")\r\nSongListDel(\"4\")\r\nSongListDel(\"1.9\")");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.wav", "c.wav"}));
  RunText("NextPage()", 50);
  EXPECT_EQ(Entries().size(), 2u) << "the list outlives the page";
  RunText("SongListReset()");
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Number("CBK_NumInList"), 0);
}

TEST_F(SongListTest, SavedListsLoadBackAndTooBigOnesAreRefused) {
  RunText("SongListAdd(\"C:\\music\\one.mp3\")\r\nSongListAdd(\"two.mp3\")\r\nSongListSave(\"<List>\",\"<SrcDir>\\out.m3l\")");
  // Entries are joined with \r\n, with no line end after the last one.
  EXPECT_EQ(Read("out.m3l"), "C:\\music\\one.mp3\r\ntwo.mp3");
  RunText("SongListReset()\r\nSongListLoad(\"<SrcDir>\\out.m3l\",\"\")");
  ASSERT_EQ(Entries().size(), 2u);
  EXPECT_EQ(Entries()[0], "C:\\music\\one.mp3");
  EXPECT_TRUE(Entries()[1].ends_with("\\two.mp3") && Entries()[1] != "two.mp3") << "relative entries get the folder";

  // The 1048576-byte file is refused with a message, and afterwards the list is empty although it
  // held two entries before.
  std::ofstream(dir_ + "/big.m3l") << std::string(1048576, 'x');
  RunText("SongListLoad(\"<SrcDir>\\big.m3l\",\"\")");
  EXPECT_TRUE(Entries().empty());
  EXPECT_NE(std::find(trace_.lines.begin(), trace_.lines.end(), "message:title=player,text=The list file is too big"),
            trace_.lines.end());
}

TEST_F(SongListTest, ListBoxesCopyToAndFromTheSongList) {
  RunText("SongListAdd(\"C:\\music\\one.mp3\")\r\nSongListAdd(\"C:\\music\\two.mp3\")");
  // One entry becomes one row showing only the file name, without folder or extension; <List> then
  // adds both entries, giving three rows.
  RunText("ListBoxAddItem(\"L\",\"<List>2\")");
  ASSERT_EQ(List().rows().size(), 1u);
  EXPECT_EQ(List().rows()[0].text, "two");
  RunText("ListBoxAddItem(\"L\",\"<List>\")");
  EXPECT_EQ(List().rows().size(), 3u);

  // RESET empties the list box, leaving the rows a#b and c with the STRING: prefix dropped, as the
  // saved rows.m3l shows.
  RunText("SongListReset()\r\nListBoxAddItem(\"L\",\"RESET\")\r\nListBoxAddItem(\"L\",\"STRING:a#b\")\r\n"
          "ListBoxAddItem(\"L\",\"c\")\r\nListBoxGetItems(\"L\",\"<List>\")");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b", "c"})) << "a value with # arrives as two entries";
  // Row 2 is c, so list box rows also count from 1.
  RunText("ListBoxSelectItem(\"L\",\"2\")\r\nListBoxGetSelectedItems(\"L\",\"<List>\")");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b", "c", "c"})) << "appended, not replaced";

  // kProject has no object named T, and that save writes no file.
  RunText("SongListSave(\"L\",\"<SrcDir>\\rows.m3l\")\r\nSongListSave(\"T\",\"<SrcDir>\\none.m3l\")");
  EXPECT_EQ(Read("rows.m3l"), "a#b\r\nc");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.m3l"));
}

TEST_F(SongListTest, SearchForFilesFillsTheListWithoutFollowingFolderLinks) {
  std::filesystem::create_directories(dir_ + "/Music/sub");
  for (const char* name : {"Music/a.mp3", "Music/sub/B.WAV", "Music/sub/c.txt"}) std::ofstream(dir_ + "/" + name) << "x";
  // The link leads back to Music; following it would reach the same files again and again.
  std::filesystem::create_directory_symlink("..", dir_ + "/Music/sub/loop");
  // The folder is named in lower case and the extensions are given with and without "*."; both
  // matching files, one in a subfolder, are found and c.txt is not.
  RunText("SearchForFiles(\"<SrcDir>\\music\",\"MP3, *.wav\")", 100);
  ASSERT_EQ(Entries().size(), 2u);
  std::vector<std::string> names;
  for (const std::string& e : Entries()) names.push_back(e.substr(e.rfind('\\') + 1));
  // A plain sort puts upper case first, so B.WAV comes before a.mp3.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.WAV", "a.mp3"}));
  EXPECT_EQ(Number("CBK_CurItemList"), 1);
}

TEST_F(SongListTest, TheEditorClosesAsTheQueuedAnswerSays) {
  RunText("SongListAdd(\"a\")\r\nSongListEdit()");
  // With no queued answer the editor counts as cancelled and sets CBK_CurItemList to 0; an "ok"
  // answer sets it to 1 and leaves the entries unchanged.
  EXPECT_EQ(Number("CBK_CurItemList"), 0) << "no answer: cancelled";
  dialogs_->queueAnswer(AnswerKind::Editor, "ok");
  RunText("SongListEdit()");
  EXPECT_EQ(Number("CBK_CurItemList"), 1);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace ksx::test
