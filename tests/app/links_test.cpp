/*
 * Checks two link helpers against tables. DecodeLinkText turns only the upper-case sequences %20,
 * %0D and %0A into their characters, then trims spaces. ParseLink splits a link into a kind, a
 * remainder, a page step and a message flag.
 */
#include "app/links.h"

#include <gtest/gtest.h>

namespace ksx {
namespace {

TEST(Links, DecodingKnowsThreeSequencesAndTrims) {
  struct Case {
    const char* text;
    const char* decoded;
  };
  // In "%2%2020" the incomplete "%2" stays as text, "%20" becomes a space and the trailing "20"
  // stays as text, which gives "%2 20".
  const Case cases[] = {
      {"Master%20Layer::Menu", "Master Layer::Menu"},
      {"a%0D%0Ab", "a\r\nb"},
      {"%20%20x%20", "x"},
      {"%0d%0a%41", "%0d%0a%41"},  // lower-case hex and other sequences stay
      {"%2%2020", "%2 20"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeLinkText(c.text), c.decoded) << c.text;
}

TEST(Links, PrefixesIgnoreCaseAndTheRestKeepsIt) {
  struct Case {
    const char* link;
    LinkKind kind;
    const char* rest;
    int pageKind;
    bool showMessages;
  };
  // Prefixes match in any case while the remainder keeps its case. The page words first, last,
  // prev and next give steps 0 to 3, and page:back turns its remainder into LASTPAGE with no step.
  // scriptcode0 and scriptcode1 differ only in showMessages. Any other digit, or a prefix that is
  // not at the start, gives LinkKind::None with an empty remainder.
  const Case cases[] = {
      {"page:next", LinkKind::Page, "next", 3, false},
      {"Page:prev", LinkKind::Page, "prev", 2, false},
      {"page:last", LinkKind::Page, "last", 1, false},
      {"page:first", LinkKind::Page, "first", 0, false},
      {"page:back", LinkKind::Page, "LASTPAGE", -1, false},
      {"page:Next", LinkKind::Page, "Next", -1, false},  // only lower-case words are steps
      {"SCRIPT:Intro::Title", LinkKind::Script, "Intro::Title", -1, false},
      {"scriptcode0:x=1", LinkKind::ScriptCode, "x=1", -1, false},
      {"ScriptCode1:x=1", LinkKind::ScriptCode, "x=1", -1, true},
      {"scriptcode2:x=1", LinkKind::None, "", -1, false},
      {"http://example.org/page:next", LinkKind::None, "", -1, false},
  };
  for (const Case& c : cases) {
    const Link link = ParseLink(c.link);
    EXPECT_EQ(link.kind, c.kind) << c.link;
    EXPECT_EQ(link.rest, c.rest) << c.link;
    EXPECT_EQ(link.pageKind, c.pageKind) << c.link;
    EXPECT_EQ(link.showMessages, c.showMessages) << c.link;
  }
}

}  // namespace
}  // namespace ksx
