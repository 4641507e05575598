#pragma once
// Texts inside the player are Windows-1252 byte strings; these convert at the edges
// and give the code page's own letter-case rules.
#include <string>
#include <string_view>

namespace ksx {

std::string AnsiToUtf8(std::string_view ansi);
// Characters Windows-1252 cannot hold become '?'; malformed UTF-8 bytes too.
std::string Utf8ToAnsi(std::string_view utf8);
std::string Utf16ToAnsi(std::u16string_view units);
std::u16string AnsiToUtf16(std::string_view ansi);

char AnsiLowerChar(char c);
std::string AnsiLower(std::string_view s);
std::string AnsiUpper(std::string_view s);
bool AnsiEqualsIgnoreCase(std::string_view a, std::string_view b);

// Leading and trailing white space (space, tab, CR, LF, VT, FF) removed.
std::string_view Trim(std::string_view s);

}  // namespace ksx
