#include "media/song_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "media/playlist_editor.h"
#include "media/playlist_file.h"
#include "script/script_random.h"
#include "songlist_support.h"

namespace ksx::media {
namespace {

using Strings = std::vector<std::string>;

class SongListTest : public test::DriveFolder {
 protected:
  test::RecordingHost host_;
  SongList list_{host_};
};

TEST(PlaylistFormat, ChosenByTypeWordThenExtension) {
  struct Case {
    std::string_view type, path;
    PlaylistFormat format;
  };
  const Case cases[] = {
      {"pls", "d:\\a.txt", PlaylistFormat::Pls},   {"M3U", "a", PlaylistFormat::M3u},
      {"m3l", "a.pls", PlaylistFormat::M3l},       {"txt", "a.m3u", PlaylistFormat::Text},
      {"", "d:\\x\\list.M3L", PlaylistFormat::M3l}, {"", "list.xyz", PlaylistFormat::Text},
      {"wav", "list.Pls", PlaylistFormat::Pls},    {"", "a.b\\noext", PlaylistFormat::Text},
      {"", "list.m3lx", PlaylistFormat::M3l},  // the three letters after the dot
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFor(c.type, c.path), c.format) << c.type << " " << c.path;
}

TEST(PlaylistFormat, EntriesOfEachFormat) {
  struct Case {
    const char* what;
    std::string text;
    PlaylistFormat format;
    Strings entries;
  };
  const Case cases[] = {
      {"pls", "[playlist]\r\nNumberOfEntries=2\r\nFile1=song.mp3\r\nTitle1=Song\r\nFile2=e:\\music\\x.mp3\r\nVersion=2",
       PlaylistFormat::Pls, {"d:\\lists\\song.mp3", "e:\\music\\x.mp3"}},
      {"m3u with #EXTINF", "#EXTM3U\r\n#EXTINF:12,One\r\none.mp3\r\nstray.mp3\r\n#EXTINF:3,Two\r\nhttp://h/two.mp3\r\n",
       PlaylistFormat::M3u, {"d:\\lists\\one.mp3", "http://h/two.mp3"}},
      {"m3u without #EXTINF is m3l", "#EXTM3U\r\na.mp3\r\n\r\nb.mp3", PlaylistFormat::M3u,
       {"d:\\lists\\#EXTM3U", "d:\\lists\\a.mp3", "d:\\lists\\b.mp3"}},
      {"m3l", "a.mp3\r\n\r\nc:\\b.mp3\r\n", PlaylistFormat::M3l, {"d:\\lists\\a.mp3", "c:\\b.mp3"}},
      {"text keeps every line", "a\r\n\r\nb\r\n", PlaylistFormat::Text, {"a", "", "b", ""}},
      {"lone line feeds end lines too", "a.mp3\nb.mp3", PlaylistFormat::M3l, {"d:\\lists\\a.mp3", "d:\\lists\\b.mp3"}},
      {"#EXTINF on the last line", "#EXTINF:1,x", PlaylistFormat::M3u, {}},
      {"names with ..", "..\\..\\up.mp3", PlaylistFormat::M3l, {"d:\\lists\\..\\..\\up.mp3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePlaylist(c.text, c.format, "d:\\lists\\"), c.entries) << c.what;
}

TEST_F(SongListTest, LoadsThroughTheResolverWithTheListsFolder) {
  write("Lists/a.pls", "[playlist]\r\nFile1=song.mp3\r\nFile2=e:\\music\\x.mp3\r\n");
  list_.load(resolver_, "D:\\lists\\A.PLS", "");
  EXPECT_EQ(list_.entries(), (Strings{"D:\\lists\\song.mp3", "e:\\music\\x.mp3"}));
  EXPECT_EQ(host_.number("CBK_NumInList"), 2);
  EXPECT_EQ(host_.variables["CBK_NumInList"].caption, "2");
  EXPECT_EQ(host_.number("CBK_CurItemList"), 0);
  EXPECT_FALSE(host_.variables["CBK_TotalList"].number.has_value());
  EXPECT_EQ(host_.number("CBK_TotalListSec"), 0);

  // A bare file name gives no folder prefix; the current folder finds it.
  write("bare.m3l", "x.mp3\r\n");
  resolver_.setCurrentFolder(dir_.string());
  list_.load(resolver_, "bare.m3l", "");
  EXPECT_EQ(list_.entries(), Strings{"x.mp3"});
}

TEST_F(SongListTest, MissingFileEmptiesTheListSilently) {
  list_.add("kept");
  const int before = host_.publishCount;
  list_.load(resolver_, "D:\\missing.m3l", "");
  EXPECT_TRUE(list_.entries().empty());
  EXPECT_EQ(host_.publishCount, before);
  EXPECT_TRUE(host_.messages.empty());
  list_.load(resolver_, "", "");  // an empty path does nothing at all
}

TEST_F(SongListTest, SizeLimitAcceptsExactlyTheLimit) {
  std::string atLimit(kMaxPlaylistBytes, 'a');
  atLimit.replace(0, 7, "x.mp3\r\n");
  write("limit.m3l", atLimit);
  list_.load(resolver_, "D:\\limit.m3l", "");
  ASSERT_EQ(list_.entries().size(), 2u);
  EXPECT_EQ(list_.entries()[0], "D:\\x.mp3");
  EXPECT_TRUE(host_.messages.empty());

  write("over.m3l", atLimit + "a");
  list_.load(resolver_, "D:\\over.m3l", "");
  EXPECT_TRUE(list_.entries().empty());
  EXPECT_EQ(host_.messages, Strings{"The list file is too big"});
}

TEST_F(SongListTest, HostileFilesLoadWhatTheyCan) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(char((i * 37 + 11) % 256 ?: 1));
  binary.insert(3000, 1, '\0');
  write("binary.m3l", binary);
  list_.load(resolver_, "D:\\binary.m3l", "");
  for (const std::string& e : list_.entries()) EXPECT_EQ(e.find('\0'), std::string::npos);

  write("oneline.txt", std::string(1'000'000, 'z'));
  list_.load(resolver_, "D:\\oneline.txt", "");
  ASSERT_EQ(list_.entries().size(), 1u);
  EXPECT_EQ(list_.entries()[0].size(), 1'000'000u);

  // "Unicode" as Windows editors save it: UTF-16 with a byte order mark.
  const std::u16string utf16 = u"caf\u00e9.mp3\r\nb.mp3\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t u : utf16) bytes += {char(u & 0xFF), char(u >> 8)};
  write("unicode.m3u", bytes);
  list_.load(resolver_, "D:\\unicode.m3u", "");
  EXPECT_EQ(list_.entries(), (Strings{"D:\\caf\xE9.mp3", "D:\\b.mp3"}));

  write("utf8.m3l", "\xEF\xBB\xBF" "caf\xC3\xA9.mp3");
  list_.load(resolver_, "D:\\utf8.m3l", "");
  EXPECT_EQ(list_.entries(), Strings{"D:\\caf\xE9.mp3"});

  // A folder or a FIFO in the list's place reads as missing, without blocking.
  std::filesystem::create_directories(at("folder.m3l"));
  list_.load(resolver_, "D:\\folder.m3l", "");
  EXPECT_TRUE(list_.entries().empty());
  ASSERT_EQ(mkfifo(at("fifo.m3l").c_str(), 0600), 0);
  list_.load(resolver_, "D:\\fifo.m3l", "");
  EXPECT_TRUE(list_.entries().empty());
}

TEST_F(SongListTest, SavedListsLoadBackInEveryForm) {
  const Strings songs{"c:\\music\\one.mp3", "c:\\music\\two.ogg", "c:\\three.wav"};
  list_.replace(songs);
  ASSERT_TRUE(list_.save(resolver_, "D:\\saved.m3l"));
  EXPECT_EQ(read("saved.m3l"), "c:\\music\\one.mp3\r\nc:\\music\\two.ogg\r\nc:\\three.wav");
  for (const char* type : {"", "M3L", "m3u", "TXT"}) {
    SongList back(host_);
    back.load(resolver_, "D:\\saved.m3l", type);
    EXPECT_EQ(back.entries(), songs) << type;
  }

  // The editor ends every line; an empty list saves an empty file.
  PlaylistEditor editor(list_);
  ASSERT_TRUE(editor.save(resolver_, "D:\\edited.m3l"));
  EXPECT_EQ(read("edited.m3l"), "c:\\music\\one.mp3\r\nc:\\music\\two.ogg\r\nc:\\three.wav\r\n");
  list_.reset();
  ASSERT_TRUE(list_.save(resolver_, "D:\\empty.m3l"));
  EXPECT_EQ(read("empty.m3l"), "");
  EXPECT_FALSE(PlaylistEditor(list_).save(resolver_, "D:\\never.m3l"));
  EXPECT_FALSE(std::filesystem::exists(at("never.m3l")));
  EXPECT_FALSE(list_.save(resolver_, "Q:\\unmapped\\x.m3l"));
}

TEST_F(SongListTest, RemoveTakesOnlyNumbersInRange) {
  struct Case {
    double number;
    Strings left;
  };
  const Case cases[] = {{0, {"a", "b", "c"}}, {-1, {"a", "b", "c"}}, {4, {"a", "b", "c"}},
                        {1.9, {"b", "c"}},    {3, {"a", "b"}},      {-0.5, {"a", "b", "c"}}};
  for (const Case& c : cases) {
    list_.replace({"a", "b", "c"});
    list_.remove(c.number);
    EXPECT_EQ(list_.entries(), c.left) << c.number;
  }
  EXPECT_EQ(list_.entry(2), "b");
  EXPECT_EQ(list_.entry(0), "");
  EXPECT_EQ(list_.entry(4), "");
}

TEST_F(SongListTest, AddResetAndTheCurrentItem) {
  list_.add("");
  EXPECT_EQ(host_.publishCount, 0);
  list_.add("one");
  list_.add("two");
  EXPECT_EQ(host_.number("CBK_NumInList"), 2);
  list_.replace({"x"});
  EXPECT_EQ(list_.currentItem(), 1);
  list_.reset();
  EXPECT_EQ(list_.currentItem(), 0);
  EXPECT_EQ(host_.number("CBK_NumInList"), 0);
  EXPECT_EQ(host_.variables["CBK_CurItemList"].caption, "0");
}

TEST_F(SongListTest, ShuffleFollowsTheSeededGenerator) {
  Strings songs;
  for (int i = 0; i < 50; ++i) songs.push_back("s" + std::to_string(i));
  const auto shuffled = [&](uint32_t seed) {
    ScriptRandom random(seed);
    SongList list(host_);
    list.replace(songs);
    list.shuffle([&random] { return random.next(); });
    return list.entries();
  };
  const Strings a = shuffled(7);
  EXPECT_EQ(a, shuffled(7));
  EXPECT_NE(a, shuffled(8));
  EXPECT_NE(a, songs);
  EXPECT_TRUE(std::is_permutation(a.begin(), a.end(), songs.begin()));

  // The largest draw (32767) still lands on the last entry.
  list_.replace({"a", "b"});
  int draws = 0;
  list_.shuffle([&draws] { return draws++ % 2 ? 0 : 32767; });
  EXPECT_EQ(draws, 8);
  EXPECT_EQ(list_.entries(), (Strings{"a", "b"}));  // four swaps of the same pair
  list_.reset();
  list_.shuffle([] { return 0; });  // nothing to draw from
}

}  // namespace
}  // namespace ksx::media
