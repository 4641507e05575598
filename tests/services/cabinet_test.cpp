#include "services/cabinet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "cli/run_program.h"
#include "required_tool.h"
#include "services/cab_writer.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::CabSpec;
using test::ReadTextFile;

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

time_t ModifiedAt(const fs::path& p) {
  struct stat st{};
  stat(p.c_str(), &st);
  return st.st_mtime;
}

std::vector<std::string> Listed(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(fs::relative(e.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

class CabinetTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::ScratchFolder("services"); }
  fs::path dir_;
};

// gcab compresses with MSZIP and keeps the sources' dates: what a real cabinet tool
// wrote comes back byte for byte, in its folders, with its dates.
TEST_F(CabinetTest, ACabinetMadeByGcabIsListedAndExtractedWithItsDates) {
  KSX_REQUIRE(test::HaveProgram("gcab"), "gcab");
  const fs::path src = dir_ / "src";
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
  WriteText(src / "readme.txt", "hello\n");
  WriteText(src / "data" / "big.txt", big);
  ASSERT_EQ(std::system(("cd '" + src.string() + "' && touch -d '2003-04-05 06:07:08' readme.txt data/big.txt && "
                         "gcab -c -z ../made.cab readme.txt data/big.txt")
                            .c_str()),
            0);

  const CabinetListing listing = ListCabinet((dir_ / "made.cab").string());
  ASSERT_EQ(listing.error, CabinetError::None) << listing.diagnostic;
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[0].name, "readme.txt");
  EXPECT_EQ(listing.entries[1].name, "data\\big.txt");
  EXPECT_EQ(listing.entries[1].size, big.size());
  EXPECT_EQ(listing.entries[0].year, 2003);
  EXPECT_EQ(listing.entries[0].second, 8);

  const CabinetExtraction x = ExtractCabinet((dir_ / "made.cab").string(), (dir_ / "out").string());
  ASSERT_TRUE(x.ok()) << x.diagnostic << " " << x.detail;
  EXPECT_EQ(Listed(dir_ / "out"), (std::vector<std::string>{"data", "data/big.txt", "readme.txt"}));
  EXPECT_EQ(ReadTextFile(dir_ / "out" / "data" / "big.txt"), big);
  EXPECT_EQ(ModifiedAt(dir_ / "out" / "readme.txt"), LocalTime(2003, 4, 5, 6, 7, 8));
  EXPECT_TRUE(x.infPath.empty());
}

