// ksdtool: the document tools on the command line: dump, build, pack, scan, check and
// support.
// Exit status: 0 success, 1 failure, 2 usage error.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/folders.h"
#include "base/ansi.h"
#include "cli/project/binary_files.h"
#include "cli/project/project_json.h"
#include "cli/project/project_tools.h"
#include "cli/project/support_table.h"
#include "script/compiler.h"
#include "services/cabinet.h"
#include "services/download_dialog.h"

namespace {

namespace fs = std::filesystem;
using namespace ksx;

// Every command returns one of these three codes, and main passes the code on as the process
// status; the help texts promise exactly this mapping.
constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Printed to standard output for a top-level --help, and after the message on standard error when
// the command line cannot be understood.
constexpr const char* kMainHelp = R"(Usage: ksdtool COMMAND [ARGS...]

Tools for KSD documents and their JSON project form.

Commands:
  dump DOC [--files DIR] [-o OUT.json]
      print a document, or the document inside a stand-alone package, as JSON
  build PROJECT.json -o DOC [--version N] [--secure]
      write a document from its JSON form
  pack DOC -o OUT [--player EXE] [--one-instance] [--id GUID]
      make a stand-alone package: the player with the document appended
  scan PATH...
      print one JSON line per document found under the paths
  check FILE...
      compile script texts and print the compiler's messages
  support [--markdown]
      print what the player supports of kinds, commands, functions and transitions
  fetch URL -o FILE
      download an http, https or ftp address into FILE
  cab list|extract CAB [DIR]
      list a cabinet, or extract it into DIR (default: the current folder)

Run 'ksdtool COMMAND --help' for the details of a command.
Exit status: 0 success, 1 failure, 2 usage error.
)";

constexpr const char* kDumpHelp = R"(Usage: ksdtool dump DOC [--files DIR] [-o OUT.json]

Prints every field of the document DOC as JSON (DOC may also be a stand-alone
package). Object kinds and script commands appear by name, texts in UTF-8.

  --files DIR   write pictures and data into DIR and refer to them, so that the
                JSON builds back into a byte-identical document: each picture as a
                24-bit BMP (a JPEG block as its .jpg) and, where the document holds
                the block's own bytes, those bytes as a .blk file
  -o OUT.json   write the JSON to OUT.json instead of standard output; file
                references are relative to its folder (else to the current folder)

A picture that has a .blk file is built from that file as it is; to have an edited
picture encoded anew, remove its "block" field. Without --files, pictures and data
larger than 4096 bytes appear as size and hash only, and such a dump does not build
back. Messages of the reader go to standard error; the status is 1 when the
document ends early.
)";

constexpr const char* kBuildHelp = R"(Usage: ksdtool build PROJECT.json -o DOC [--version N] [--secure]

Writes the document DOC from the JSON project form that 'ksdtool dump' prints.
Every field is optional and defaults as in a new document; relative file paths
resolve against the folder of PROJECT.json. Pictures: {"file": "x.bmp"} or
{"file": "x.jpg"} with an optional "layout", {"width", "height", "rgb": hex or
base64}, or a "block" file of stored bytes. Embedded files: {"entryKind",
"entryName", "file"} or base64 "data". A script is a list of statements, whose
"kind" is a command name or number, or its source text: a text, or {"source":
text or list of lines}, compiled as the player compiles scripts (a script that
does not compile cleanly is an error). An unknown field name is an error.

  -o DOC        the document to write (required)
  --version N   write version N (1 to 30) whatever the project says
  --secure      wrap the document in a compressed secure layer (version 13 or later)
)";

constexpr const char* kPackHelp = R"(Usage: ksdtool pack DOC -o OUT [--player EXE] [--one-instance] [--id GUID]

Writes the stand-alone package OUT: the player executable with the document DOC
appended and the package trailer after it. A document already appended to the
player is cut off first.

  -o OUT          the package to write (required); it is made executable
  --player EXE    the player to append to (default: ksxplayer beside ksdtool)
  --one-instance  ask that only one player runs this package at a time
  --id GUID       the instance id, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
                  (default: a fresh one)
)";

constexpr const char* kScanHelp = R"(Usage: ksdtool scan PATH...

Reads every document under the paths and prints one JSON line for each:
{"path", "ok", "package", "version", "secureLayers", "pages", "objects" (count
per kind), "commands" (id: name and count), "unsupported", "truncated",
"messages"}, or {"path", "ok": false, "error"}. "unsupported" names what the
document uses that the player does not do yet (object kinds, commands, expression
functions, page transitions), as the player's trace names it. Files named
explicitly are always reported; inside folders (searched recursively) the *.ksd
files, files that begin with a KSD magic string, and stand-alone packages are.
The status is 1 when any document could not be read.
)";

