// The ksdtool program itself, run as a user runs it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/package_trailer.h"
#include "cli/project/binary_files.h"
#include "cli/project/project_json.h"
#include "cli/project/project_tools.h"
#include "run_program.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Both paths come from the compile-time macro KSX_BINARY_DIR; the tests only read the showcase
// document there and write everything else into their scratch folders.
const fs::path kTool = fs::path(KSX_BINARY_DIR) / "ksdtool";
const fs::path kShowcase = fs::path(KSX_BINARY_DIR) / "showcase.ksd";

// Every test works in the folder test::ScratchFolder gives for "cli". Relative paths in the tool
// arguments resolve against it, because Ksdtool starts the tool with that folder as its working
// folder.
fs::path Scratch() { return test::ScratchFolder("cli"); }

using ToolRun = test::ProgramRun;

std::string ReadText(const fs::path& p) { return test::ReadTextFile(p); }

// Runs ksdtool with `args` in the folder `dir`, capturing its output.
ToolRun Ksdtool(const std::vector<std::string>& args, const fs::path& dir) { return test::RunProgram(kTool, args, dir); }

// A failed read counts as a test failure that names the path, but the helper still returns an
// empty vector. The comparison that follows then fails on its own and the test does not abort.
std::vector<uint8_t> Bytes(const fs::path& p) {
  auto bytes = ReadBinaryFile(p);
  EXPECT_TRUE(bytes) << p;
  return bytes.value_or(std::vector<uint8_t>{});
}

