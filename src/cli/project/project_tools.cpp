/*
 * Turns JSON projects into document bytes, reads documents or packages back for inspection, scans
 * folders for them, and packs a document into a player. The three Build entry points each load a
 * Document from JSON and pass it to WriteProject, which applies the build options before the
 * writer runs. InspectDocument checks for a package trailer before reading, so ScanDocument,
 * through InspectDocumentFile, handles plain documents and packages alike. ScanDocument then
 * tallies what the document uses against the player's support registry. PackDocument checks the
 * document's magic and the instance id before building the package.
 */
#include "cli/project/project_tools.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "app/package_trailer.h"
#include "base/ansi.h"
#include "base/byte_reader.h"
#include "base/file_access.h"
#include "cli/project/binary_files.h"
#include "document/document_writer.h"
#include "script/command_table.h"
#include "script/support.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Every document magic must contain this word. WriteProject builds a new magic by appending the
// version number, so version 14 gives "Kestrelix14".
constexpr std::string_view kMagicWord = "Kestrelix";

// Statement kinds that are not commands: assignment, If, End, For, Next, Else, the
// three block-comment kinds and the comment line.
bool IsStatementKind(int32_t kind) { return (kind >= 99 && kind <= 107) || kind == 200; }

// Visits the numbered pages in order, then the master page and the master layer when present, so
// scan counts include objects on both.
template <typename F>
void ForEachPage(const Document& doc, F&& f) {
  for (const auto& page : doc.pages.pages) f(*page);
  if (doc.pages.masterPage) f(*doc.pages.masterPage);
  if (doc.pages.masterLayer) f(*doc.pages.masterLayer);
}

// Calls f on the page's enter and exit scripts first, then on every script of every object, in
// object order.
template <typename F>
void ForEachScript(const Page& page, F&& f) {
  f(page.enterScript);
  f(page.exitScript);
  for (const auto& object : page.objects)
    for (const Script& script : object->scripts) f(script);
}

// The head and the tail of a file, enough to recognise a document or a package
// without reading it whole.
bool LooksLikeDocumentOrPackage(const fs::path& path) {
  const ReadableFile file = OpenForReading(path.string(), UINT64_MAX);
  if (!file) return false;
  std::vector<uint8_t> head(300);
  const ssize_t n = ::pread(file.fd.get(), head.data(), head.size(), 0);
  // A failed or short read leaves head shorter (empty on error) instead of holding leftover zeros.
  head.resize(n > 0 ? size_t(n) : 0);
  if (LooksLikeDocument(head)) return true;
  // A file shorter than the trailer cannot hold one, and reading at size - 14 would start before
  // the file.
  if (file.size < kTrailerSize) return false;
  char marker[10] = {};
  // The marker is the ten bytes starting 14 bytes before the end. The read must return all ten for
  // a match.
  return ::pread(file.fd.get(), marker, sizeof marker, off_t(file.size - 14)) == ssize_t(sizeof marker) &&
         std::string_view(marker, sizeof marker) == "STANDALONE";
}

// The extension is compared lower-cased, so NAME.KSD and name.Ksd both count.
bool HasKsdExtension(const fs::path& path) { return AnsiLower(path.extension().string()) == ".ksd"; }

}  // namespace

BuiltDocument WriteProject(Document& doc, const BuildOptions& options) {
  BuiltDocument built;
  // The version is applied before the secure check below, so one build can raise the version to 13
  // or more and also add a secure layer.
  if (options.version) {
    if (*options.version < 1) {
      built.error = "the version must be 1 or more";
      return built;
    }
    // Kept so that secure layers carrying the old magic follow the change. A layer with any other
    // magic is left alone.
    const std::string oldMagic = doc.magic;
    doc.version = *options.version;
    doc.magic = std::string(kMagicWord) + std::to_string(doc.version);
    for (SecureLayer& layer : doc.secureLayers)
      if (layer.magic == oldMagic) layer.magic = doc.magic;
  }
  // A document that already has secure layers is written as it is. A new layer copies the current
  // magic.
  if (options.secure && doc.secureLayers.empty()) {
    if (doc.version < 13) {
      built.error = "the secure layer needs version 13 or later";
      return built;
    }
    SecureLayer layer;
    layer.magic = doc.magic;
    doc.secureLayers.push_back(std::move(layer));
  }
  WriteResult written = WriteDocument(doc);
  built.bytes = std::move(written.bytes);
  built.error = std::move(written.error);
  return built;
}