TEST_F(CabinetTest, TheReadOnlyAttributeAndTheDateAreApplied) {
  CabSpec spec;
  spec.files = {{"ro.txt", "fixed", 0x01 | 0x20, 1999, 12, 31, 23, 59, 58}, {"rw.txt", "free", 0x02}};
  test::WriteCab((dir_ / "a.cab").string(), spec);
  const CabinetExtraction x = ExtractCabinet((dir_ / "a.cab").string(), (dir_ / "out").string());
  ASSERT_TRUE(x.ok()) << x.diagnostic << " " << x.detail;
  const auto ro = fs::status(dir_ / "out" / "ro.txt").permissions();
  const auto rw = fs::status(dir_ / "out" / "rw.txt").permissions();
  EXPECT_EQ(ro & fs::perms::all & ~(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read), fs::perms::none);
  EXPECT_NE(rw & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(rw & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec), fs::perms::none);
  EXPECT_EQ(ModifiedAt(dir_ / "out" / "ro.txt"), LocalTime(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(ReadTextFile(dir_ / "out" / "ro.txt"), "fixed");
}

TEST_F(CabinetTest, AnUnsafeNameRefusesTheCabinetBeforeAnythingIsWritten) {
  for (const char* name : {"..\\evil.txt", "a\\..\\..\\evil.txt", "../evil.txt", "\\evil.txt", "/tmp/evil.txt",
                           "C:\\evil.txt", "C:evil.txt", "ok.txt:stream", "\\\\server\\share\\evil.txt", ".\\"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_ / "out");
    CabSpec spec;
    spec.files = {{"first.txt", "harmless"}, {name, "evil"}};
    test::WriteCab((dir_ / "bad.cab").string(), spec);
    const CabinetExtraction x = ExtractCabinet((dir_ / "bad.cab").string(), (dir_ / "out").string());
    EXPECT_EQ(x.error, CabinetError::TargetFile);
    EXPECT_NE(x.detail.find("refused"), std::string::npos) << x.detail;
    EXPECT_TRUE(!fs::exists(dir_ / "out") || fs::is_empty(dir_ / "out"));
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
  }
}

TEST_F(CabinetTest, LinksInTheFolderAreNeverFollowed) {
  WriteText(dir_ / "outside" / "victim.txt", "precious");
  fs::create_directories(dir_ / "out");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "out" / "sub");
  fs::create_symlink(dir_ / "outside" / "victim.txt", dir_ / "out" / "leaf.txt");

  CabSpec through;
  through.files = {{"sub\\victim.txt", "overwritten"}};
  test::WriteCab((dir_ / "through.cab").string(), through);
  const CabinetExtraction x = ExtractCabinet((dir_ / "through.cab").string(), (dir_ / "out").string());
  EXPECT_EQ(x.error, CabinetError::TargetFile);

  // A link with the file's own name is replaced, not written through.
  CabSpec leaf;
  leaf.files = {{"leaf.txt", "new"}};
  test::WriteCab((dir_ / "leaf.cab").string(), leaf);
  const CabinetExtraction y = ExtractCabinet((dir_ / "leaf.cab").string(), (dir_ / "out").string());
  EXPECT_TRUE(y.ok()) << y.detail;
  EXPECT_FALSE(fs::is_symlink(dir_ / "out" / "leaf.txt"));
  EXPECT_EQ(ReadTextFile(dir_ / "out" / "leaf.txt"), "new");
  EXPECT_EQ(ReadTextFile(dir_ / "outside" / "victim.txt"), "precious");
}

TEST_F(CabinetTest, BrokenInputGivesItsCodeAndNameAndLeavesNoFile) {
  WriteText(dir_ / "text.cab", "this is not a cabinet at all, just some text");
  CabSpec v2;
  v2.files = {{"a.txt", "a"}};
  v2.versionMajor = 2;
  test::WriteCab((dir_ / "v2.cab").string(), v2);
  CabSpec odd = v2;
  odd.versionMajor = 1;
  odd.compression = 9;
  test::WriteCab((dir_ / "odd.cab").string(), odd);
  CabSpec whole;
  whole.files = {{"a.txt", std::string(5000, 'a')}};
  std::string truncated = test::CabBytes(whole);
  truncated.resize(truncated.size() - 3000);
  WriteText(dir_ / "short.cab", truncated);
  ASSERT_EQ(mkfifo((dir_ / "fifo.cab").c_str(), 0600), 0);

  const struct {
    const char* file;
    CabinetError error;
    const char* diagnostic;
  } cases[] = {
      {"missing.cab", CabinetError::CabinetNotFound, "Unable to open '"},
      {"fifo.cab", CabinetError::CabinetNotFound, "Unable to open '"},
      {"text.cab", CabinetError::NotACabinet, "FDIIsCabinet() failed: '"},
      {"v2.cab", CabinetError::UnknownCabinetVersion, "code 3 [Unknown cabinet version]"},
      {"odd.cab", CabinetError::BadCompressionType, "code 6 [Unknown compression type]"},
      {"short.cab", CabinetError::CorruptCabinet, "FDICopy() failed: code 4 [Corrupt cabinet]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(dir_ / "out");
    const CabinetExtraction x = ExtractCabinet((dir_ / c.file).string(), (dir_ / "out").string());
    EXPECT_EQ(x.error, c.error);
    EXPECT_NE(x.diagnostic.find(c.diagnostic), std::string::npos) << x.diagnostic;
    EXPECT_TRUE(!fs::exists(dir_ / "out") || fs::is_empty(dir_ / "out"));
  }
}

TEST(CabinetErrorNames, EveryCodeHasItsNameAndOthersAreUnknown) {
  EXPECT_EQ(CabinetErrorName(0), "No error");
  EXPECT_EQ(CabinetErrorName(CabinetError::CorruptCabinet), "Corrupt cabinet");
  EXPECT_EQ(CabinetErrorName(10), "Cabinet returned on fdintNEXT_CABINET is incorrect");
  EXPECT_EQ(CabinetErrorName(11), "User aborted");
  EXPECT_EQ(CabinetErrorName(12), "Unknown error");
  EXPECT_EQ(CabinetErrorName(-1), "Unknown error");
}

// The INF script remembered is the last one written, and only by this extraction.
TEST_F(CabinetTest, TheLastInfScriptIsReadAndReportedAndForgottenByTheNextExtraction) {
  CabSpec two;
  two.files = {{"first.INF", "[Version]\r\n"},
               {"setup\\second.inf",
                "; installs the control\r\n[Version]\r\nSignature=\"$CHICAGO$\"\r\n[DefaultInstall]\r\n"
                "CopyFiles=Files.Copy ; comment\r\nRegisterOCXs=Ocx.Register\r\n"}};
  test::WriteCab((dir_ / "two.cab").string(), two);
  const CabinetExtraction x = ExtractCabinet((dir_ / "two.cab").string(), (dir_ / "out").string());
  ASSERT_TRUE(x.ok()) << x.detail;
  EXPECT_EQ(x.infPath, (dir_ / "out" / "setup" / "second.inf").string());
  ASSERT_TRUE(x.inf);
  EXPECT_EQ(DescribeInf(*x.inf),
            "sections: [Version] [DefaultInstall]; DefaultInstall asks for CopyFiles=Files.Copy, "
            "RegisterOCXs=Ocx.Register");

  CabSpec none;
  none.files = {{"plain.txt", "x"}};
  test::WriteCab((dir_ / "none.cab").string(), none);
  const CabinetExtraction y = ExtractCabinet((dir_ / "none.cab").string(), (dir_ / "out").string());
  ASSERT_TRUE(y.ok());
  EXPECT_TRUE(y.infPath.empty());
  EXPECT_FALSE(y.inf);
}

TEST_F(CabinetTest, TheObserverHearsEachFileAndMaySkipOneOrAbort) {
  CabSpec spec;
  spec.files = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}};
  test::WriteCab((dir_ / "abc.cab").string(), spec);
  std::vector<std::string> heard;
  const CabinetExtraction x =
      ExtractCabinet((dir_ / "abc.cab").string(), (dir_ / "out").string(), [&](const CabinetNotice& n) {
        heard.push_back(std::to_string(int(n.kind)) + (n.entry ? n.entry->name : ""));
        if (n.kind == CabinetNotification::CopyFile && n.entry->name == "b.txt") return NoticeReply::Skip;
        if (n.kind == CabinetNotification::CopyFile && n.entry->name == "c.txt") return NoticeReply::Abort;
        return NoticeReply::Continue;
      });
  EXPECT_EQ(heard, (std::vector<std::string>{"0", "2a.txt", "3a.txt", "2b.txt", "2c.txt"}));
  EXPECT_EQ(x.error, CabinetError::UserAbort);
  EXPECT_EQ(Listed(dir_ / "out"), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace ksx