constexpr const char* kCheckHelp = R"(Usage: ksdtool check FILE...

Compiles each FILE as the player compiles script text and prints every message
the compiler shows, as FILE:LINE: and the message (its further lines indented);
messages about the whole script have no line number. A file is read as UTF-8
when it is valid UTF-8, else as Windows-1252; lines may end in LF or CR LF.
The status is 1 when a script does not compile cleanly: a line fails, or If and
End or For and Next do not balance.
)";

constexpr const char* kSupportHelp = R"(Usage: ksdtool support [--markdown]

Prints, for every object kind, script command, expression function and page
transition, whether the player supports it yet: one JSON line each, {"group",
"number" (not for functions), "name", "supported"}.

  --markdown    print the table the README shows instead
)";

constexpr const char* kFetchHelp = R"(Usage: ksdtool fetch URL -o FILE

Downloads URL (http, https or ftp; a user name and password may be written in it)
into FILE the way the player's download dialog does: at most 10 redirects,
certificates checked, FILE replaced only once the download is complete. The
reason of a failure goes to the standard error, without any password.
)";

constexpr const char* kCabHelp = R"(Usage: ksdtool cab list CAB
       ksdtool cab extract CAB [DIR]

list     prints one line per file: size, date, time, attributes (R read-only,
         H hidden, S system, A archive) and the stored name.
extract  writes every file into DIR (default: the current folder) with its stored
         date; names that would leave DIR are refused and nothing is written. An
         INF script found is reported, never run.
)";

// Writes the message, then the whole help text of the command, to standard error. Returns kUsage
// so that callers can write `return Usage(...)`.
int Usage(const std::string& message, const char* help) {
  std::cerr << "ksdtool: " << message << "\n" << help;
  return kUsage;
}

// Returns kFailure. Scan and Check assign the result to their status, so reporting a failure and
// recording it take one step.
int Failure(const std::string& message) {
  std::cerr << "ksdtool: " << message << "\n";
  return kFailure;
}

// Parse tests this before any option, so -h or --help is accepted anywhere among a command's
// arguments.
bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// Arguments of one command: positional ones and options with or without a value.
struct Args {
  // Arguments in their given order, with options and their values removed.
  std::vector<std::string> positional;
  // Options in their given order; a flag is stored with an empty value, so flag() can rely on
  // presence alone.
  std::vector<std::pair<std::string, std::string>> options;
  // Set by Parse to the first problem found; the other fields then hold only what came before it.
  std::string error;
  // Commands test this before the error, so a help request given before a bad argument still
  // prints the help.
  bool help = false;

  // Linear search that returns the first match. Parse refuses a repeated value option, so there is
  // at most one match; an option given with an empty value still yields an engaged optional.
  std::optional<std::string> value(std::string_view name) const {
    for (const auto& [key, v] : options)
      if (key == name) return v;
    return std::nullopt;
  }
  bool flag(std::string_view name) const { return value(name).has_value(); }
};

