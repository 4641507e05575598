/*
 * Tests for reading and writing back the embedded store. StoreBytes encodes a list of Raw entries
 * in the store's layout for a given version. Reading wraps those bytes with a read context and
 * options, ReadStore fills an EmbeddedStore from them, and WriteBack encodes the store again so a
 * test can compare it with its input. The StoreFiles fixture gives each test a fresh root with a
 * "private" folder that file entries are written to. Those tests check the folder with Tree,
 * covering names that would leave the folder, links, budgets, and deletion by DeleteTemporaryFiles
 * or by the store's destruction.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "document/blocks.h"
#include "document/blocks_test_support.h"
#include "document/zero_stream.h"
#include "document/embedded_store.h"
#include "document/inflate.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using testing::Reading;
using testing::ZeroStream;

// An empty view gives an empty vector, which StoreBytes writes as an entry without data.
std::vector<uint8_t> Text(std::string_view s) { return {s.begin(), s.end()}; }

// One entry in the store's encoding: version 11 and later give the packed size.
struct Raw {
  // Written first for each entry, as a u32.
  uint32_t kind;
  std::vector<uint8_t> data;
  // Written last, after the data, through ByteWriter::string.
  std::string name;
  // Asks StoreBytes to deflate the data; it only has an effect from version 11 on and only for
  // non-empty data.
  bool packed = false;
};

// Writes the count, then for each entry its kind and unpacked size. From version 11, an entry with
// data also gets a packed size and then either the deflated bytes or the raw bytes. An unpacked
// entry gets a packed size of 0 because `packed` stays empty. For example, "stored" at version 30
// becomes kind 2, 6, 0, the six bytes, then the name. Entries without data never get a packed size
// field.
std::vector<uint8_t> StoreBytes(int32_t version, const std::vector<Raw>& entries) {
  ByteWriter w;
  w.u32(uint32_t(entries.size()));
  for (const auto& e : entries) {
    w.u32(e.kind);
    w.u32(uint32_t(e.data.size()));
    if (version >= 11 && !e.data.empty()) {
      const auto packed = e.packed ? DeflateZlib(e.data) : std::vector<uint8_t>();
      w.u32(uint32_t(packed.size()));
      w.raw(e.packed ? packed : e.data);
    } else {
      w.raw(e.data);
    }
    w.string(e.name);
  }
  return w.take();
}

// Encodes with the same version the bytes were read at, so the round-trip tests can expect
// identical bytes.
std::vector<uint8_t> WriteBack(const EmbeddedStore& store, int32_t version) {
  ByteWriter out;
  WriteStore(out, store, version);
  return out.take();
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every path below `root`, relative to it.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.insert(fs::relative(e.path(), root).string());
  return out;
}

class StoreFiles : public ::testing::Test {
 protected:
  // Each test gets its own folder named after it. remove_all runs first so leftovers from an
  // earlier run cannot show up in Tree.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::path(KSX_BINARY_DIR) / "test-tmp" / "store" / info->name();
    fs::remove_all(root);
    folder = root / "private";
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(root); }

  // Reads a version-30 store whose file entries go to the private folder.
  void Read(const std::vector<Raw>& entries, bool keepStored = false) {
    // keepStored is set before ReadStore runs. The file tests leave it false so that file entries
    // go to disk.
    ReadBytes(StoreBytes(30, entries), [&](ReadOptions& o) { o.keepStored = keepStored; });
  }
  // adjust runs after Reading has set its defaults and before ReadStore, so a test can change any
  // option, budgets included. The input is expected to be used up to its end even when entries
  // fail.
  void ReadBytes(std::vector<uint8_t> bytes, const std::function<void(ReadOptions&)>& adjust) {
    Reading r(std::move(bytes), 30, false, folder.string());
    adjust(r.options);
    ReadStore(r.ctx, store);
    messages = r.outcome.messages;
    outcome = r.outcome;
    EXPECT_TRUE(r.in.atEnd());
  }

  fs::path root, folder;
  EmbeddedStore store;
  std::vector<std::string> messages;
  // Copied from the Reading, which goes out of scope when ReadBytes returns.
  ReadOutcome outcome;
};

// Version 10 has no packed size field. Entry kind 12 keeps its data because this Reading gets no
// private folder.
TEST(EmbeddedStoreRead, Version10EntriesHaveNoPackedSize) {
  const std::vector<Raw> entries = {{1, Text("RIFF wave"), "Click.wav"}, {3, {}, "Empty.mid"}, {12, Text("x"), "a.txt"}};
  const auto bytes = StoreBytes(10, entries);
  Reading r(bytes, 10);
  EmbeddedStore store;
  ReadStore(r.ctx, store);
  EXPECT_TRUE(r.in.atEnd());
  ASSERT_EQ(store.entries.size(), 3u);
  EXPECT_EQ(store.entries[0].entryKind, 1u);
  EXPECT_EQ(store.entries[0].data, Text("RIFF wave"));
  EXPECT_EQ(store.entries[1].entryName, "Empty.mid");
  // No private folder: file entries stay in memory.
  EXPECT_EQ(store.entries[2].data, Text("x"));
  // Reading and writing back at version 10 must reproduce the input byte for byte, so no packed
  // size may appear in the output.
  EXPECT_EQ(WriteBack(store, 10), bytes);
}

// Covers the three encodings that exist from version 11 on: deflated, stored as is with packed
// size 0, and no data with no packed size.
TEST(EmbeddedStoreRead, Version30EntriesStoredPackedOrEmpty) {
  const std::vector<Raw> entries = {
      {1, Text("packed sound data packed sound data"), "Sound.wav", true},
      {2, Text("stored"), "Song.mod"},
      {4, {}, "NoData.s3m"},  // an entry without data still has its name
  };
  const auto bytes = StoreBytes(30, entries);
  Reading r(bytes, 30);
  EmbeddedStore store;
  ReadStore(r.ctx, store);
  EXPECT_EQ(r.messages(), "");
  ASSERT_EQ(store.entries.size(), 3u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(store.entries[i].data, entries[i].data) << i;
    EXPECT_EQ(store.entries[i].entryName, entries[i].name) << i;
    EXPECT_EQ(store.entries[i].packed, entries[i].packed) << i;
  }
  EXPECT_EQ(WriteBack(store, 30), bytes);
}

// With the third Reading argument set, the store keeps the deflated bytes in `stored`, and
// WriteBack emits them unchanged.
TEST(EmbeddedStoreRead, KeptPackedBytesAreWrittenAsRead) {
  const auto bytes = StoreBytes(30, {{20, Text("file contents file contents"), "f.bin", true}});
  Reading r(bytes, 30, true);
  EmbeddedStore store;
  ReadStore(r.ctx, store);
  ASSERT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(store.entries[0].stored, DeflateZlib(Text("file contents file contents")));
  EXPECT_EQ(WriteBack(store, 30), bytes);
}

TEST(EmbeddedStoreRead, FailedInflateKeepsTheEntryWithoutDataAndGoesOn) {
  auto bytes = StoreBytes(30, {{1, Text("0123456789abcdef0123456789"), "Bad.wav", true}, {2, Text("ok"), "Next.mod"}});
  // The count, kind, unpacked size and packed size take 4 bytes each, so byte 16 is the first byte
  // of the deflated stream.
  bytes[16] ^= 0x40;  // inside the first entry's packed stream
  Reading r(bytes, 30);
  EmbeddedStore store;
  ReadStore(r.ctx, store);
  // The failure is reported once. The entry keeps its name, and reading resumes at the next entry.
  EXPECT_EQ(r.messages(), "Uncompression failed (Embedded Sound)");
  ASSERT_EQ(store.entries.size(), 2u);
  EXPECT_TRUE(store.entries[0].data.empty());
  EXPECT_EQ(store.entries[0].entryName, "Bad.wav");
  EXPECT_EQ(store.entries[1].data, Text("ok"));
}

TEST(EmbeddedStoreRead, CutShortOrImpossibleCountStopsWithTheEntriesRead) {
  auto bytes = StoreBytes(30, {{1, Text("one"), "One"}, {1, Text("two"), "Two"}});
  // Cutting 2 bytes leaves the second entry's name incomplete, so only "One" can be read in full.
  bytes.resize(bytes.size() - 2);
  bytes[0] = 0xFF, bytes[1] = 0xFF, bytes[2] = 0xFF, bytes[3] = 0x7F;  // a count no document holds
  Reading r(bytes, 30);
  EmbeddedStore store;
  ReadStore(r.ctx, store);
  EXPECT_TRUE(r.outcome.truncated);
  ASSERT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(store.entries[0].entryName, "One");
}

// What is kept in memory has a budget: an entry past it is skipped as one that does
// not unpack is, and the ones after it that fit are kept.
TEST(EmbeddedStoreRead, EntriesPastTheMemoryBudgetAreSkipped) {
  // With a budget of 100, "a" takes 60 bytes. "b" would bring the total to 120, so it is left
  // empty. "c" brings the total to exactly 100 and is kept, which matches entryBytesHeld.
  const std::string a(60, 'a'), b(60, 'b'), c(40, 'c');
  Reading r(StoreBytes(30, {{1, Text(a), "a.wav", true}, {2, Text(b), "b.mod"}, {20, Text(c), "c.bin"}}), 30);
  r.options.entryMemoryBudget = 100;
  EmbeddedStore store;
  ReadStore(r.ctx, store);
  EXPECT_TRUE(r.in.atEnd());
  EXPECT_EQ(r.messages(), "Uncompression failed (Embedded Sound)");
  ASSERT_EQ(store.entries.size(), 3u);
  EXPECT_EQ(store.entries[0].data, Text(a));
  EXPECT_TRUE(store.entries[1].data.empty());
  EXPECT_EQ(store.entries[1].entryName, "b.mod");
  EXPECT_EQ(store.entries[2].data, Text(c));
  EXPECT_EQ(r.outcome.entryBytesHeld, 100u);
}

// Six sounds of 500 MB zeros fit in a 3 MB document; none of them is ever unpacked.
TEST(EmbeddedStoreRead, SoundsLargerThanTheBudgetTakeNoMemory) {
  const std::vector<uint8_t> zeros = ZeroStream(500'000'000);
  // Written by hand because StoreBytes would need the unpacked bytes. Each entry announces
  // 500'000'000 bytes unpacked and the zero stream's length as its packed size.
  ByteWriter w;
  w.u32(6);
  for (int i = 0; i < 6; ++i) {
    w.u32(1);
    w.u32(500'000'000);
    w.u32(uint32_t(zeros.size()));
    w.raw(zeros);
    w.string("big" + std::to_string(i) + ".wav");
  }
  Reading r(w.take(), 30);
  EmbeddedStore store;
  ReadStore(r.ctx, store);
  EXPECT_TRUE(r.in.atEnd());
  // Each of the six entries produces one message, and none of them adds to the held bytes.
  EXPECT_EQ(r.outcome.messages.size(), 6u);
  EXPECT_EQ(r.outcome.entryBytesHeld, 0u);
  ASSERT_EQ(store.entries.size(), 6u);
  for (const auto& e : store.entries) EXPECT_TRUE(e.data.empty()) << e.entryName;
}

TEST(EmbeddedStoreFind, IgnoresLetterCaseOfTheCodePage) {
  EmbeddedStore store;
  store.entries.resize(3);
  store.entries[0].entryName = "CURSOR_1.CUR";
  store.entries[1].entryName = "Caf\xC9.wav";  // É
  store.entries[2].entryName = "cursor_1.cur";
  // Both spellings match, and the first matching entry wins, so entries[2] is never returned even
  // though it matches exactly.
  EXPECT_EQ(store.FindEntry("cursor_1.cur"), &store.entries[0]);
  EXPECT_EQ(store.FindEntry("CAF\xE9.WAV"), &store.entries[1]);
  EXPECT_EQ(store.FindEntry("cursor_2.cur"), nullptr);
}

// Kinds 10 and 12 go to files and kind 1 stays in memory. The Latin-1 byte 0xE9 in a name becomes
// C3 A9 on disk. The entry without data creates no file.
TEST_F(StoreFiles, FileEntriesAreWrittenThenDataIsFreed) {
  Read({{10, Text("hello"), "Hello.TXT"}, {1, Text("wave"), "Snd.wav"}, {12, Text("caf"), "caf\xE9.txt"},
        {11, {}, "Empty.bin"}});
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(store.entries.size(), 4u);
  EXPECT_EQ(FileText(folder / "Hello.TXT"), "hello");
  EXPECT_EQ(FileText(folder / "caf\xC3\xA9.txt"), "caf");  // the name in UTF-8 on disk
  EXPECT_TRUE(store.entries[0].data.empty());
  EXPECT_EQ(store.entries[0].writtenPath, (folder / "Hello.TXT").string());
  EXPECT_EQ(store.entries[1].data, Text("wave"));  // sounds stay in memory
  EXPECT_TRUE(store.entries[1].writtenPath.empty());
  EXPECT_TRUE(store.entries[3].writtenPath.empty());  // nothing to write
  EXPECT_EQ(Tree(folder), (std::set<std::string>{"Hello.TXT", "caf\xC3\xA9.txt"}));
}

TEST_F(StoreFiles, KeepStoredKeepsDataAndWritesNothing) {
  Read({{10, Text("hello"), "Hello.txt"}}, true);
  EXPECT_EQ(store.entries[0].data, Text("hello"));
  EXPECT_TRUE(Tree(folder).empty());
}

// Both a backslash and a slash separate folders. A subfolder that does not exist is not created:
// the entry loses its data without a message and gets no path.
TEST_F(StoreFiles, SubFolderIsUsedOnlyWhenItExists) {
  fs::create_directory(folder / "sub");
  Read({{10, Text("in"), "sub\\inside.txt"}, {10, Text("no"), "missing\\x.txt"}, {10, Text("fwd"), "sub/fwd.txt"}});
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(FileText(folder / "sub" / "inside.txt"), "in");
  EXPECT_EQ(FileText(folder / "sub" / "fwd.txt"), "fwd");
  EXPECT_EQ(store.entries.size(), 3u);
  EXPECT_TRUE(store.entries[1].data.empty());
  EXPECT_TRUE(store.entries[1].writtenPath.empty());
  EXPECT_EQ(Tree(folder), (std::set<std::string>{"sub", "sub/inside.txt", "sub/fwd.txt"}));
}

// The names cover: a parent reference, an absolute path, a root-relative path, a drive path, a
// climb through an existing folder, a bare dot, an empty part, an empty name and a trailing
// separator. Tree(root) shows that nothing was written anywhere under root. getpid keeps the name
// under /etc unique to this run.
TEST_F(StoreFiles, NamesLeadingOutOfTheFolderAreNeverWritten) {
  fs::create_directory(folder / "a");
  const std::vector<std::string> names = {"..\\x", "../x", "/etc/x" + std::to_string(getpid()), "\\x", "C:\\x",
                                          "C:x", "a/../../x", "a\\..\\..\\x", "..", ".", "a\\\\x", "", "x\\"};
  std::vector<Raw> entries;
  for (const auto& n : names) entries.push_back({10, Text("escaped"), n});
  Read(entries);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Tree(root), (std::set<std::string>{"private", "private/a"}));
  EXPECT_FALSE(fs::exists("/etc/x" + std::to_string(getpid())));
  for (const auto& e : store.entries) EXPECT_TRUE(e.writtenPath.empty()) << e.entryName;
}

// Three kinds of link: to a file outside, to a folder outside, and to nothing. None of them is
// written through. The link to nothing survives DeleteTemporaryFiles because this store did not
// create it.
TEST_F(StoreFiles, LinksInTheFolderAreNeverFollowed) {
  const fs::path outside = root / "outside";
  fs::create_directory(outside);
  std::ofstream(outside / "target.txt") << "original";
  fs::create_symlink(outside / "target.txt", folder / "link.txt");
  fs::create_directory_symlink(outside, folder / "dirlink");
  fs::create_symlink(outside / "absent.txt", folder / "dangling.txt");
  Read({{10, Text("evil"), "link.txt"}, {10, Text("evil"), "dirlink\\new.txt"}, {10, Text("evil"), "dangling.txt"}});
  EXPECT_EQ(FileText(outside / "target.txt"), "original");
  EXPECT_EQ(Tree(outside), (std::set<std::string>{"target.txt"}));
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  for (const auto& e : store.entries) EXPECT_TRUE(e.writtenPath.empty()) << e.entryName;
  store.DeleteTemporaryFiles();
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));
}

// A file that already exists is neither replaced nor deleted. Mine.txt is written twice, and the
// second data wins. mine.TXT2 is a different name, and it is deleted with the others.
TEST_F(StoreFiles, CleanUpDeletesOnlyFilesThisStoreWrote) {
  std::ofstream(folder / "Theirs.txt") << "someone else's";
  Read({{10, Text("one"), "Mine.txt"}, {10, Text("two"), "Theirs.txt"}, {10, Text("three"), "mine.TXT2"},
        {10, Text("again"), "Mine.txt"}});
  EXPECT_EQ(FileText(folder / "Theirs.txt"), "someone else's");  // not ours: not replaced
  EXPECT_EQ(FileText(folder / "Mine.txt"), "again");             // ours: written again
  EXPECT_TRUE(store.entries[1].writtenPath.empty());
  store.DeleteTemporaryFiles();
  EXPECT_EQ(Tree(folder), (std::set<std::string>{"Theirs.txt"}));
  EXPECT_TRUE(fs::is_directory(folder));
  for (const auto& e : store.entries) EXPECT_TRUE(e.writtenPath.empty());
}

// A second Read on the same store removes First.txt before writing Second.txt. The inner store's
// destruction at the end of its scope deletes Other.txt.
TEST_F(StoreFiles, ReadingAgainOrDestroyingTheStoreDeletesItsFiles) {
  Read({{10, Text("first"), "First.txt"}});
  Read({{10, Text("second"), "Second.txt"}});
  EXPECT_EQ(Tree(folder), (std::set<std::string>{"Second.txt"}));
  {
    EmbeddedStore other;
    Reading r(StoreBytes(30, {{10, Text("x"), "Other.txt"}}), 30, false, folder.string());
    ReadStore(r.ctx, other);
    EXPECT_TRUE(fs::exists(folder / "Other.txt"));
  }
  EXPECT_FALSE(fs::exists(folder / "Other.txt"));
}

TEST_F(StoreFiles, WriteFailureIsReportedAndLeavesNoFile) {
  // With a 4-byte file size limit the write fails. Ignoring SIGXFSZ makes the write return an
  // error instead of ending the process.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  Read({{10, Text("more than four bytes"), "Big.txt"}});
  // The old limit and handler are restored before any ASSERT can return early from the test.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  const std::string path = (folder / "Big.txt").string();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "The temporary space is full.\nCannot write file:\n" + path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(store.entries[0].data.empty());
}

// With a budget of 10, a.txt writes 6. b.txt would bring the total to 12, so it is refused with a
// message even though it is packed. c.txt brings the total to exactly 10. The budget therefore
// counts unpacked bytes.
TEST_F(StoreFiles, FilesPastTheFileBudgetAreNotWritten) {
  ReadBytes(StoreBytes(30, {{10, Text("123456"), "a.txt"}, {10, Text("654321"), "b.txt", true}, {10, Text("1234"), "c.txt"}}),
            [](ReadOptions& o) { o.entryFileBudget = 10; });
  EXPECT_EQ(messages, std::vector<std::string>{"The temporary space is full.\nCannot write file:\n" +
                                               (folder / "b.txt").string()});
  EXPECT_EQ(Tree(folder), (std::set<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(outcome.entryBytesWritten, 10u);
  EXPECT_TRUE(store.entries[1].writtenPath.empty());
}

// A file entry goes to its file piece by piece, outside the memory budget.
TEST_F(StoreFiles, FileEntriesUnpackIntoTheirFiles) {
  // 8 MiB of zeros as a kind-10 entry, with only 1 MiB of memory budget. The whole size counts as
  // written and nothing counts as held.
  ByteWriter w;
  const std::vector<uint8_t> zeros = ZeroStream(8 << 20);
  w.u32(1);
  w.u32(10);
  w.u32(8 << 20);
  w.u32(uint32_t(zeros.size()));
  w.raw(zeros);
  w.string("zeros.bin");
  ReadBytes(w.take(), [](ReadOptions& o) { o.entryMemoryBudget = 1 << 20; });
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(fs::file_size(folder / "zeros.bin"), uintmax_t(8 << 20));
  EXPECT_EQ(outcome.entryBytesHeld, 0u);
  EXPECT_EQ(outcome.entryBytesWritten, uint64_t(8 << 20));
}

// A file entry that does not unpack to its announced size leaves no file behind.
TEST_F(StoreFiles, FileEntriesThatDoNotUnpackLeaveNoFile) {
  // Byte 16 is again the first byte of the deflated stream.
  auto bytes = StoreBytes(30, {{10, Text("0123456789abcdef0123456789"), "bad.txt", true}});
  bytes[16] ^= 0x40;  // inside the packed stream
  ByteWriter w;
  const std::vector<uint8_t> hello = DeflateZlib(Text("hello"));
  w.u32(1);
  w.u32(10);
  // A valid stream of "hello" that announces 3 bytes, so it unpacks past its announced size.
  w.u32(3);  // fewer bytes than the stream holds
  w.u32(uint32_t(hello.size()));
  w.raw(hello);
  w.string("short.txt");
  // The fixture and folder are reused for both inputs. Each read must leave the folder empty and
  // report exactly one failure.
  for (const std::vector<uint8_t>& entries : {bytes, w.take()}) {
    ReadBytes(entries, [](ReadOptions&) {});
    EXPECT_EQ(messages, std::vector<std::string>{"Uncompression failed (Embedded Sound)"});
    EXPECT_TRUE(Tree(folder).empty());
    EXPECT_EQ(outcome.entryBytesWritten, 0u);
  }
}

// Tools that must not hold a document get every entry, sounds too, as a file.
TEST_F(StoreFiles, EntryDataFolderTakesEveryEntry) {
  // Files are named by entry index. Index 1 has no data, so there is no entry-1 file for it and
  // the second file is entry-2... but the names skip it, giving entry-1 and entry-3. The entry
  // name is not used, so "..\escape.txt" does no harm. 18 bytes written is 14 for the sound plus 4
  // for the text.
  const auto bytes = StoreBytes(30, {{1, Text("wave wave wave"), "Snd.wav", true}, {3, {}, "Empty.mid"},
                                     {12, Text("text"), "..\\escape.txt"}});
  ReadBytes(bytes, [&](ReadOptions& o) {
    o.keepStored = true;
    // The private folder is cleared so that only entryDataFolder receives files.
    o.privateTempFolder.clear();
    o.entryDataFolder = folder.string();
  });
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Tree(folder), (std::set<std::string>{"entry-1", "entry-3"}));
  EXPECT_EQ(FileText(folder / "entry-1"), "wave wave wave");
  EXPECT_EQ(FileText(folder / "entry-3"), "text");
  EXPECT_EQ(store.entries[0].writtenPath, (folder / "entry-1").string());
  EXPECT_TRUE(store.entries[0].data.empty());
  // keepStored still keeps the deflated bytes, while the unpacked data goes only to the file.
  EXPECT_FALSE(store.entries[0].stored.empty());
  EXPECT_EQ(outcome.entryBytesWritten, 18u);
}

}  // namespace
}  // namespace ksx
