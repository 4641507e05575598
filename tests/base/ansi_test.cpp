/*
 * Checks conversion between a single-byte code page and UTF-8, letter case within that code page,
 * and white-space trimming.
 */
#include "base/ansi.h"

#include <gtest/gtest.h>

namespace ksx {
namespace {

TEST(Ansi, ConvertsBothWays) {
  struct Case {
    std::string ansi, utf8;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\x80", "\xE2\x82\xAC"},             // euro sign
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},   // été
      {"\x9F", "\xC5\xB8"},                 // Y with diaeresis
      {"\x81", "\xC2\x81"},                 // an unused byte stays a C1 control
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Each pair is checked in both directions, so these bytes, including a NUL, must survive a round
  // trip.
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
  }
}

// Each malformed or unmappable sequence becomes one '?', and conversion carries on at the next
// byte.
TEST(Ansi, Utf8WithoutCodePageCharactersOrMalformed) {
  EXPECT_EQ(Utf8ToAnsi("\xD0\x96"), "?");          // Cyrillic
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80x"), "?x");  // emoji
  EXPECT_EQ(Utf8ToAnsi("\xC3"), "?");              // cut short
  EXPECT_EQ(Utf8ToAnsi("\xC3("), "?(");            // bad continuation
  EXPECT_EQ(Utf8ToAnsi("\xFFz"), "?z");
}

// Letter case changes bytes above 0x7F too, while the non-letters \xD7 and \xF7 stay unchanged.
TEST(Ansi, LetterCaseFollowsTheCodePage) {
  EXPECT_EQ(AnsiLower("ABC \xC9\xD7\x8A\x9F"), "abc \xE9\xD7\x9A\xFF");
  EXPECT_EQ(AnsiUpper("abc \xE9\xF7\x9A\xFF"), "ABC \xC9\xF7\x8A\x9F");
  EXPECT_TRUE(AnsiEqualsIgnoreCase("Master Layer", "master LAYER"));
  EXPECT_FALSE(AnsiEqualsIgnoreCase("Intro", "Intro "));
}

TEST(Ansi, TrimsWhiteSpace) {
  EXPECT_EQ(Trim("  a b\t\r\n"), "a b");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim("x"), "x");
}

}  // namespace
}  // namespace ksx
