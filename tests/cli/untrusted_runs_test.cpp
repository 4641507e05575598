// The programs given documents and files a hostile user would give them: each run ends
// in the player's own message or a clear error, within its bounds, touching no file
// it was not meant to.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_writer.h"
#include "bounded_run.h"
#include "document/zero_stream.h"
#include "player_run.h"

namespace ksx::test {
namespace {

namespace fs = std::filesystem;

const fs::path kTool = fs::path(KSX_BINARY_DIR) / "ksdtool";

void WriteText(const fs::path& path, std::string_view text) {
  ASSERT_TRUE(WriteBinaryFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
}

// A script that never yields stops at the limit, and the run still writes its outputs.
TEST(UntrustedRuns, MaxSecondsStopsAScriptThatNeverYields) {
  const fs::path dir = ScratchFolder("untrusted");
  WriteDocument(dir / "doc.ksd", R"j({"pages": [{"name": "P", "enterScript": {"source": [
      "n = 0", "For i = 1 To 2000000000", "n = n + 1", "Next i", "after = 1"]}}]})j");
  const BoundedRun run = RunBounded(kPlayer, {"--headless", "--max-seconds", "1", "--run-for", "100000000", "--trace",
                                              "t.jsonl", "--vars", "v.json", "doc.ksd"},
                                    dir, 60);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_LT(run.seconds, 1 + 5);
  const std::vector<std::string> trace = Lines(ReadTextFile(dir / "t.jsonl"));
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0], R"({"t":0,"ev":"page","name":"P"})");
  EXPECT_NE(trace[1].find(R"("ev":"limit")"), std::string::npos) << trace[1];
  const std::string vars = ReadTextFile(dir / "v.json");
  EXPECT_NE(vars.find(R"("name": "n")"), std::string::npos) << vars;
  EXPECT_EQ(vars.find(R"("name": "after")"), std::string::npos) << vars;

  EXPECT_EQ(Player({"--headless", "--max-seconds", "0", "doc.ksd"}, dir).status, 2);
}

// With drive C: mapped to a folder, a document reaches files the Windows way: ".."
// stops at the drive's root, relative names start in the document's folder. Confined,
// it reaches nothing outside the drives, its folder and the private folder, not even
// through a link.
TEST(UntrustedRuns, DrivesAndConfinementKeepTheDocumentInItsFolders) {
  const fs::path dir = ScratchFolder("untrusted");
  fs::create_directories(dir / "drive");
  fs::create_directories(dir / "doc");
  WriteText(dir / "drive" / "inside.txt", "in");
  WriteText(dir / "doc" / "local.txt", "local");
  WriteText(dir / "secret.txt", "secret");
  fs::create_directory_symlink(dir, dir / "drive" / "link");
  // The secret's path of this machine, written the Windows way: "\\work\\...\\secret.txt".
  std::string rooted;
  for (char ch : (dir / "secret.txt").string()) rooted += ch == '/' ? std::string("\\\\") : std::string(1, ch);
  WriteDocument(dir / "doc" / "doc.ksd", R"j({"pages": [{"enterScript": {"source": [
      "r1$ = strfromfile('C:\\inside.txt', 1, 1)",
      "r2$ = strfromfile('C:\\..\\secret.txt', 1, 1)",
      "r3$ = strfromfile('local.txt', 1, 1)",
      "r4$ = strfromfile('..\\secret.txt', 1, 1)",
      "r5$ = strfromfile(')j" + rooted + R"j(', 1, 1)",
      "r6$ = strfromfile('C:\\link\\secret.txt', 1, 1)",
      "w1 = strtofile('C:\\link\\written.txt', 'x', 0, 0)",
      "w2 = strtofile('C:\\new.txt', 'x', 0, 0)"]}}]})j");
  struct Case {
    bool confine;
    const char* expected[6];
    bool linkWritten;
  };
  const Case cases[] = {
      {false, {"in", "", "local", "", "", "secret"}, true},
      {true, {"in", "", "local", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confine ? "confined" : "not confined");
    fs::remove(dir / "written.txt");
    std::vector<std::string> args = {"--headless", "--drive", "C=" + (dir / "drive").string(), "--vars",
                                     (dir / "v.json").string()};
    if (c.confine) args.push_back("--confine");
    args.push_back((dir / "doc" / "doc.ksd").string());
    // Run from inside the drive: relative names must not start there.
    const ProgramRun run = Player(args, dir / "drive");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string vars = ReadTextFile(dir / "v.json");
    for (int i = 0; i < 6; ++i) {
      const std::string expected = "{\"name\": \"r" + std::to_string(i + 1) +
                                   "$\", \"number\": 1e-99, \"text\": \"" + c.expected[i] + "\"}";
      EXPECT_NE(vars.find(expected), std::string::npos) << expected << "\n" << vars;
    }
    EXPECT_EQ(fs::exists(dir / "written.txt"), c.linkWritten);
    EXPECT_TRUE(fs::exists(dir / "drive" / "new.txt"));
  }
}

