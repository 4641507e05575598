// A document cut at any byte reads without harm and keeps a prefix of the whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "reader_test_support.h"

namespace ksx {
namespace {

using testing::HandDocument;
using testing::ReadBytes;

// Reading a cut document must produce exactly one of these; the second is allowed only for the
// secure-layer input.
constexpr const char* kCorrupted = "This file is corrupted";
constexpr const char* kSecureFailed = "Uncompression failed (Secure layer)";

// Frames inner as a version 30 document: magic, a 1, the inner length and a 0, then the inner
// bytes unchanged.
std::vector<uint8_t> Secured(const std::vector<uint8_t>& inner) {
  ByteWriter w;
  w.string("Kestrelix30");
  w.u32(1);
  w.u32(uint32_t(inner.size()));
  w.u32(0);
  w.raw(inner);
  return w.take();
}

// `endMessages`: the messages a cut may give; exactly one of them is given.
void ExpectPrefixAtEveryCut(const std::vector<uint8_t>& bytes, size_t magicEnd,
                            const std::vector<std::string>& endMessages = {kCorrupted}) {
  // The uncut read must be clean, because each cut's pages and objects are compared against it.
  auto full = ReadBytes(bytes);
  ASSERT_FALSE(full->outcome.truncated);
  ASSERT_TRUE(full->outcome.messages.empty());
  const auto& fullPages = full->doc.pages.pages;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    auto r = ReadBytes(std::span<const uint8_t>(bytes).first(cut));
    const ReadOutcome& out = r->outcome;
    // A cut inside the magic fails the load outright and gives no message.
    if (cut < magicEnd) {
      EXPECT_TRUE(out.loadFailed);
      EXPECT_TRUE(out.messages.empty());
      continue;
    }
    EXPECT_FALSE(out.loadFailed);
    EXPECT_TRUE(out.truncated);
    EXPECT_EQ(std::count_if(out.messages.begin(), out.messages.end(),
                            [&](const std::string& m) {
                              return std::find(endMessages.begin(), endMessages.end(), m) != endMessages.end();
                            }),
              1);

    const auto& pages = r->doc.pages.pages;
    ASSERT_LE(pages.size(), fullPages.size());
    // A page read from a cut must match the uncut page at the same index by name, and its objects
    // must match a leading run of the uncut page's objects.
    for (size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(pages[p]->name, fullPages[p]->name);
      ASSERT_LE(pages[p]->objects.size(), fullPages[p]->objects.size());
      for (size_t o = 0; o < pages[p]->objects.size(); ++o)
        EXPECT_TRUE(*pages[p]->objects[o] == *fullPages[p]->objects[o]) << "object " << o;
    }
    const std::string& title = r->doc.settings.title;
    // The title is either the uncut one or the "Untitled" default, when the cut came before it was
    // read.
    EXPECT_TRUE(title == "Untitled" || title == full->doc.settings.title) << title;
  }
}

TEST(DocumentTruncation, EveryCutKeepsAPrefix) {
  for (int32_t v : {2, 22, 30}) {
    SCOPED_TRACE("version " + std::to_string(v));
    // For example version 22 gives a magic end of 1 + 9 + 2 = 12.
    ExpectPrefixAtEveryCut(HandDocument(v), 1 + std::string("Kestrelix").size() + std::to_string(v).size());
  }
}

TEST(DocumentTruncation, EveryCutOfASecureLayerKeepsAPrefix) {
  // 12 is the magic end of "Kestrelix30", computed as in the test above.
  ExpectPrefixAtEveryCut(Secured(HandDocument(30)), 12, {kCorrupted, kSecureFailed});
}

}  // namespace
}  // namespace ksx