// Walks the arguments once. A value option takes the next argument whatever it looks like, so `-o
// -x` writes to a file named -x. A lone "-" counts as positional because of the size check. Flags
// may repeat, and a repeat only adds a duplicate entry.
Args Parse(const std::vector<std::string>& argv, const std::vector<std::string_view>& withValue,
           const std::vector<std::string_view>& flags) {
  Args args;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (IsHelp(a)) {
      args.help = true;
    } else if (std::find(withValue.begin(), withValue.end(), a) != withValue.end()) {
      // The option is the last argument, so there is nothing to take as its value.
      if (i + 1 >= argv.size()) {
        args.error = a + " needs a value";
        return args;
      }
      // Only value options are checked for repeats; for example `-o a -o b` is an error rather
      // than silently using the first.
      if (args.flag(a)) {
        args.error = a + " given twice";
        return args;
      }
      args.options.emplace_back(a, argv[++i]);
    } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
      args.options.emplace_back(a, "");
    } else if (a.size() > 1 && a[0] == '-') {
      args.error = "unknown option " + a;
      return args;
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

// A fresh folder named `prefix` and six random characters, removed with what it
// holds when it goes.
struct ScratchFolder {
  // mkdtemp replaces the six X characters in place and creates the folder with owner-only access.
  // On failure path stays empty, so the folder tests false and the destructor removes nothing.
  explicit ScratchFolder(std::string prefix) {
    prefix += "XXXXXX";
    if (::mkdtemp(prefix.data())) path = std::move(prefix);
  }
  // Runs on every return from the owning function, including early failures. Errors are swallowed
  // through ec, so a destructor never throws.
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  // Copying is forbidden: two owners would both remove the same folder, and the first to go would
  // pull it out from under the other.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  explicit operator bool() const { return !path.empty(); }
  std::string path;
};

// The folder of this executable, for the default player beside it.
fs::path OwnFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// Reads the document, converts it to JSON with file references, and writes the JSON. A truncated
// document still gets its dump before the status turns to 1.
int Dump(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {"--files", "-o"}, {});
  if (args.help) return std::cout << kDumpHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kDumpHelp);
  if (args.positional.size() != 1) return Usage("dump takes one document", kDumpHelp);
  const std::string& docPath = args.positional[0];
  const auto filesDir = args.value("--files");
  // Embedded entries are streamed into files as they are read, never all held: into
  // the files folder, or a scratch folder that goes at the end.
  std::error_code ec;
  // ec stays clear when no --files folder was given, so the test below can only fire for that
  // folder. An existing folder is not an error.
  if (filesDir) fs::create_directories(*filesDir, ec);
  if (ec) return Failure("cannot create " + *filesDir + ": " + ec.message());
  // With --files the scratch folder is a hidden ".entries-XXXXXX" inside that folder; otherwise it
  // lives in the temporary folder. Either way it is removed when Dump returns.
  const ScratchFolder entries(filesDir ? *filesDir + "/.entries-" : TempFolder(ProcessEnvironment()) + "/ksdtool-");
  if (!entries) return Failure("cannot make a folder for the embedded files");

  InspectedDocument inspected = InspectDocumentFile(docPath, entries.path);
  // Texts from the reader are in the ANSI code page and are converted before printing, as are the
  // messages below.
  if (!inspected) return Failure("cannot read " + docPath + ": " + AnsiToUtf8(inspected.error));
  // Messages from the reader do not stop the dump; they go to standard error so that the JSON on
  // standard output stays parseable.
  for (const std::string& m : inspected.outcome.messages) std::cerr << "ksdtool: " << docPath << ": " << AnsiToUtf8(m) << "\n";

  DumpOptions options;
  const auto out = args.value("-o");
  if (filesDir) options.filesDir = *filesDir;
  // References are made relative to the folder of the output file. For example, `-o out/doc.json`
  // with --files pics yields paths relative to the absolute out folder; without -o they are
  // relative to the current folder.
  options.refBase = out ? fs::absolute(*out).parent_path() : fs::current_path();
  DumpResult dump = DocumentToJson(*inspected.document, options);
  if (!dump.error.empty()) return Failure(dump.error);
  const std::string text = FormatJson(dump.json);
  if (out) {
    if (!WriteBinaryFile(*out, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
      return Failure("cannot write " + *out);
  } else {
    std::cout << text;
  }
  // Checked only after the output is written, so the partial JSON is kept while the status still
  // reports the problem.
  if (inspected.outcome.truncated) return Failure(docPath + ": the document ends early; the dump shows what was read");
  return kOk;
}

// Parses the options, builds the document in memory from the project file, and writes the file
// only when the build succeeded.
int Build(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {"-o", "--version"}, {"--secure"});
  if (args.help) return std::cout << kBuildHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kBuildHelp);
  if (args.positional.size() != 1) return Usage("build takes one project file", kBuildHelp);
  const auto out = args.value("-o");
  if (!out) return Usage("build needs -o DOC", kBuildHelp);
  BuildOptions options;
  options.secure = args.flag("--secure");
  if (const auto version = args.value("--version")) {
    char* end = nullptr;
    // Base 10. end marks the first character not consumed, which is checked next.
    const long v = std::strtol(version->c_str(), &end, 10);
    // Rejects an empty value, trailing characters and out-of-range numbers: "12x" stops at x, and
    // "0" or "31" fall outside 1 to 30.
    if (version->empty() || *end != '\0' || v < 1 || v > 30) return Usage("--version takes 1 to 30", kBuildHelp);
    options.version = int32_t(v);
  }
  const std::string& project = args.positional[0];
  BuiltDocument built = BuildProjectFile(project, options);
  if (!built) return Failure("cannot build " + project + ": " + built.error);
  if (!WriteBinaryFile(*out, built.bytes)) return Failure("cannot write " + *out);
  return kOk;
}

