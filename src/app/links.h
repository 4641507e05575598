#pragma once
// Links inside HTML the player shows that steer the player: "page:" changes the page,
// "script:" runs an object's main script, "scriptcode0:" and "scriptcode1:" carry a
// script to run (the latter showing its compile errors). Other links are the HTML
// view's own.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

struct PlayerContext;

enum class LinkKind { None, Page, Script, ScriptCode };

struct Link {
  LinkKind kind = LinkKind::None;
  std::string rest;           // decoded text after the prefix
  int32_t pageKind = -1;      // Page: 0 first, 1 last, 2 previous, 3 next, -1 by the name in `rest`
  bool showMessages = false;  // ScriptCode: "scriptcode1:"
};

// "%20" becomes a space, "%0D" a carriage return, "%0A" a line feed (upper-case hex
// only; no other sequence is decoded), then white space is cut from both ends.
std::string DecodeLinkText(std::string_view text);

// The prefix is matched ignoring letter case; the rest keeps its letters.
Link ParseLink(std::string_view link);

// What a link handed over with PM_OPENLINK does: a page change, an object's main script
// (the page qualified or on the current page), or script text run once.
void FollowLink(PlayerContext& player, std::string_view text);

}  // namespace ksx