BuiltDocument BuildDocument(const Json& project, const ProjectInput& input, const BuildOptions& options) {
  ProjectResult loaded = DocumentFromJson(project, input);
  // A load error is passed through with empty bytes, and no options are applied.
  if (!loaded) return BuiltDocument{{}, loaded.error};
  return WriteProject(*loaded.document, options);
}

BuiltDocument BuildDocumentText(std::string_view json, const ProjectInput& input, const BuildOptions& options) {
  ProjectResult loaded = DocumentFromJsonText(json, input);
  if (!loaded) return BuiltDocument{{}, loaded.error};
  return WriteProject(*loaded.document, options);
}

BuiltDocument BuildProjectFile(const fs::path& path, const BuildOptions& options) {
  ProjectResult loaded = LoadProjectFile(path);
  if (!loaded) return BuiltDocument{{}, loaded.error};
  return WriteProject(*loaded.document, options);
}

bool LooksLikeDocument(std::span<const uint8_t> bytes) {
  ByteReader in(bytes);
  const std::string magic = in.string();
  // The bytes must start with a readable string (in.ok()) that contains the magic word anywhere in
  // it.
  return in.ok() && magic.find(kMagicWord) != std::string::npos;
}

InspectedDocument InspectDocument(std::span<const uint8_t> bytes, const std::string& entryDataFolder) {
  InspectedDocument result;
  std::span<const uint8_t> project = bytes;
  // The trailer decides first: a package's executable may well begin with bytes
  // that read as a string holding the magic word.
  PackageLookup package = FindPackage(bytes);
  // When no trailer is found, the whole input is read as a document.
  if (package.ok()) {
    project = package.project;
    result.package = true;
  }
  ReadOptions options;
  // keepStored makes the reader keep every stored byte, so the document can be written back
  // unchanged.
  options.keepStored = true;
  options.entryDataFolder = entryDataFolder;
  auto doc = std::make_unique<Document>();
  result.outcome = ReadDocument(project, *doc, options);
  // loadFailed means the bytes are not a document at all. closeNow means one was recognised but
  // could not be used; its first message, if any, becomes the error.
  if (result.outcome.loadFailed) {
    result.error = "not a KSD document or stand-alone package";
    return result;
  }
  if (result.outcome.closeNow) {
    result.error = result.outcome.messages.empty() ? "unreadable document" : result.outcome.messages.front();
    return result;
  }
  result.document = std::move(doc);
  return result;
}

InspectedDocument InspectDocumentFile(const fs::path& path, const std::string& entryDataFolder) {
  auto bytes = ReadBinaryFile(path);
  if (!bytes) {
    InspectedDocument result;
    std::error_code ec;
    // exists() with an error code tells a missing file from an unreadable one without throwing.
    result.error = fs::exists(path, ec) ? "cannot read the file" : "no such file";
    return result;
  }
  return InspectDocument(*bytes, entryDataFolder);
}

std::vector<fs::path> ScanTargets(const std::vector<fs::path>& paths, std::vector<std::string>& errors) {
  std::vector<fs::path> targets;
  for (const fs::path& path : paths) {
    std::error_code ec;
    // Anything that is not a folder, including a path that does not exist, is passed on as named,
    // so the scan reports its error.
    if (!fs::is_directory(path, ec)) {
      targets.push_back(path);  // named explicitly: always reported
      continue;
    }
    std::vector<fs::path> found;
    // Unreadable subfolders are skipped. An error opening or advancing the iterator is recorded
    // and ends that folder's walk, keeping what was found so far.
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
    if (ec) errors.push_back(path.string() + ": " + ec.message());
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code fileEc;
      if (!it->is_regular_file(fileEc)) continue;
      // The extension test comes first, so .ksd files are accepted without being opened.
      if (HasKsdExtension(it->path()) || LooksLikeDocumentOrPackage(it->path())) found.push_back(it->path());
    }
    if (ec) errors.push_back(path.string() + ": " + ec.message());
    // Results are sorted per folder, so output order does not depend on the directory iteration
    // order. Targets named directly keep the order they were given in.
    std::sort(found.begin(), found.end());
    targets.insert(targets.end(), found.begin(), found.end());
  }
  return targets;
}

