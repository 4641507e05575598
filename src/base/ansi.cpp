/*
 * Converts between Windows-1252 bytes and Unicode through one 32-slot table for bytes 0x80..0x9F,
 * every other byte standing for the code point of the same number. Text goes byte to code point to
 * UTF-8 or UTF-16, and back through CodePointToAnsi, which turns anything the page lacks into '?'.
 */
#include "base/ansi.h"

#include <array>
#include <cstdint>

namespace ksx {
namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F; 0 marks the five unused bytes,
// which map to the C1 control with the same number, as the system's conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t AnsiToCodePoint(uint8_t b) {
  if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
  return b;
}

int CodePointToAnsi(char32_t cp) {
  // ASCII and 0xA0..0xFF keep their number both ways; only the 32 bytes between are searched in
  // the table. A C1 code point is kept only where its slot holds 0, so one whose slot is taken
  // becomes '?'.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[size_t(i)] == 0 && cp == char32_t(0x80 + i)) return 0x80 + i;
    if (kHigh[size_t(i)] != 0 && kHigh[size_t(i)] == cp) return 0x80 + i;
  }
  return '?';
}

// One byte below 0x80, two below 0x800, three below 0x10000, else four; e.g. 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) AppendUtf8(out, AnsiToCodePoint(uint8_t(c)));
  return out;
}

std::string Utf8ToAnsi(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    // The continuation bytes the lead announces, or −1 for a stray continuation byte or a lead of
    // 0xF8 and up.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // For extra 0 the added 1 keeps this false; otherwise it catches a sequence cut off by the end
    // of the text. A bad lead costs one '?' and the scan moves one byte on.
    if (extra < 0 || i + size_t(extra) >= s.size() + size_t(extra == 0)) {
      out += '?';
      ++i;
      continue;
    }
    // The lead keeps its low 6 − extra bits; e.g. C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const uint8_t c = uint8_t(s[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = cp << 6 | (c & 0x3F);
    }
    // Resuming one byte on lets a following lead byte still start a character; stray continuation
    // bytes each become '?'.
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    out += char(CodePointToAnsi(cp));
    i += size_t(extra) + 1;
  }
  return out;
}

std::string Utf16ToAnsi(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    // Only a high surrogate followed by a low one is joined; a lone surrogate goes through
    // CodePointToAnsi on its own.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;  // a surrogate pair is one character, never in the code page
      cp = '?';
    }
    out += char(CodePointToAnsi(cp));
  }
  return out;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  // The table is char16_t and other bytes stay below 0x100, so each code point fits one unit.
  for (char c : ansi) out += char16_t(AnsiToCodePoint(uint8_t(c)));
  return out;
}

char AnsiLowerChar(char c) {
  const uint8_t b = uint8_t(c);
  // 0xC0..0xDE lower by adding 32, e.g. 0xC9 to 0xE9, except 0xD7, left as is.
  if (b >= 'A' && b <= 'Z') return char(b + 32);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return char(b + 32);
  switch (b) {
    case 0x8A: return char(0x9A);
    case 0x8C: return char(0x9C);
    case 0x8E: return char(0x9E);
    case 0x9F: return char(0xFF);
    default: return c;
  }
}

namespace {
char AnsiUpperChar(char c) {
  const uint8_t b = uint8_t(c);
  if (b >= 'a' && b <= 'z') return char(b - 32);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return char(b - 32);
  switch (b) {
    case 0x9A: return char(0x8A);
    case 0x9C: return char(0x8C);
    case 0x9E: return char(0x8E);
    case 0xFF: return char(0x9F);
    default: return c;
  }
}
}  // namespace

std::string AnsiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiLowerChar(c);
  return out;
}

std::string AnsiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiUpperChar(c);
  return out;
}

bool AnsiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AnsiLowerChar(a[i]) != AnsiLowerChar(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(ws);
  // When some character is not white space, find_last_not_of finds one too, so the length stays
  // positive.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

}  // namespace ksx
