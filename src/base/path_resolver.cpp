#include "base/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <vector>

#include "base/ansi.h"

namespace ksx {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring letter case, if any.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  const std::string wanted = AnsiLower(Utf8ToAnsi(name));
  std::optional<std::string> found;
  while (dirent* e = ::readdir(dir)) {
    if (AnsiLower(Utf8ToAnsi(e->d_name)) == wanted) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

PathResolver::PathResolver() { drives_[2] = "/"; }

void PathResolver::mapDrive(char letter, std::string folder) {
  const int c = std::toupper(static_cast<unsigned char>(letter));
  if (c >= 'A' && c <= 'Z') drives_[size_t(c - 'A')] = std::move(folder);
}

std::optional<std::string> PathResolver::driveFolder(char letter) const {
  const int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return std::nullopt;
  return drives_[size_t(c - 'A')];
}

std::optional<std::string> PathResolver::resolve(std::string_view documentPath) const {
  std::string path = AnsiToUtf8(documentPath);
  for (char& c : path)
    if (c == '\\') c = '/';

  std::string base;  // the folder the components are resolved in; "" = working folder
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    auto folder = driveFolder(rest[0]);
    if (!folder) return std::nullopt;
    base = *folder;
    rest.remove_prefix(2);
    if (base.empty()) base = "/";
  } else if (!rest.empty() && rest.front() == '/') {
    base = "/";
  }

  std::vector<std::string> parts;
  for (size_t start = 0; start <= rest.size();) {
    const size_t end = std::min(rest.find('/', start), rest.size());
    if (end > start) parts.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }

  std::string out = base;
  bool matching = true;
  for (const std::string& part : parts) {
    std::string next = Join(out, part);
    if (matching && part != "." && part != ".." && !Exists(next)) {
      if (auto other = FindIgnoringCase(out, part)) {
        next = Join(out, *other);
      } else {
        matching = false;
      }
    }
    out = std::move(next);
  }
  if (!path.empty() && path.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

}  // namespace ksx
