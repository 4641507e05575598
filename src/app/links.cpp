/*
 * Parses link text into a page change, an object's script or a piece of script text, and carries
 * it out. ParseLink matches the prefixes without regard to case, decodes a few percent escapes in
 * the rest and trims it. FollowLink then hands the result to the page changer or the script
 * engine. Text without a known prefix gives LinkKind::None, and following it does nothing.
 */
#include "app/links.h"

#include "app/page_change.h"
#include "app/player_context.h"
#include "app/script_bridge.h"
#include "base/ansi.h"
#include "document/document.h"

namespace ksx {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // Each replacement is shorter than what it replaces, so this ends.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) text.replace(at, from.size(), to);
}

struct PageWord {
  std::string_view word;
  int32_t kind;
};
// Each word maps to the pageKind handed to changePage. The match is exact on the decoded rest in
// its original case, so "page:Next" sets no pageKind.
constexpr PageWord kPageWords[] = {{"next", 3}, {"prev", 2}, {"last", 1}, {"first", 0}};

}  // namespace

std::string DecodeLinkText(std::string_view text) {
  std::string decoded(text);
  // Only %20, %0D and %0A are decoded, and only in upper case; "%20x%20" becomes " x ", then "x"
  // after Trim, and "%2f" stays as it is.
  ReplaceAll(decoded, "%20", " ");
  ReplaceAll(decoded, "%0D", "\r");
  ReplaceAll(decoded, "%0A", "\n");
  return std::string(Trim(decoded));
}

Link ParseLink(std::string_view text) {
  const std::string lower = AnsiLower(text);
  Link link;
  auto take = [&](std::string_view prefix, LinkKind kind) {
    // Only the prefix ignores case; the rest is cut from the original text, so its case is kept.
    if (!std::string_view(lower).starts_with(prefix)) return false;
    link.kind = kind;
    link.rest = DecodeLinkText(text.substr(prefix.size()));
    return true;
  };
  if (take("page:", LinkKind::Page)) {
    for (const PageWord& w : kPageWords) {
      if (link.rest == w.word) link.pageKind = w.kind;
    }
    // "back" is passed on as "LASTPAGE"; the page words above keep their text.
    if (link.rest == "back") link.rest = "LASTPAGE";
  } else if (!take("script:", LinkKind::Script)) {
    // "scriptcode1:" asks for messages to be shown and "scriptcode0:" does not. Any other text
    // leaves the link at its default.
    if (take("scriptcode1:", LinkKind::ScriptCode)) link.showMessages = true;
    else take("scriptcode0:", LinkKind::ScriptCode);
  }
  return link;
}

void FollowLink(PlayerContext& player, std::string_view text) {
  const Link link = ParseLink(text);
  switch (link.kind) {
    case LinkKind::Page:
      player.pageChange.changePage(link.pageKind, link.rest);
      break;
    case LinkKind::Script: {
      CPageManager& pages = player.doc.pages;
      // A name that holds "::" after its first character is looked up across pages. Any other name
      // is searched on the current page only, and with no current page nothing runs.
      PageObject* object = link.rest.find("::", 1) != std::string::npos ? pages.FindObject(link.rest)
                           : pages.currentPage                           ? pages.currentPage->find(link.rest, true)
                                                                         : nullptr;
      // The script runs in the page that owns the object; an unknown name does nothing.
      if (object) player.scripts.runScript(object->script(2), *pages.PageOf(object), object);
      break;
    }
    case LinkKind::ScriptCode:
      player.scripts.runScriptText(link.rest, link.showMessages);
      break;
    case LinkKind::None:
      break;
  }
}

}  // namespace ksx
