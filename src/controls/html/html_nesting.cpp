// Bounding how deep a page nests before the layout sees it: the parser and the layout
// recurse once a level, and a page of a hundred thousand nested elements must not
// exhaust the stack.
#include <array>

#include "base/ansi.h"
#include "controls/html/html_view.h"

namespace ksx::controls {
namespace {

// Elements that never hold others, and those whose end tag may be left out (a page of
// unclosed paragraphs does not nest them).
constexpr std::array<std::string_view, 27> kNotNesting{
    "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr",
    "p", "li", "td", "th", "tr", "dt", "dd", "option", "thead", "tbody", "tfoot", "colgroup", "!doctype"};

bool Nests(std::string_view name) {
  for (std::string_view n : kNotNesting)
    if (n == name) return false;
  return true;
}

// The end of a tag that starts at `at` ("<"): the ">" outside quoted attribute values.
size_t TagEnd(std::string_view html, size_t at) {
  char quote = 0;
  for (size_t i = at + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return html.size() - 1;
}

}  // namespace

std::string LimitNesting(std::string_view html, int32_t maxDepth) {
  std::string out;
  out.reserve(html.size());
  int32_t depth = 0;
  size_t at = 0;
  while (at < html.size()) {
    const size_t open = html.find('<', at);
    out.append(html.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
    if (open == std::string_view::npos) break;
    if (html.compare(open, 4, "<!--") == 0) {
      const size_t end = html.find("-->", open + 4);
      at = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    const size_t close = TagEnd(html, open);
    const std::string_view tag = html.substr(open, close - open + 1);
    const bool endTag = tag.size() > 1 && tag[1] == '/';
    const size_t nameStart = endTag ? 2 : 1;
    size_t nameEnd = nameStart;
    while (nameEnd < tag.size() && !std::isspace(uint8_t(tag[nameEnd])) && tag[nameEnd] != '>' && tag[nameEnd] != '/')
      ++nameEnd;
    const std::string name = AnsiLower(tag.substr(nameStart, nameEnd - nameStart));
    at = close + 1;
    const bool selfClosing = tag.size() > 2 && tag[tag.size() - 2] == '/';
    if (name.empty() || !Nests(name) || selfClosing) {
      if (depth <= maxDepth) out.append(tag);
      continue;
    }
    if (endTag) {
      if (depth <= maxDepth) out.append(tag);
      depth = std::max(depth - 1, 0);
      continue;
    }
    ++depth;
    if (depth <= maxDepth) out.append(tag);
    if (name == "script" || name == "style") {  // their text is not markup
      const size_t end = AnsiLower(html.substr(at)).find("</" + name);
      const size_t stop = end == std::string::npos ? html.size() : at + end;
      if (depth <= maxDepth) out.append(html.substr(at, stop - at));
      at = stop;
    }
  }
  return out;
}

}  // namespace ksx::controls
