#pragma once
// What the document tools do, as library calls: build a document from its JSON form,
// read a document or package for inspection, scan files, and make packages. ksdtool
// is a thin command line over these, and tests build their documents with them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/project/project_json.h"
#include "document/document_reader.h"

namespace ksx {

struct BuildOptions {
  std::optional<int32_t> version;  // overrides the project's version (and magic)
  bool secure = false;             // wrap the document in a secure layer if it has none
};

struct BuiltDocument {
  std::vector<uint8_t> bytes;
  std::string error;  // one line; empty on success
  explicit operator bool() const { return error.empty(); }
};

// The document bytes `ksdtool build` writes for this project.
BuiltDocument BuildDocument(const Json& project, const ProjectInput& input = {}, const BuildOptions& options = {});
BuiltDocument BuildDocumentText(std::string_view json, const ProjectInput& input = {},
                                const BuildOptions& options = {});
BuiltDocument BuildProjectFile(const std::filesystem::path& path, const BuildOptions& options = {});
// Applies the options to a model, then writes it.
BuiltDocument WriteProject(Document& doc, const BuildOptions& options);

struct InspectedDocument {
  std::unique_ptr<Document> document;  // none when nothing could be read
  ReadOutcome outcome;
  bool package = false;  // the document came out of a stand-alone package
  std::string error;     // why nothing could be read
  explicit operator bool() const { return document != nullptr; }
};

// Whether the bytes begin with a KSD magic string.
bool LooksLikeDocument(std::span<const uint8_t> bytes);
// Reads a document, or the document appended to a package, keeping every stored
// byte so that it can be written back unchanged. With `entryDataFolder` the embedded
// entries' data is streamed into files there instead of memory (ReadOptions).
InspectedDocument InspectDocument(std::span<const uint8_t> bytes, const std::string& entryDataFolder = {});
InspectedDocument InspectDocumentFile(const std::filesystem::path& path, const std::string& entryDataFolder = {});

// The files `ksdtool scan` reports: each path given that is a file, and inside each
// folder (recursively) the *.ksd files, files that begin with a KSD magic and packages.
std::vector<std::filesystem::path> ScanTargets(const std::vector<std::filesystem::path>& paths,
                                               std::vector<std::string>& errors);
// One scan line: the document's version, pages, objects per kind, commands used and
// what this player does not support, or the error.
Json ScanDocument(const std::filesystem::path& path);

struct PackResult {
  std::vector<uint8_t> bytes;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// A stand-alone package: `player` with `document` appended (replacing a document
// appended earlier) and the trailer. An empty id asks for a fresh one.
PackResult PackDocument(std::span<const uint8_t> player, std::span<const uint8_t> document, bool oneInstance,
                        std::string instanceId = {});
// Registry form: "{" 8-4-4-4-12 hexadecimal digits "}".
bool IsInstanceId(std::string_view id);

}  // namespace ksx
