#pragma once
// Addresses an HTML view meets: the player's own link schemes, web addresses, and
// local files named the Windows way or as file: addresses.
#include <optional>
#include <string>
#include <string_view>

namespace ksx::controls {

// "page:", "script:", "scriptcode0:" or "scriptcode1:" at the start, in any case.
bool IsPlayerLink(std::string_view url);
// http: or https: at the start, in any case.
bool IsWebAddress(std::string_view url);
// The document path of a local address: "file:" forms lose their scheme and slashes
// turn to backslashes; other texts are paths already.
std::string LocalPathOf(std::string_view url);
// `href` as seen from the page at `base`: absolute ones as they are, others joined to
// the base's folder (web addresses by URL rules, paths by folders). A fragment alone
// stays on the page.
std::string JoinAddress(std::string_view base, std::string_view href);

}  // namespace ksx::controls