// Validates the id, reads the player and the document whole into memory, packs them, and writes
// the package.
int Pack(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {"-o", "--player", "--id"}, {"--one-instance"});
  if (args.help) return std::cout << kPackHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kPackHelp);
  if (args.positional.size() != 1) return Usage("pack takes one document", kPackHelp);
  const auto out = args.value("-o");
  if (!out) return Usage("pack needs -o OUT", kPackHelp);
  // An absent --id becomes an empty string, which the help describes as asking for a fresh id. A
  // given --id is checked by the next test, so an empty value given explicitly is judged by
  // IsInstanceId too.
  const std::string id = args.value("--id").value_or("");
  if (args.flag("--id") && !IsInstanceId(id))
    return Usage("--id must look like {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", kPackHelp);

  const std::string& docPath = args.positional[0];
  // Defaults to the player in the folder that OwnFolder finds.
  const fs::path player = args.value("--player").value_or((OwnFolder() / "ksxplayer").string());
  std::error_code ec;
  // A missing path, a folder and a stat error all count as "not found" here.
  if (!fs::is_regular_file(player, ec)) return Failure("player not found: " + player.string());
  auto playerBytes = ReadBinaryFile(player);
  if (!playerBytes) return Failure("cannot read " + player.string());
  auto document = ReadBinaryFile(docPath);
  if (!document) return Failure("cannot read " + docPath);
  PackResult packed = PackDocument(*playerBytes, *document, args.flag("--one-instance"), id);
  if (!packed) return Failure("cannot pack " + docPath + ": " + packed.error);
  if (!WriteBinaryFile(*out, packed.bytes)) return Failure("cannot write " + *out);
  ::chmod(out->c_str(), 0755);
  return kOk;
}

// Prints one JSON line per target found. Targets that cannot be read as documents set status 1 but
// do not stop the scan.
int Scan(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {}, {});
  if (args.help) return std::cout << kScanHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kScanHelp);
  if (args.positional.empty()) return Usage("scan needs at least one path", kScanHelp);
  std::vector<fs::path> paths(args.positional.begin(), args.positional.end());
  std::vector<std::string> errors;
  int status = kOk;
  // ScanTargets expands folders and fills errors for paths it cannot walk; those paths simply
  // produce no target.
  for (const fs::path& target : ScanTargets(paths, errors)) {
    Json line = ScanDocument(target);
    if (!line["ok"].get<bool>()) status = kFailure;
    std::cout << line.dump() << "\n";
  }
  // Path errors are printed after all the JSON lines, and each one sets the status to 1.
  for (const std::string& e : errors) status = Failure("cannot scan " + e);
  return status;
}

int Support(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {}, {"--markdown"});
  if (args.help) return std::cout << kSupportHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kSupportHelp);
  // The help of support lists no positional arguments, so any such argument is a usage error.
  if (!args.positional.empty()) return Usage("support takes no paths", kSupportHelp);
  std::cout << (args.flag("--markdown") ? SupportMarkdown() : SupportJsonLines());
  return kOk;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = uint8_t(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The sequence would run past the end of the text. For example, a lone "\xC3" gives i=0, n=1
    // and 1>=1, so false.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto b = uint8_t(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3F);
    }
    // Overlong and out-of-range values are caught here. E0 80 80 decodes to 0 (below 0x800) and F4
    // 90 80 80 decodes to 0x110000, so both are rejected; ED A0 80 decodes to 0xD800, a surrogate.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Scripts are Windows-1252 inside the player; files saved by today's editors are
// mostly UTF-8, so those are converted.
std::string ScriptFileText(const std::vector<uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return IsUtf8(text) ? Utf8ToAnsi(text) : std::string(text);
}

std::string Indented(std::string text) {
  // The step of 5 skips past the newline and the four inserted spaces, so the same newline is
  // never found again. For example, "a\nb" becomes "a\n    b".
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 5) text.replace(at, 1, "\n    ");
  return text;
}

// Compiles each file independently and prints every compiler message. An unreadable or unclean
// file sets status 1, and the loop goes on with the rest.
int Check(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {}, {});
  if (args.help) return std::cout << kCheckHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kCheckHelp);
  if (args.positional.empty()) return Usage("check needs at least one script file", kCheckHelp);
  int status = kOk;
  for (const std::string& file : args.positional) {
    auto bytes = ReadBinaryFile(file);
    if (!bytes) {
      status = Failure("cannot read " + file);
      continue;
    }
    Script script;
    const bool clean = compile(script, ScriptFileText(*bytes), true, [&](const CompilerMessage& m) {
      // A line number of 0 or less marks a message about the whole script, which is printed as
      // FILE: with no number.
      std::cout << file << ":" << (m.line > 0 ? std::to_string(m.line) + ":" : "") << " "
                << Indented(AnsiToUtf8(m.text)) << "\n";
    });
    // The status follows the compiler's verdict and not the number of messages, so a file can
    // print messages and still return 0.
    if (!clean) status = kFailure;
  }
  return status;
}