// A file named on the command line that is there but is no document says so first.
TEST(UntrustedRuns, NamedFilesThatAreNoDocumentsSaySo) {
  const fs::path dir = ScratchFolder("untrusted");
  WriteText(dir / "notes.txt", "hello");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  const std::string kNoDocument =
      R"({"t":0,"ev":"message","title":"ksxplayer","text":"This file is corrupted or it was created for new version of KSX player."})";
  struct Case {
    fs::path program;
    const char* file;
    int status;
    std::vector<std::string> trace;  // its first lines
  };
  const Case cases[] = {
      {kPlayer, "notes.txt", 0, {kNoDocument, R"({"t":0,"ev":"page","name":"Welcome"})"}},
      {kBarePlayer, "notes.txt", 1,
       {kNoDocument, R"x({"t":0,"ev":"message","title":"ksxplayer","text":"Corrupted stand-alone file (1)"})x"}},
      {kPlayer, "pipe", 0,
       {R"({"t":0,"ev":"message","title":"ksxplayer","text":"Cannot Open pipe\nIt is not a file."})",
        R"({"t":0,"ev":"page","name":"Welcome"})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const BoundedRun run = RunBounded(c.program, {"--headless", "--trace", "t.jsonl", c.file}, dir, 30);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, c.status) << run.err;
    std::vector<std::string> trace = Lines(ReadTextFile(dir / "t.jsonl"));
    trace.resize(std::min(trace.size(), c.trace.size()));
    EXPECT_EQ(trace, c.trace);
  }
}

// Pages no back buffer can take are the reader's "corrupted" message, not an abort; a
// buffer that cannot be had after all is "Out of memory." and the error status.
TEST(UntrustedRuns, HugePagesAndFailedAllocationsEndInAMessage) {
  const fs::path dir = ScratchFolder("untrusted");
  WriteDocument(dir / "huge.ksd", R"({"settings": {"pageWidth": 100000, "pageHeight": 100000}, "pages": [{}]})");
  BoundedRun run = RunBounded(kPlayer, {"--headless", "--trace", "t.jsonl", "huge.ksd"}, dir, 30, 1ull << 30);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(ReadTextFile(dir / "t.jsonl")).at(0),
            R"({"t":0,"ev":"message","title":"ksxplayer","text":"This file is corrupted"})");

  if (kSanitized) GTEST_SKIP() << "an address-space limit does not fit the sanitizers' shadow memory";
  WriteDocument(dir / "large.ksd", R"({"settings": {"pageWidth": 16384, "pageHeight": 1144}, "pages": [{}]})");
  run = RunBounded(kPlayer, {"--headless", "--trace", "t.jsonl", "large.ksd"}, dir, 30, 120u << 20);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string trace = ReadTextFile(dir / "t.jsonl");
  EXPECT_NE(trace.find(R"("text":"Out of memory.")"), std::string::npos) << trace;
}

// A document whose sound entries are `count` times `size` zero bytes: small on disk,
// huge once unpacked.
std::vector<uint8_t> DocumentWithZeroSounds(int count, uint32_t size) {
  std::string json = R"({"pages": [{}], "embeddedFiles": [)";
  for (int i = 0; i < count; ++i)
    json += std::string(i ? "," : "") + R"({"entryKind": 1, "entryName": "big)" + std::to_string(i) +
            R"(.wav", "data": "eA=="})";
  BuiltDocument built = BuildDocumentText(json + "]}");
  EXPECT_TRUE(built) << built.error;
  const std::vector<uint8_t> packed = ksx::testing::ZeroStream(size);
  std::vector<uint8_t>& doc = built.bytes;
  for (int i = 0; i < count; ++i) {
    // Each entry was written as plain size 1, packed size 0, the byte 'x' and its name.
    const std::string name = "big" + std::to_string(i) + ".wav";
    std::string written("\1\0\0\0\0\0\0\0x", 9);
    written += char(name.size());
    written += name;
    const auto at = std::search(doc.begin(), doc.end(), written.begin(), written.end());
    EXPECT_NE(at, doc.end());
    ByteWriter entry;
    entry.u32(size);
    entry.u32(uint32_t(packed.size()));
    entry.raw(packed);
    const std::vector<uint8_t> replacement = entry.take();
    const auto start = doc.erase(at, at + 9);
    doc.insert(start, replacement.begin(), replacement.end());
  }
  return doc;
}

