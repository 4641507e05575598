#include "app/path_macros.h"

#include <filesystem>
#include <system_error>

#include "base/ansi.h"

namespace ksx {
namespace {

struct Macro {
  std::string_view name;
  const std::string PathMacros::*value;  // null for "<File>"
};

// Order matters: the first macro found decides for "<File>", which drops the rest.
constexpr Macro kMacros[] = {
    {"<SrcDir>", &PathMacros::srcDir},       {"<SrcDrive>", &PathMacros::srcDrive},
    {"<CD>", &PathMacros::cdDrive},          {"<File>", nullptr},
    {"<Embedded>", &PathMacros::embedded},   {"<Windows>", &PathMacros::windowsFolder},
    {"<System>", &PathMacros::systemFolder}, {"<Temp>", &PathMacros::tempFolder},
};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
    out.append(text, start, at - start);
    out.append(to);
  }
  out.append(text, start);
  text = std::move(out);
}

// Absolute, lexically normal, without a trailing '/' except for the root.
std::string NormalFolder(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return {};
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Whether `folder` is `path` itself or one of its parents.
bool Holds(const std::string& folder, const std::string& path) {
  if (folder == "/") return !path.empty() && path.front() == '/';
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::string ExpandPath(std::string_view text, const PathMacros& macros, std::string_view lastFileName) {
  // Searching uses the trimmed text; replacing works on the text as given.
  const std::string_view searched = Trim(text);
  std::string out(text);
  for (const Macro& m : kMacros) {
    const size_t at = searched.find(m.name);
    if (at == std::string_view::npos) continue;
    if (!m.value) return std::string(lastFileName);
    std::string replacement = macros.*m.value;
    const std::string_view after = searched.substr(at + m.name.size());
    if (after.empty() || after.front() != '\\') replacement += '\\';
    ReplaceAll(out, m.name, replacement);
  }
  return out;
}

std::optional<std::string> ToDocumentPath(std::string_view linuxPath, const PathResolver& drives) {
  const std::string path = NormalFolder(linuxPath);
  if (path.empty()) return std::nullopt;

  char bestLetter = 0;
  std::string best;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> mapped = drives.driveFolder(letter);
    if (!mapped) continue;
    const std::string folder = NormalFolder(mapped->empty() ? "/" : *mapped);
    if (folder.empty() || !Holds(folder, path)) continue;
    if (!bestLetter || folder.size() > best.size()) {
      bestLetter = letter;
      best = folder;
    }
  }
  if (!bestLetter) return std::nullopt;

  std::string rest = path.substr(best == "/" ? 1 : best.size());
  if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  for (char& c : rest)
    if (c == '/') c = '\\';
  return std::string{bestLetter, ':', '\\'} + Utf8ToAnsi(rest);
}

PathMacros MakePathMacros(const FolderPaths& folders, const PathResolver& drives) {
  const auto document = [&](const std::string& folder) -> std::string {
    if (folder.empty()) return {};
    std::string out = ToDocumentPath(folder, drives).value_or("");
    if (!out.empty() && out.back() == '\\') out.pop_back();  // "C:\" is the folder "C:"
    return out;
  };
  PathMacros m;
  m.srcDir = document(folders.srcDir);
  m.srcDrive = m.srcDir.substr(0, m.srcDir.find('\\'));
  m.cdDrive = document(folders.cdFolder);
  m.embedded = document(folders.embedded);
  m.windowsFolder = document(folders.windowsFolder);
  m.systemFolder = document(folders.systemFolder);
  m.tempFolder = document(folders.tempFolder);
  // Files are written to these two; a drive root is the player's long-standing fallback.
  if (m.embedded.empty()) m.embedded = "C:";
  if (m.tempFolder.empty()) m.tempFolder = "C:";
  return m;
}

}  // namespace ksx