// Loads the network module at run time and runs a one-entry download queue through the same dialog
// code the player uses, without a user interface.
int Fetch(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {"-o"}, {});
  if (args.help) return std::cout << kFetchHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kFetchHelp);
  if (args.positional.size() != 1) return Usage("fetch takes one address", kFetchHelp);
  const auto out = args.value("-o");
  if (!out) return Usage("fetch needs -o FILE", kFetchHelp);
  std::string why;
  const NetModule* net = LoadNetModule(&why);
  if (!net) return Failure("cannot load the network module: " + why);
  DownloadQueue queue;
  queue.add(args.positional[0], *out);
  UnattendedDownloadUi ui;
  const DownloadReport report = RunDownloadDialog(queue, *net, ui);
  // Only the Done end counts as success; any other end prints the report's error and returns 1.
  return report.end == DownloadEnd::Done ? kOk : Failure(report.error);
}

// Maps the R, H, S and A attribute bits to fixed columns and ignores all other bits. For example,
// 0x21 gives "R--A".
std::string CabAttributes(uint16_t a) {
  std::string s = "----";
  if (a & 0x01) s[0] = 'R';
  if (a & 0x02) s[1] = 'H';
  if (a & 0x04) s[2] = 'S';
  if (a & 0x20) s[3] = 'A';
  return s;
}

int Cab(const std::vector<std::string>& argv) {
  Args args = Parse(argv, {}, {});
  if (args.help) return std::cout << kCabHelp, kOk;
  if (!args.error.empty()) return Usage(args.error, kCabHelp);
  const size_t n = args.positional.size();
  // list needs exactly CAB, while extract takes CAB and an optional DIR; any other shape is a
  // usage error.
  const bool list = n == 2 && args.positional[0] == "list";
  const bool extract = (n == 2 || n == 3) && args.positional[0] == "extract";
  if (!list && !extract) return Usage("cab takes list CAB or extract CAB [DIR]", kCabHelp);
  const std::string& cabinet = args.positional[1];
  if (list) {
    const CabinetListing listing = ListCabinet(cabinet);
    if (listing.error != CabinetError::None) return Failure(listing.diagnostic);
    for (const CabinetEntry& e : listing.entries) {
      // The fixed-width fields fit easily in 96 bytes. The name is written separately, so its
      // length is not limited by this buffer.
      char line[96];
      std::snprintf(line, sizeof line, "%12llu %04d-%02d-%02d %02d:%02d:%02d %s ", (unsigned long long)e.size, e.year,
                    e.month, e.day, e.hour, e.minute, e.second, CabAttributes(e.attributes).c_str());
      std::cout << line << e.name << "\n";
    }
    return kOk;
  }
  // Without DIR, files go into the current folder. Each target path is printed as its file is
  // closed, and Continue lets the extraction go on.
  const CabinetExtraction x = ExtractCabinet(cabinet, n == 3 ? args.positional[2] : ".", [](const CabinetNotice& notice) {
    if (notice.kind == CabinetNotification::CloseFileInfo) std::cout << notice.target << "\n";
    return NoticeReply::Continue;
  });
  // The detail is appended only when the extractor gives one.
  if (!x.ok()) return Failure(x.diagnostic + (x.detail.empty() ? "" : ": " + x.detail));
  // An INF script found in the cabinet is only reported. Its description is shown when it could be
  // read, and "unreadable" otherwise.
  if (!x.infPath.empty()) {
    std::cout << "INF script " << x.infPath << " not run ("
              << (x.inf ? AnsiToUtf8(DescribeInf(*x.inf)) : std::string("unreadable")) << ")\n";
  }
  return kOk;
}

}  // namespace

// The first argument chooses the command, and the rest go to that command. Help is recognised here
// only in first place; `ksdtool dump --help` is handled by Dump itself.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given", kMainHelp);
  const std::string command = args.front();
  args.erase(args.begin());
  if (IsHelp(command)) return std::cout << kMainHelp, kOk;
  if (command == "dump") return Dump(args);
  if (command == "build") return Build(args);
  if (command == "pack") return Pack(args);
  if (command == "scan") return Scan(args);
  if (command == "check") return Check(args);
  if (command == "support") return Support(args);
  if (command == "fetch") return Fetch(args);
  if (command == "cab") return Cab(args);
  return Usage("unknown command " + command, kMainHelp);
}