// Entries that unpack to gigabytes take the player no memory, and the dump streams
// them to files instead of holding them.
TEST(UntrustedRuns, HugeEmbeddedEntriesAreNeitherHeldNorTrusted) {
  const fs::path dir = ScratchFolder("untrusted");
  ASSERT_TRUE(WriteBinaryFile(dir / "bomb.ksd", DocumentWithZeroSounds(6, 500'000'000)));
  EXPECT_LT(fs::file_size(dir / "bomb.ksd"), 4u << 20);
  BoundedRun run = RunBounded(kPlayer, {"--headless", "--trace", "t.jsonl", "bomb.ksd"}, dir, 60, 2ull << 30);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.peakKb, 200u << 10);
  const std::string trace = ReadTextFile(dir / "t.jsonl");
  EXPECT_NE(trace.find("Uncompression failed (Embedded Sound)"), std::string::npos) << trace;

  ASSERT_TRUE(WriteBinaryFile(dir / "large.ksd", DocumentWithZeroSounds(3, 100'000'000)));
  run = RunBounded(kTool, {"dump", "large.ksd", "-o", "large.json"}, dir, 60, 2ull << 30);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.peakKb, (kSanitized ? 250u : 120u) << 10);
  const std::string dump = ReadTextFile(dir / "large.json");
  EXPECT_NE(dump.find(R"("bytes": 100000000)"), std::string::npos);
}

// A run killed on the spot leaves its private folder; the next start removes it.
TEST(UntrustedRuns, PrivateFoldersOfKilledRunsGoAtTheNextStart) {
  const fs::path dir = ScratchFolder("untrusted");
  fs::create_directories(dir / "tmp");
  WriteDocument(dir / "doc.ksd", R"j({"pages": [{"enterScript": {"source": ["For i = 1 To infinity", "Next i"]}}]})j");
  const char* oldTmp = getenv("TMPDIR");
  const std::string keep = oldTmp ? oldTmp : "";
  setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  auto privateFolders = [&] {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir / "tmp")) {
      const std::string name = e.path().filename();
      if (name.size() == 16 && name.starts_with("ksxplayer-") && name.find('-', 10) == std::string::npos)
        found.push_back(e.path());
    }
    return found;
  };
  const pid_t pid = fork();
  if (pid == 0) {
    execl(kPlayer.c_str(), kPlayer.c_str(), "--headless", "--run-for", "100000000", (dir / "doc.ksd").c_str(),
          nullptr);
    _exit(127);
  }
  for (int i = 0; i < 1000 && privateFolders().empty(); ++i) usleep(10000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  const std::vector<fs::path> left = privateFolders();
  ASSERT_EQ(left.size(), 1u);
  // Unchanged for longer than the start waits before it takes a folder for stale.
  fs::last_write_time(left[0], fs::last_write_time(left[0]) - std::chrono::hours(2));

  const ProgramRun next = Player({"--headless", "--run-for", "10"}, dir);
  if (oldTmp) setenv("TMPDIR", keep.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_FALSE(fs::exists(left[0]));
  EXPECT_TRUE(privateFolders().empty());
}

// The tools read only regular files: a device or a FIFO named anywhere is an error,
// as is a number no double holds, named by its field.
TEST(UntrustedRuns, ToolsFailWithAClearError) {
  const fs::path dir = ScratchFolder("untrusted");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  WriteText(dir / "zero.json", R"({"pages": [{"objects": [{"kind": "Image", "picture1": {"file": "/dev/zero"}}]}]})");
  WriteText(dir / "fifo.json", R"({"embeddedFiles": [{"entryKind": 12, "entryName": "a", "file": "pipe"}]})");
  WriteText(dir / "range.json", R"({"pages": [{"objects": [{"rect": [0, 0, 1e400, 1]}]}]})");
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"build", "zero.json", "-o", "out.ksd"}, "pages[0].objects[0].picture1.file: cannot read file /dev/zero"},
      {{"build", "fifo.json", "-o", "out.ksd"}, "embeddedFiles[0].file: cannot read file"},
      {{"build", "pipe", "-o", "out.ksd"}, "cannot read pipe"},
      {{"build", "range.json", "-o", "out.ksd"}, "pages[0].objects[0].rect[2]: not valid JSON"},
      {{"dump", "/dev/zero"}, "cannot read /dev/zero"},
      {{"check", "pipe"}, "cannot read pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const BoundedRun run = RunBounded(kTool, c.args, dir, 30, 1ull << 30);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace ksx::test