// The top-level help must list each of the six commands on an indented line of the form "  name ".
// Each command's own --help must exit 0, write nothing to standard error and start its output with
// "Usage: ksdtool NAME".
TEST(Ksdtool, HelpDescribesEveryCommand) {
  const fs::path dir = Scratch();
  ToolRun top = Ksdtool({"--help"}, dir);
  EXPECT_EQ(top.status, 0);
  for (const char* command : {"dump", "build", "pack", "scan", "check", "support"}) {
    EXPECT_NE(top.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    ToolRun help = Ksdtool({command, "--help"}, dir);
    EXPECT_EQ(help.status, 0) << command;
    // rfind from position 0 can only match at the very start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind(std::string("Usage: ksdtool ") + command, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
}

// Every malformed command line must exit with status 2. Only the start of standard error is
// compared with the listed message, so further text after it is allowed.
TEST(Ksdtool, UsageMistakesExitWithTwo) {
  const fs::path dir = Scratch();
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The cases cover: no command, an unknown command, a wrong operand count, an unknown option, an
  // option without its value and missing -o. They also cover --version 31, which is one past the
  // allowed 1 to 30, a repeated -o, a badly shaped --id and scan or check with nothing to work on.
  const Case cases[] = {
      {{}, "ksdtool: no command given"},
      {{"frob"}, "ksdtool: unknown command frob"},
      {{"dump"}, "ksdtool: dump takes one document"},
      {{"dump", "a.ksd", "--verbose"}, "ksdtool: unknown option --verbose"},
      {{"dump", "a.ksd", "--files"}, "ksdtool: --files needs a value"},
      {{"build", "p.json"}, "ksdtool: build needs -o DOC"},
      {{"build", "p.json", "-o", "a.ksd", "--version", "31"}, "ksdtool: --version takes 1 to 30"},
      {{"build", "p.json", "-o", "a.ksd", "-o", "b.ksd"}, "ksdtool: -o given twice"},
      {{"pack", "a.ksd"}, "ksdtool: pack needs -o OUT"},
      {{"pack", "a.ksd", "-o", "x", "--id", "1234"}, "ksdtool: --id must look like"},
      {{"scan"}, "ksdtool: scan needs at least one path"},
      {{"check"}, "ksdtool: check needs at least one script file"},
      {{"check", "a.txt", "--strict"}, "ksdtool: unknown option --strict"},
  };
  for (const Case& c : cases) {
    ToolRun run = Ksdtool(c.args, dir);
    EXPECT_EQ(run.status, 2) << c.error;
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
  }
}

TEST(Ksdtool, FailuresExitWithOneAndSayWhy) {
  const fs::path dir = Scratch();
  // These three bytes open a JSON object and never close it, so parsing fails before any project
  // checks run.
  ASSERT_TRUE(WriteBinaryFile(dir / "bad.json", std::vector<uint8_t>{'{', '"', 'a'}));
  // This text is well-formed JSON, so the failure must come from checking the project. The path
  // pages[0].objects[0] in the expected message locates the object that holds the misspelled
  // field.
  const std::string typo = R"({"pages": [{"objects": [{"kind": "Text", "captoin": "x"}]}]})";
  ASSERT_TRUE(WriteBinaryFile(dir / "typo.json", std::vector<uint8_t>(typo.begin(), typo.end())));
  ASSERT_TRUE(WriteBinaryFile(dir / "notes.txt", std::vector<uint8_t>{'h', 'i'}));
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Messages that end in a newline are compared as the whole line. The "not valid JSON" entry is
  // only a prefix, because detail from the parser follows it.
  const Case cases[] = {
      {{"dump", "missing.ksd"}, "ksdtool: cannot read missing.ksd: no such file\n"},
      {{"dump", "notes.txt"}, "ksdtool: cannot read notes.txt: not a KSD document or stand-alone package\n"},
      {{"build", "missing.json", "-o", "a.ksd"}, "ksdtool: cannot build missing.json: cannot read missing.json\n"},
      {{"build", "bad.json", "-o", "a.ksd"}, "ksdtool: cannot build bad.json: not valid JSON"},
      {{"build", "typo.json", "-o", "a.ksd"},
       "ksdtool: cannot build typo.json: pages[0].objects[0]: unknown field \"captoin\"\n"},
      {{"pack", "notes.txt", "-o", "p", "--player", "missing-player"}, "ksdtool: player not found: missing-player\n"},
      {{"pack", "notes.txt", "-o", "p", "--player", "notes.txt"}, "ksdtool: cannot pack notes.txt: not a KSD document\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = Ksdtool(c.args, dir);
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_EQ(run.err.substr(0, c.error.size()), c.error);
    // The first newline must be the last character, so each failure is reported on exactly one
    // line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
  // None of the failing builds above may leave a.ksd behind.
  EXPECT_FALSE(fs::exists(dir / "a.ksd"));
}

TEST(Ksdtool, ShowcaseDumpsAndBuildsBackByteIdentical) {
  const fs::path dir = Scratch();
  ASSERT_TRUE(fs::exists(kShowcase));
  // --files names the folder that receives the document's files and -o names the JSON output; with
  // -o given, standard output must stay empty.
  ToolRun dump = Ksdtool({"dump", kShowcase.string(), "--files", "out/files", "-o", "out/showcase.json"}, dir);
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out, "");
  const Json json = Json::parse(ReadText(dir / "out/showcase.json"));
  EXPECT_EQ(json["settings"]["title"], "ksxplayer showcase");
  // The JSON is in out/ and the files are in out/files, so the file reference is written relative
  // to the JSON's own folder, giving files/pic-1.jpg.
  EXPECT_EQ(json["pages"][2]["objects"][1]["picture1"]["file"], "files/pic-1.jpg");
  EXPECT_EQ(json["masterLayer"]["objects"][1]["scripts"][1][0]["kind"], "NextPage");

  // Building from the dumped JSON must reproduce the showcase byte for byte, so dump must keep
  // everything build needs.
  ToolRun build = Ksdtool({"build", "out/showcase.json", "-o", "again.ksd"}, dir);
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(Bytes(dir / "again.ksd"), Bytes(kShowcase));

  // On standard output, file references are relative to the current folder.
  ToolRun printed = Ksdtool({"dump", kShowcase.string(), "--files", "here"}, dir);
  ASSERT_EQ(printed.status, 0) << printed.err;
  // Parsing the whole of standard output as one value requires that dump prints the JSON and
  // nothing else there.
  EXPECT_EQ(Json::parse(printed.out)["pages"][2]["objects"][1]["picture1"]["file"], "here/pic-1.jpg");
}

TEST(Ksdtool, BuildWritesTheAskedVersionWithTheSecureLayer) {
  const fs::path dir = Scratch();
  const std::string project = R"({"settings": {"title": "Small"}, "pages": [{"name": "Only"}]})";
  ASSERT_TRUE(WriteBinaryFile(dir / "p.json", std::vector<uint8_t>(project.begin(), project.end())));
  // --version 13 selects the written format version and --secure must add exactly one secure
  // layer. InspectDocumentFile reads the file back to confirm both, along with the title from the
  // project.
  ToolRun run = Ksdtool({"build", "p.json", "-o", "p.ksd", "--version", "13", "--secure"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  InspectedDocument read = InspectDocumentFile(dir / "p.ksd");
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.document->version, 13);
  EXPECT_EQ(read.document->secureLayers.size(), 1u);
  EXPECT_EQ(read.document->settings.title, "Small");
}

TEST(Ksdtool, PackAppendsTheDocumentBehindATrailer) {
  const fs::path dir = Scratch();
  // The player file is 12 bytes long. Its length is what later fixes projectOffset and the size of
  // the repacked file.
  const std::vector<uint8_t> player = {'\x7f', 'E', 'L', 'F', 1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(WriteBinaryFile(dir / "player", player));
  const std::string id = "{0123ABCD-4567-89EF-0123-456789ABCDEF}";
  // --one-instance and --id must come back out of the trailer exactly as given.
  ToolRun run = Ksdtool({"pack", kShowcase.string(), "-o", "tour", "--player", "player", "--one-instance", "--id", id}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // pack must leave the output executable by its owner.
  EXPECT_TRUE((fs::status(dir / "tour").permissions() & fs::perms::owner_exec) != fs::perms::none);

  const std::vector<uint8_t> document = Bytes(kShowcase);
  const std::vector<uint8_t> package = Bytes(dir / "tour");
  // FindPackage reads the trailer. A projectOffset of 12, the player's size, shows that the
  // document begins right after the player bytes.
  PackageLookup found = FindPackage(package);
  ASSERT_TRUE(found.ok()) << found.message;
  EXPECT_TRUE(found.oneInstance);
  EXPECT_EQ(found.instanceId, id);
  EXPECT_EQ(found.projectOffset, player.size());
  // found.project may be longer than the document, so only its leading bytes are compared.
  ASSERT_GE(found.project.size(), document.size());
  EXPECT_TRUE(std::equal(document.begin(), document.end(), found.project.begin()));

  // Packing onto a package replaces its document; a fresh id each time by default.
  const std::string tiny = R"({"pages": [{"name": "Tiny"}]})";
  ASSERT_TRUE(WriteBinaryFile(dir / "tiny.json", std::vector<uint8_t>(tiny.begin(), tiny.end())));
  ASSERT_EQ(Ksdtool({"build", "tiny.json", "-o", "tiny.ksd"}, dir).status, 0);
  // Here the package "tour" itself serves as the player. Its old document and trailer must be
  // dropped, as the size check below adds up.
  ASSERT_EQ(Ksdtool({"pack", "tiny.ksd", "-o", "again", "--player", "tour"}, dir).status, 0);
  ASSERT_EQ(Ksdtool({"pack", "tiny.ksd", "-o", "again2", "--player", "tour"}, dir).status, 0);
  const std::vector<uint8_t> again = Bytes(dir / "again");
  // Example: 12 player bytes + the size of tiny.ksd + kTrailerSize. Nothing from the showcase
  // document may remain.
  EXPECT_EQ(again.size(), player.size() + Bytes(dir / "tiny.ksd").size() + kTrailerSize);
  EXPECT_TRUE(std::equal(player.begin(), player.end(), again.begin()));
  // Without --id, two packs must get two different ids, each of a shape IsInstanceId accepts.
  // Without --one-instance, the flag reads false.
  PackageLookup second = FindPackage(again), third = FindPackage(Bytes(dir / "again2"));
  ASSERT_TRUE(second.ok() && third.ok());
  EXPECT_FALSE(second.oneInstance);
  EXPECT_TRUE(IsInstanceId(second.instanceId)) << second.instanceId;
  EXPECT_NE(second.instanceId, third.instanceId);

  // The default player is the one beside ksdtool.
  const fs::path beside = fs::path(KSX_BINARY_DIR) / "ksxplayer";
  // This check runs only when no ksxplayer sits beside the tool; otherwise the pack would succeed
  // using that player.
  if (!fs::exists(beside)) {
    ToolRun missing = Ksdtool({"pack", "tiny.ksd", "-o", "p3"}, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "ksdtool: player not found: " + beside.string() + "\n");
  }
}

TEST(Ksdtool, ScanPrintsOneLinePerDocument) {
  const fs::path dir = Scratch();
  fs::create_directories(dir / "tree/sub");
  fs::copy_file(kShowcase, dir / "tree/showcase.KSD");
  ASSERT_TRUE(WriteBinaryFile(dir / "tree/sub/notes.txt", std::vector<uint8_t>{'h', 'i'}));
  ASSERT_TRUE(WriteBinaryFile(dir / "player", std::vector<uint8_t>{'P'}));
  // The tree holds a document with an upper-case extension, a plain text file, a package and,
  // below, a document saved as .dat.
  ASSERT_EQ(Ksdtool({"pack", kShowcase.string(), "-o", "tree/sub/tour", "--player", "player"}, dir).status, 0);
  // A document with an object kind and a command this player does not know.
  BuiltDocument odd = BuildDocumentText(R"({"version": 20, "pages": [{"objects": [{"kind": 26},
      {"kind": "Text", "scripts": [[], [{"kind": 300}, {"kind": "Show"}, {"kind": "show"}, {"kind": 200}]]}]}]})");
  ASSERT_TRUE(odd) << odd.error;
  ASSERT_TRUE(WriteBinaryFile(dir / "tree/sub/odd.dat", odd.bytes));
  // broken.ksd keeps only the first 40 bytes of the odd document.
  ASSERT_TRUE(WriteBinaryFile(dir / "broken.ksd", std::vector<uint8_t>(odd.bytes.begin(), odd.bytes.begin() + 40)));

  // Only the explicitly named missing file makes the exit status 1. notes.txt, found while walking
  // the tree, must produce no line at all, while odd.dat is reported even though it is not named
  // .ksd.
  ToolRun run = Ksdtool({"scan", "tree", "notes-missing.ksd"}, dir);
  EXPECT_EQ(run.status, 1) << "a file named explicitly could not be read";
  std::vector<Json> lines;
  std::istringstream in(run.out);
  // Each line of standard output must parse on its own as one JSON object.
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 4u) << run.out;

  EXPECT_EQ(lines[0]["path"], "tree/showcase.KSD");
  EXPECT_EQ(lines[0]["ok"], true);
  EXPECT_EQ(lines[0]["package"], false);
  EXPECT_EQ(lines[0]["version"], 30);
  EXPECT_EQ(lines[0]["pages"], 16);
  EXPECT_EQ(lines[0]["objects"]["TextBTN"], 22);
  // Commands are keyed by their number as a string and carry their name and how often they occur.
  EXPECT_EQ(lines[0]["commands"]["9"], (Json{{"name", "NextPage"}, {"count", 1}}));
  // The showcase shows the placeholder of a plug-in.
  EXPECT_EQ(lines[0]["unsupported"], (Json{"object kind PlugIn"}));

  EXPECT_EQ(lines[1]["path"], "tree/sub/odd.dat");
  EXPECT_EQ(lines[1]["version"], 20);
  // Known object kinds are counted under their names; the unknown kind 26 is counted under its
  // number.
  EXPECT_EQ(lines[1]["objects"], (Json{{"Text", 1}, {"26", 1}}));
  // The count of 2 comes from "Show" and "show", both counted as command 1.
  EXPECT_EQ(lines[1]["commands"]["1"]["count"], 2);
  EXPECT_FALSE(lines[1]["commands"].contains("200")) << "comments are not commands";
  // The unsupported list names the unknown object kind first, then the unknown command.
  EXPECT_EQ(lines[1]["unsupported"], (Json{"object kind 26", "command 300"}));

  EXPECT_EQ(lines[2]["path"], "tree/sub/tour");
  EXPECT_EQ(lines[2]["package"], true);
  EXPECT_EQ(lines[2]["pages"], 16);

  // A file that cannot be read yields a line holding only its path, ok false and the error.
  EXPECT_EQ(lines[3], (Json{{"path", "notes-missing.ksd"}, {"ok", false}, {"error", "no such file"}}));

  // A truncated document still scans with status 0; its line is marked truncated and carries the
  // reader's message.
  ToolRun broken = Ksdtool({"scan", "broken.ksd"}, dir);
  EXPECT_EQ(broken.status, 0);
  const Json line = Json::parse(broken.out);
  EXPECT_EQ(line["truncated"], true);
  EXPECT_EQ(line["messages"], Json{"This file is corrupted"});
}

TEST(Ksdtool, DumpOfADocumentThatEndsEarlyShowsWhatWasRead) {
  const fs::path dir = Scratch();
  // Halving the file keeps the settings readable. dump must still print what it read, exit 1 and
  // report both the corruption and the early end on standard error.
  std::vector<uint8_t> bytes = Bytes(kShowcase);
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(WriteBinaryFile(dir / "half.ksd", bytes));
  ToolRun run = Ksdtool({"dump", "half.ksd"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Json::parse(run.out)["settings"]["title"], "ksxplayer showcase");
  EXPECT_NE(run.err.find("ksdtool: half.ksd: This file is corrupted\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the document ends early"), std::string::npos) << run.err;
}

// ASSERT_TRUE inside a void helper only returns from the helper, so the calling test continues
// after a failed write.
void WriteText(const fs::path& p, std::string_view text) {
  ASSERT_TRUE(WriteBinaryFile(p, std::vector<uint8_t>(text.begin(), text.end())));
}

TEST(Ksdtool, CheckPrintsTheCompilerMessagesOfEachScript) {
  const fs::path dir = Scratch();
  // This script has CRLF line endings and a non-ASCII string in its Message call; it and the empty
  // file must pass without output.
  WriteText(dir / "good.txt", "\xEF\xBB\xBF** greeting\r\nIf (count > 2) Then\r\n  Message(\"Caf\xC3\xA9\",\"hi\")\r\nEnd\r\n");
  WriteText(dir / "empty.txt", "");
  WriteText(dir / "bad.txt", "Hide(\"a\")\n\nFrobnicate(\"x\")\nIf (1) Then\nFor i=1 to 5\n");
  // The same unknown name saved as UTF-8 and as Windows-1252.
  WriteText(dir / "utf8.txt", "Caf\xC3\xA9()");
  WriteText(dir / "ansi.txt", "Caf\xE9()");

  for (const char* good : {"good.txt", "empty.txt"}) {
    ToolRun run = Ksdtool({"check", good}, dir);
    EXPECT_EQ(run.status, 0) << good << ": " << run.out << run.err;
    EXPECT_EQ(run.out, "") << good;
  }

  ToolRun bad = Ksdtool({"check", "bad.txt"}, dir);
  EXPECT_EQ(bad.status, 1);
  // Each message reads "file:line: text" followed by a second line indented by four spaces, which
  // shows the source line or a hint. The unclosed If concerns the whole file and carries no line
  // number.
  EXPECT_EQ(bad.out,
            "bad.txt:3: Unknown function frobnicate\n"
            "    Frobnicate(\"x\")\n"
            "bad.txt:5: Expecting 'To'\n"
            "    Format is (example): For i=1 To 5\n"
            "bad.txt: Expected 'End' \n"
            "    You have more 'If' than 'End' commands.\n");
  EXPECT_EQ(bad.err, "");

  // Both encodings must report the same lower-cased name in UTF-8. The missing file is reported on
  // standard error while the other files are still checked, and good.txt adds nothing.
  ToolRun both = Ksdtool({"check", "utf8.txt", "ansi.txt", "good.txt", "missing.txt"}, dir);
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out,
            "utf8.txt:1: Unknown function caf\xC3\xA9\n    Caf\xC3\xA9()\n"
            "ansi.txt:1: Unknown function caf\xC3\xA9\n    Caf\xC3\xA9()\n");
  EXPECT_EQ(both.err, "ksdtool: cannot read missing.txt\n");
}

}  // namespace
}  // namespace ksx
