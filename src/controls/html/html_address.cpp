/*
 * Sorts and resolves the addresses an HTML view meets. JoinAddress does the main work. An href
 * with a scheme, or any href when there is no base, passes through unchanged, and a bare fragment
 * stays on the base page. Against a web base, the href is joined to the base's origin or folder
 * and Normalise removes dot segments. Otherwise it is treated as a backslash path beside the
 * folder that LocalPathOf gives for the base.
 */
#include "controls/html/html_address.h"

#include <array>

#include "base/ansi.h"

namespace ksx::controls {
namespace {

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AnsiEqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// A scheme ("name:" of two or more letters, so that "C:" stays a drive).
bool HasScheme(std::string_view url) {
  const size_t colon = url.find(':');
  // A colon at the start or after a single letter is not a scheme.
  if (colon == std::string_view::npos || colon < 2) return false;
  for (char c : url.substr(0, colon))
    if (!std::isalnum(uint8_t(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// "a/b/../c/./d" → "a/c/d" for the path part of a web address.
std::string Normalise(std::string_view path) {
  std::string out;
  size_t at = 0;
  // The ≤ lets a trailing slash yield one last empty part, so "a/" stays "a/"; "/x/../y" runs "/",
  // "/x/", "/", "/y".
  while (at <= path.size()) {
    const size_t slash = path.find('/', at);
    const std::string_view part = path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    const bool last = slash == std::string_view::npos;
    if (part == "..") {
      // out ends in '/', so the search starts before it and cuts back to the previous slash:
      // "/a/b/" becomes "/a/", and the root cannot be climbed above.
      const size_t cut = out.rfind('/', out.empty() ? 0 : out.size() - 2);
      out.resize(cut == std::string::npos ? 0 : cut + 1);
      if (out.empty()) out = "/";
    } else if (part != ".") {
      out += part;
      if (!last) out += '/';
    }
    if (last) break;
    at = slash + 1;
  }
  return out;
}

}  // namespace

bool IsPlayerLink(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kSchemes{"page:", "script:", "scriptcode0:", "scriptcode1:"};
  for (std::string_view s : kSchemes)
    if (StartsIgnoringCase(url, s)) return true;
  return false;
}

bool IsWebAddress(std::string_view url) { return StartsIgnoringCase(url, "http:") || StartsIgnoringCase(url, "https:"); }

std::string LocalPathOf(std::string_view url) {
  if (!StartsIgnoringCase(url, "file:")) return std::string(url);
  url.remove_prefix(5);
  while (url.starts_with('/') || url.starts_with('\\')) url.remove_prefix(1);
  std::string path(url);
  for (char& c : path)
    if (c == '/') c = '\\';
  // "file:///home/x" names a folder of this machine's root, which drive C: maps to.
  if (path.size() < 2 || path[1] != ':') path = "\\" + path;
  return path;
}

std::string JoinAddress(std::string_view base, std::string_view href) {
  const std::string_view trimmed = Trim(href);
  if (HasScheme(trimmed) || base.empty()) return std::string(trimmed);
  // An empty or fragment-only href gives the base up to its own '#'.
  if (trimmed.starts_with('#') || trimmed.empty()) return std::string(base.substr(0, base.find('#')));
  if (IsWebAddress(base)) {
    const size_t hostStart = base.find("//") + 2;
    const size_t pathStart = std::min(base.find('/', hostStart), base.size());
    const std::string_view origin = base.substr(0, pathStart);
    if (trimmed.starts_with("//")) return std::string(base.substr(0, base.find(':') + 1)) + std::string(trimmed);
    if (trimmed.starts_with('/')) return std::string(origin) + Normalise(trimmed);
    std::string_view path = base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    // For the base path "/a/b.html?q" the folder is "/a/", so "../c" normalises to "/c".
    const std::string folder = std::string(path.substr(0, path.rfind('/') + 1));
    return std::string(origin) + Normalise((folder.empty() ? "/" : folder) + std::string(trimmed));
  }
  // Local pages: a path with a drive or a leading backslash stands alone.
  std::string relative(trimmed);
  for (char& c : relative)
    if (c == '/') c = '\\';
  if ((relative.size() > 1 && relative[1] == ':') || relative.starts_with('\\')) return relative;
  const std::string basePath = LocalPathOf(base);
  // "img/p.png" against "C:\pages\i.htm" gives "C:\pages\img\p.png".
  return basePath.substr(0, basePath.rfind('\\') + 1) + relative;
}

}  // namespace ksx::controls