Json ScanDocument(const fs::path& path) {
  Json line = Json::object();
  line["path"] = path.string();
  InspectedDocument inspected = InspectDocumentFile(path);
  // A failed inspection still yields a line, with ok set to false and the error passed through
  // AnsiToUtf8 for the JSON.
  if (!inspected) {
    line["ok"] = false;
    line["error"] = AnsiToUtf8(inspected.error);
    return line;
  }
  const Document& doc = *inspected.document;
  line["ok"] = true;
  line["package"] = inspected.package;
  line["version"] = doc.version;
  line["secureLayers"] = doc.secureLayers.size();
  line["pages"] = doc.pages.pages.size();

  // Ordered maps and sets keep the output sorted by kind id, command id, function name and
  // transition number.
  std::map<int32_t, int64_t> kinds, commands;
  std::set<std::string> functions;
  std::set<int32_t> transitions;
  ForEachPage(doc, [&](const Page& page) {
    for (const auto& object : page.objects) ++kinds[int32_t(object->kind)];
    // Only positive transition effects are collected; zero or negative values are not recorded.
    if (page.transitionEffect > 0) transitions.insert(page.transitionEffect);
    ForEachScript(page, [&](const Script& script) {
      for (const ScriptStatement& s : script.statements) {
        // Non-command statements such as assignments, If and comments are left out of the command
        // counts. Their text and limit are still searched for function calls.
        if (!IsStatementKind(s.kind)) ++commands[s.kind];
        for (const std::string* text : {&s.text, &s.limit})
          for (std::string& name : FunctionsCalled(*text)) functions.insert(std::move(name));
      }
    });
  });

  // What the player does not do yet, named as its trace names it.
  Json unsupported = Json::array();
  Json objects = Json::object();
  for (const auto& [kind, count] : kinds) {
    const std::string_view name = ObjectKindName(ObjectKind(kind));
    // A kind without a name is keyed by its decimal number instead.
    objects[name.empty() ? std::to_string(kind) : std::string(name)] = count;
    if (!ObjectKindSupported(ObjectKind(kind))) unsupported.push_back(ObjectKindLabel(ObjectKind(kind)));
  }
  Json used = Json::object();
  for (const auto& [id, count] : commands) {
    // An id missing from the command table still appears, with a null name.
    const CommandRow* row = CommandTable::FindById(id);
    used[std::to_string(id)] = Json{{"name", row ? Json(std::string(row->name)) : Json(nullptr)}, {"count", count}};
    if (!CommandSupported(id)) unsupported.push_back(UnsupportedCommandName(id));
  }
  // The unsupported list follows group order: object kinds, then commands, functions and
  // transitions, each group sorted.
  for (const std::string& name : functions)
    if (!FunctionSupported(name)) unsupported.push_back(UnsupportedFunctionName(name));
  for (const int32_t effect : transitions)
    if (!TransitionSupported(effect)) unsupported.push_back(UnsupportedTransitionName(effect));
  line["objects"] = std::move(objects);
  line["commands"] = std::move(used);
  line["unsupported"] = std::move(unsupported);
  // truncated and the reader's messages are reported even when the document was read.
  line["truncated"] = inspected.outcome.truncated;
  Json messages = Json::array();
  for (const std::string& m : inspected.outcome.messages) messages.push_back(AnsiToUtf8(m));
  line["messages"] = std::move(messages);
  return line;
}

bool IsInstanceId(std::string_view id) {
  // Checks the length and braces first. Every inner position must then be a hexadecimal digit,
  // except 9, 14, 19 and 24, which must be dashes: "{" at 0, eight digits at 1 to 8, a dash at 9,
  // and so on.
  if (id.size() != kInstanceIdSize || id.front() != '{' || id.back() != '}') return false;
  for (size_t i = 1; i + 1 < id.size(); ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? id[i] != '-' : !std::isxdigit(uint8_t(id[i]))) return false;
  }
  return true;
}

PackResult PackDocument(std::span<const uint8_t> player, std::span<const uint8_t> document, bool oneInstance,
                        std::string instanceId) {
  PackResult result;
  // Only the document's leading magic is checked here. The player bytes are handed to BuildPackage
  // as they are.
  if (!LooksLikeDocument(document)) {
    result.error = "not a KSD document";
    return result;
  }
  // A generated id goes through the same check as one given by the caller.
  if (instanceId.empty()) instanceId = NewInstanceId();
  if (!IsInstanceId(instanceId)) {
    result.error = "the instance id must look like {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    return result;
  }
  PackageBuild built = BuildPackage(player, document, oneInstance, instanceId);
  result.bytes = std::move(built.bytes);
  result.error = std::move(built.error);
  return result;
}

}  // namespace ksx
