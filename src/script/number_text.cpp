/*
 * Converts script text to numbers and numbers back to text. TextToDouble scans the accepted
 * decimal form itself, builds a normalized copy and hands that copy to strtod_l under a "C" locale
 * that is created once. TextToInteger parses its digits by hand and saturates at the 64-bit
 * bounds. FormatNumber prints a value that equals its 32-bit truncation as an integer, and any
 * other value with 12 significant digits.
 */
#include "script/number_text.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "base/numbers.h"

namespace ksx {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale, so that a process locale with a decimal comma changes nothing.
locale_t CLocale() {
  // Created on first use and kept. If newlocale fails it stays null, and TextToDouble then falls
  // back to plain strtod.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

}  // namespace

double TextToDouble(std::string_view text, bool dExponent) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  // Only the plain decimal form is taken (no hexadecimal, no "inf"), copied into a
  // clean buffer for the library to convert.
  std::string clean;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean += text[i++];
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) clean += text[i++], ++digits;
  if (i < text.size() && text[i] == '.') {
    clean += text[i++];
    while (i < text.size() && IsDigit(text[i])) clean += text[i++], ++digits;
  }
  // With no digit before or after the point, as in "." or "-x", the result is 0 and the library is
  // never called.
  if (digits == 0) return 0.0;
  if (i < text.size()) {
    const char c = text[i];
    if (c == 'e' || c == 'E' || (dExponent && (c == 'd' || c == 'D'))) {
      size_t j = i + 1;
      std::string exponent = "e";
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
      const size_t first = j;
      while (j < text.size() && IsDigit(text[j])) exponent += text[j++];
      // An exponent letter without digits is dropped and the number stops before it, so "2e+"
      // gives 2.
      if (j > first) clean += exponent;
    }
  }
  const locale_t c = CLocale();
  if (c == locale_t(0)) return std::strtod(clean.c_str(), nullptr);
  return strtod_l(clean.c_str(), nullptr, c);
}

int64_t TextToInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated negatively so that the lowest value fits.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  bool saturated = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    // value * 10 - digit stays at or above kMin exactly when value >= (kMin + digit) / 10. This
    // division rounds its negative result toward zero, which is the bound an integer value must
    // meet.
    if (value < (kMin + digit) / 10) {
      saturated = true;
      break;
    }
    value = value * 10 - digit;
  }
  if (saturated) return negative ? kMin : std::numeric_limits<int64_t>::max();
  if (negative) return value;
  // The text "9223372036854775808" reaches kMin without saturating. Its negation does not fit, so
  // it maps to the maximum.
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

std::string FormatNumber(double value) {
  const int32_t whole = SaturateTo<int32_t>(value);
  // 3.5 truncates to 3, which differs, so it goes through to_chars; 7.0 prints "7".
  if (double(whole) == value) return std::to_string(whole);
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
  return std::string(buffer, r.ptr);
}

}  // namespace ksx
