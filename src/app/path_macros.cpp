#include "app/path_macros.h"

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

// Replaces every non-overlapping occurrence from left to right into a new string: "<A>x<A>" with
// "B" gives "BxB".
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

}  // namespace

std::string ExpandPath(std::string_view text, const PathMacros& macros, std::string_view lastFileName) {
  // Searching uses the trimmed text; replacing works on the text as given.
  const std::string_view searched = Trim(text);
  std::string out(text);
  for (const Macro& m : kMacros) {
    const size_t at = searched.find(m.name);
    if (at == std::string_view::npos) continue;
    // A found "<File>" makes the whole result the last file name, dropping all other text; macros
    // after it in kMacros are not tried.
    if (!m.value) return std::string(lastFileName);
    std::string replacement = macros.*m.value;
    const std::string_view after = searched.substr(at + m.name.size());
    // Decided from the first occurrence only: with srcDir "C:\p", "<SrcDir>data" gives
    // "C:\p\data", and "<SrcDir>\data" also gives "C:\p\data".
    if (after.empty() || after.front() != '\\') replacement += '\\';
    ReplaceAll(out, m.name, replacement);
  }
  return out;
}

std::optional<std::string> ToDocumentPath(std::string_view linuxPath, const PathResolver& drives) {
  const std::optional<PathResolver::DrivePlace> place = drives.locate(linuxPath);
  if (!place) return std::nullopt;
  std::string out{place->letter, ':'};
  for (const std::string& part : place->components) out += "\\" + Utf8ToAnsi(part);
  if (place->components.empty()) out += '\\';
  return out;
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
  // "C:\p" gives "C:"; a root srcDir "C:" has no backslash and stays "C:"; an empty srcDir gives
  // an empty drive.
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
