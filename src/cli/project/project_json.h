#pragma once
// The JSON form of a document: what `ksdtool dump` prints and `ksdtool build` reads.
// Field names are the model's; every input field is optional and defaults to the
// model's own default, so a test fixture can be a few lines. Texts are UTF-8 in JSON
// and Windows-1252 in the model; object kinds and script commands go by name.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "document/document.h"

namespace ksx {

using Json = nlohmann::ordered_json;

struct ProjectInput {
  // Relative file paths (pictures, embedded files, data) resolve against this folder.
  std::filesystem::path baseDir;
};

struct ProjectResult {
  std::unique_ptr<Document> document;  // none on error
  std::string error;                   // one line, naming the field at fault
  explicit operator bool() const { return document != nullptr; }
};

ProjectResult DocumentFromJson(const Json& project, const ProjectInput& input = {});
// Parses the text first (comments allowed); a syntax error names line and column.
ProjectResult DocumentFromJsonText(std::string_view text, const ProjectInput& input = {});
// Reads a project file; its relative paths resolve against the file's folder.
ProjectResult LoadProjectFile(const std::filesystem::path& path);

struct DumpOptions {
  // Where picture and data files are written. Empty: pictures, and data larger than
  // kInlineDataLimit, appear as size and hash only (such a dump does not build back).
  std::filesystem::path filesDir;
  // The folder the JSON will live in: file references are written relative to it.
  std::filesystem::path refBase;
};

// Data up to this size is written inline (base64) when no files folder is given.
inline constexpr size_t kInlineDataLimit = 4096;

struct DumpResult {
  Json json;
  std::string error;  // a file could not be written
};

DumpResult DocumentToJson(const Document& doc, const DumpOptions& options = {});

// Indented JSON text for people: lists of plain values that fit stay on one line.
std::string FormatJson(const Json& json);

}  // namespace ksx
