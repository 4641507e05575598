// The container and the document header: magic and version, the secure layer, the
// backdrop block, and the settings the reader normalises.
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>

#include "document/inflate.h"
#include "reader_test_support.h"

namespace ksx {
namespace {

using testing::HandDocument;
using testing::ReadBytes;
using testing::SameDocument;

// Message the reader reports when the document structure cannot be true.
constexpr const char* kCorrupted = "This file is corrupted";
// Message the reader reports when a secure layer cannot be unpacked.
constexpr const char* kSecureFailed = "Uncompression failed (Secure layer)";

// Writes the document and fails the test on a write error, but still returns the bytes so that
// later checks run.
std::vector<uint8_t> Written(const Document& doc) {
  WriteResult r = WriteDocument(doc);
  EXPECT_TRUE(r.error.empty()) << r.error;
  return r.bytes;
}

// The outer part of a secure layer, ready for its size fields.
ByteWriter LayerStart(const std::string& magic = "Kestrelix30", uint32_t secure = 1) {
  // Callers next append the plain size and the packed size, then the bytes. A packed size of 0
  // means the inner bytes follow unpacked.
  ByteWriter w;
  w.string(magic);
  w.u32(secure);
  return w;
}

// Packs with zlib's compress2 at the given level, so the stream can differ from the one
// DeflateZlib makes. The buffer starts at compressBound's worst case and is cut to the size
// compress2 reports.
std::vector<uint8_t> Zlib(std::span<const uint8_t> plain, int level) {
  uLongf size = compressBound(uLong(plain.size()));
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, plain.data(), uLong(plain.size()), level), Z_OK);
  out.resize(size);
  return out;
}

// Every "Kestrelix" in the magic is taken out and the leading digits of what is left are the
// version. For example, "abcKestrelix7" leaves "abc7" and so gives 0, while "12Kestrelix" leaves
// "12". A leading space also gives 0, and a number too large for int32 saturates at INT32_MAX.
TEST(DocumentHeader, VersionIsTheNumberLeftWhenTheWordIsRemoved) {
  const struct {
    const char* magic;
    int32_t version;
  } cases[] = {
      {"Kestrelix30", 30},          {"Kestrelix", 0},       {"abcKestrelix7", 0},
      {"Kestrelix7abc", 7},         {"KestrelixKestrelix12", 12}, {"12Kestrelix", 12},
      {"Kestrelix99999999999", INT32_MAX}, {"Kestrelix 5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionFromMagic(c.magic), c.version) << c.magic;
}

// Each case gives a magic followed by a secure value of 0, so the outcome depends only on the
// magic and the start-up flag.
TEST(DocumentHeader, BadMagicAndVersionZeroEndTheRead) {
  const struct {
    const char* magic;  // nullptr: no bytes at all
    bool startingUp;
    bool loadFailed, requestClose, closeNow;
    bool versionMessage;
  } cases[] = {
      {"Hello30", false, true, true, false, false},
      {"Hello30", true, true, false, false, false},
      {nullptr, false, true, true, false, false},
      {"Kestrelix", false, false, false, true, true},
      {"abcKestrelix7", true, false, false, false, true},
  };
  // The versionMessage case is checked in two places: in the outcome's message list and through
  // the message callback.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magic ? c.magic : "(empty)");
    ByteWriter w;
    if (c.magic) {
      w.string(c.magic);
      w.u32(0);
    }
    const auto bytes = w.take();
    auto r = std::make_unique<testing::Read>();
    // Even a refused read must clear pages left in the document from an earlier load.
    r->doc.pages.pages.push_back(std::make_unique<Page>());  // a previous project's page
    std::vector<std::string> boxes;
    ReadOptions options;
    options.startingUp = c.startingUp;
    options.message = [&](const std::string& m) { boxes.push_back(m); };
    const ReadOutcome out = ReadDocument(bytes, r->doc, options);
    EXPECT_EQ(out.loadFailed, c.loadFailed);
    EXPECT_EQ(out.requestClose, c.requestClose);
    EXPECT_EQ(out.closeNow, c.closeNow);
    // None of these reads is treated as a cut document.
    EXPECT_FALSE(out.truncated);
    const std::vector<std::string> expected =
        c.versionMessage
            ? std::vector<std::string>{"This file is corrupted or it was created for new version of KSX player."}
            : std::vector<std::string>{};
    EXPECT_EQ(out.messages, expected);
    EXPECT_EQ(boxes, expected);
    // In every case, including a refused read, the earlier page is gone.
    EXPECT_TRUE(r->doc.pages.pages.empty());
  }
}

// An unsecured version-30 document starts with the magic written as a one-byte length and its
// characters, then a 32-bit secure value of 0.
TEST(DocumentHeader, Version30StartsWithItsMagicAndTheSecureValue) {
  Document doc;
  const auto plain = Written(doc);
  // 0x0B is the length of the eleven-character magic that follows it.
  const std::vector<uint8_t> head = {0x0B, 'K', 'e', 's', 't', 'r', 'e', 'l', 'i', 'x', '3', '0'};
  ASSERT_GE(plain.size(), 16u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), plain.begin()));
  // The secure value is four little-endian bytes, so 0 is four zero bytes.
  EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 12, plain.begin() + 16), (std::vector<uint8_t>{0, 0, 0, 0}));

  SecureLayer layer;
  layer.magic = "Kestrelix30";
  doc.secureLayers.push_back(layer);
  const auto secured = Written(doc);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), secured.begin()));
  // With one secure layer the value becomes 1, and the plain size and packed size come next.
  EXPECT_EQ(std::vector<uint8_t>(secured.begin() + 12, secured.begin() + 16), (std::vector<uint8_t>{1, 0, 0, 0}));
  ByteReader in(secured);
  in.string();
  in.u32();
  const uint32_t plainSize = in.u32();
  const uint32_t packedSize = in.u32();
  std::vector<uint8_t> inner(plainSize);
  // The packed bytes inside the layer inflate back to exactly the unsecured document written
  // above.
  ASSERT_TRUE(InflateZlibExact(in.raw(packedSize), inner));
  EXPECT_EQ(inner, plain);
}

// Three layer forms are built by hand. The first stores the inner document unpacked. The second
// has a plain size of 0, meaning no inner document. The third nests two packed layers with
// different magics and secure values.
TEST(DocumentHeader, SecureLayerFormsReadAndWriteBack) {
  const auto inner = HandDocument(30);
  auto plainLayer = LayerStart();
  plainLayer.u32(uint32_t(inner.size()));
  plainLayer.u32(0);
  plainLayer.raw(inner);
  auto emptyLayer = LayerStart("Kestrelix13", 7);
  // A plain size of 0 is the whole layer: no packed-size field follows.
  emptyLayer.u32(0);
  const auto packed = DeflateZlib(inner);
  auto innerLayer = LayerStart("Kestrelix13");
  innerLayer.u32(uint32_t(inner.size()));
  innerLayer.u32(uint32_t(packed.size()));
  innerLayer.raw(packed);
  const auto middle = innerLayer.take();
  const auto middlePacked = DeflateZlib(middle);
  auto nested = LayerStart("Kestrelix20", 3);
  nested.u32(uint32_t(middle.size()));
  nested.u32(uint32_t(middlePacked.size()));
  nested.raw(middlePacked);

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t layers;
    size_t pages;
  } cases[] = {
      {"stored plain", plainLayer.take(), 1, 1},
      {"empty project", emptyLayer.take(), 1, 0},
      {"two packed layers", nested.take(), 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = ReadBytes(c.bytes);
    EXPECT_TRUE(r->outcome.messages.empty());
    EXPECT_FALSE(r->outcome.truncated);
    // Each layer read is recorded, so nesting depth survives the read.
    EXPECT_EQ(r->doc.secureLayers.size(), c.layers);
    EXPECT_EQ(r->doc.pages.pages.size(), c.pages);
    if (c.pages) {
      EXPECT_EQ(r->doc.settings.title, "Hand");
    }
    // Writing back reproduces the input byte for byte, including each layer's magic and secure
    // value.
    EXPECT_EQ(Written(r->doc), c.bytes);
  }
}

// The inner document is packed at level 1 so that its bytes differ from what the writer would
// produce.
TEST(DocumentHeader, ForeignPackedBytesAreKeptForTheSameDocument) {
  const auto inner = HandDocument(30);
  const auto foreign = Zlib(inner, 1);
  // Without this difference the test could not tell kept bytes from recompressed ones.
  ASSERT_NE(foreign, DeflateZlib(inner));
  auto w = LayerStart();
  w.u32(uint32_t(inner.size()));
  w.u32(uint32_t(foreign.size()));
  w.raw(foreign);
  const auto bytes = w.take();

  ReadOptions keep;
  keep.keepStored = true;
  // With keepStored, the packed bytes as found are written back unchanged.
  auto kept = ReadBytes(bytes, keep);
  EXPECT_EQ(Written(kept->doc), bytes);
  auto plain = ReadBytes(bytes);
  const auto rewritten = Written(plain->doc);
  // A plain read repacks on write, so the bytes change, but the next assertion shows the document
  // read back is the same.
  EXPECT_NE(rewritten, bytes);
  EXPECT_TRUE(SameDocument(ReadBytes(rewritten)->doc, plain->doc));

  kept->doc.settings.title = "Changed";  // the kept bytes no longer hold this document
  // Once the document changes, the kept packed bytes are not reused: the written file carries the
  // new title.
  EXPECT_EQ(ReadBytes(Written(kept->doc))->doc.settings.title, "Changed");
}

TEST(DocumentHeader, BrokenSecureLayersAreRefused) {
  const auto inner = HandDocument(30);
  auto packed = DeflateZlib(inner);
  packed.resize(packed.size() * 3 / 4);  // the stream stops early: a partial document
  auto cut = LayerStart();
  cut.u32(uint32_t(inner.size()));
  cut.u32(uint32_t(packed.size()));
  cut.raw(packed);

  auto impossible = LayerStart();  // four bytes cannot inflate to 4 GB
  impossible.u32(0xFFFFFFFF);
  impossible.u32(4);
  // Four zero bytes of packed data stand for the tiny stream.
  impossible.u32(0);

  auto missing = LayerStart();  // more packed bytes announced than exist
  missing.u32(100);
  missing.u32(50);
  missing.raw(std::vector<uint8_t>(10, 1));

  auto missingPlain = LayerStart();  // more plain bytes announced than exist
  missingPlain.u32(0xFFFFFF00);
  missingPlain.u32(0);
  missingPlain.raw(std::vector<uint8_t>(10, 1));

  std::vector<uint8_t> deep = inner;  // five layers, one more than a document may have
  for (int i = 0; i < 5; ++i) {
    auto w = LayerStart();
    w.u32(uint32_t(deep.size()));
    w.u32(0);
    w.raw(deep);
    deep = w.take();
  }

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
    // The cut stream may or may not count as truncated, depending on where the inflate stops.
    int truncated;  // -1: either
    // True when enough of the inner document was unpacked for its title to be read.
    bool titleRead;
  } cases[] = {
      {"inflate fails", cut.take(), {kSecureFailed}, -1, true},
      {"impossible size", impossible.take(), {kSecureFailed}, 0, false},
      {"packed bytes missing", missing.take(), {kSecureFailed}, 1, false},
      {"plain bytes missing", missingPlain.take(), {kSecureFailed}, 1, false},
      {"five layers", deep, {kCorrupted}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = ReadBytes(c.bytes);
    ASSERT_GE(r->outcome.messages.size(), 1u);
    EXPECT_EQ(r->outcome.messages.front(), c.messages.front());
    // A partly unpacked document can report further messages after the first, so only the first is
    // compared for it.
    if (!c.titleRead) {
      EXPECT_EQ(r->outcome.messages, c.messages);
    }
    if (c.truncated >= 0) {
      EXPECT_EQ(r->outcome.truncated, c.truncated == 1);
    }
    // "Untitled" is the title a document keeps when no header was read.
    EXPECT_EQ(r->doc.settings.title, c.titleRead ? "Hand" : "Untitled");
  }
}

// A version-7 document has no secure value: the title string follows the magic directly.
TEST(DocumentHeader, Version7ContinuesWithTheTitleAfterTheMagic) {
  Document doc;
  doc.version = 7;
  doc.magic = "Kestrelix7";
  doc.settings.title = "T";
  const auto bytes = Written(doc);
  // The magic takes eleven bytes (a length byte and ten characters), so the title's length byte 1
  // and its "T" are at offsets 11 and 12.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 11, bytes.begin() + 13), (std::vector<uint8_t>{1, 'T'}));
}

// In a version-8 header, the third of these nine integers is the backdrop flag and the last is the
// has-image flag.
TEST(DocumentHeader, BackdropImageOnlyWhenEnabledAndPresent) {
  for (int enabled : {0, 1}) {
    for (int hasImage : {0, 1}) {
      SCOPED_TRACE("enabled " + std::to_string(enabled) + " image " + std::to_string(hasImage));
      ByteWriter w;
      w.string("Kestrelix8");
      // The image block is only read when both flags are set. A title of "After" read correctly
      // afterwards shows that no more and no fewer bytes were read.
      for (int32_t x : {1, 0, enabled, 0x123456, 1, 1, 0, 0, hasImage}) w.i32(x);
      if (enabled && hasImage) {
        w.u32(0);  // raw
        w.raw(std::vector<uint8_t>{1, 2, 3});
      }
      w.string("After");
      const auto bytes = w.take();
      auto r = ReadBytes(bytes);
      EXPECT_EQ(r->doc.settings.title, "After");
      EXPECT_EQ(r->doc.settings.backdropImage.has_value(), enabled && hasImage);
      if (enabled && hasImage) {
        EXPECT_EQ(r->doc.settings.backdropImage->pixels.rgb, (std::vector<uint8_t>{1, 2, 3}));
      }
    }
  }
}

// A version-4 title is stored as a wide string. Each character is converted to one byte of the
// code page.
TEST(DocumentHeader, WideStringsAreConvertedToTheCodePage) {
  ByteWriter w;
  w.string("Kestrelix4");
  w.wideString(u"Gr\u00FC\u00DFe \u20AC");
  auto r = ReadBytes(w.take());
  // The two-character string literals are split so that "e" is not read as part of the hex escape
  // before it.
  EXPECT_EQ(r->doc.settings.title, "Gr\xFC\xDF" "e \x80");
  EXPECT_TRUE(r->outcome.truncated);  // the rest of the header is missing
}

// Values the reader normalises are written back as they were stored.
TEST(DocumentHeader, NormalisedSettingsWriteBackAsStored) {
  const struct {
    int32_t showCaption, alwaysOnTop, noBackground;
    uint32_t displayModeRequest;
    const char* profile;
    int32_t windowLayer;
    int32_t backdropEnabled;
    int32_t expectNoBackground, expectRequest;
    bool expectForced;
    const char* expectProfile;
    bool expectDesktop;
  } cases[] = {
      {0, 0, 1, 0, "", 2, 0, 1, 0, false, "KSX", true},
      {1, 0, 1, 1, "Mine", 2, 1, 0, 1, false, "Mine", false},
      {0, 1, 5, 2, "KSX", 1, 0, 0, 1, true, "KSX", false},
      {0, 0, 0, 0xFFFFFFFF, "x", 3, 0, 0, 1, true, "x", false},
  };
  // The model's settings are derived from the stored values here using the same rules the reader
  // is expected to apply. Both sets are written, and the read-back must match the expectations in
  // the case rows.
  for (const auto& c : cases) {
    Document model;
    model.settings.showCaption = c.showCaption;
    model.settings.alwaysOnTop = c.alwaysOnTop;
    model.settings.backdropEnabled = c.backdropEnabled;
    model.settings.backdropHasImage = 0;
    // Stored values are given as a document would carry them.
    model.unused.storedNoBackground = c.noBackground;
    model.unused.storedDisplayModeRequest = int32_t(c.displayModeRequest);
    model.unused.storedProfileSection = c.profile;
    model.unused.storedWindowLayer = c.windowLayer;
    model.settings.noBackground = c.noBackground;
    // The stored request is unsigned, so 0xFFFFFFFF also counts as larger than 1. It is limited to
    // 1 and marked as forced.
    model.settings.displayModeRequest = c.displayModeRequest > 1 ? 1 : int32_t(c.displayModeRequest);
    model.settings.displayModeForced = c.displayModeRequest > 1;
    model.settings.profileSection = *c.profile ? c.profile : "KSX";
    model.settings.windowLayer = c.windowLayer == 2 ? 0 : c.windowLayer;
    // Window layer 2 turns into desktop mode only while the backdrop is off. Either way the layer
    // itself reads back as 0.
    model.settings.desktopMode = c.windowLayer == 2 && !c.backdropEnabled;
    const auto bytes = Written(model);
    auto r = ReadBytes(bytes);
    const DocumentSettings& s = r->doc.settings;
    // Per the case rows, a stored noBackground of 1 or 5 reads as 0 once the caption is shown or
    // the window is always on top.
    EXPECT_EQ(s.noBackground, c.expectNoBackground);
    EXPECT_EQ(s.displayModeRequest, c.expectRequest);
    EXPECT_EQ(s.displayModeForced, c.expectForced);
    EXPECT_EQ(s.profileSection, c.expectProfile);
    EXPECT_EQ(s.desktopMode, c.expectDesktop);
    EXPECT_EQ(s.windowLayer, c.windowLayer == 2 ? 0 : c.windowLayer);
    // The raw stored values survive the read in the document's unused fields. This is what lets
    // the write-back below match the input byte for byte.
    EXPECT_EQ(r->doc.unused.storedNoBackground, c.noBackground);
    EXPECT_EQ(uint32_t(r->doc.unused.storedDisplayModeRequest), c.displayModeRequest);
    EXPECT_EQ(r->doc.unused.storedProfileSection, c.profile);
    EXPECT_EQ(r->doc.unused.storedWindowLayer, c.windowLayer);
    EXPECT_EQ(Written(r->doc), bytes);
  }
}

// A full version-30 read first sets values that an old document does not store. The version-2 read
// into the same document must leave these values alone.
TEST(DocumentHeader, OlderDocumentsKeepSettingsTheyDoNotStore) {
  Document doc;
  ReadDocument(HandDocument(30), doc);
  ASSERT_EQ(doc.settings.maximizeBox, 1);
  ASSERT_EQ(doc.settings.displayMode, 2);
  ASSERT_EQ(doc.pages.masterPage->name, "MP");
  ByteWriter w;  // a version-2 document with no pages: it has no master records either
  w.string("Kestrelix2");
  w.string("Old");
  for (int i = 0; i < 4; ++i) w.i32(0);
  w.u32(0);  // pages
  w.u32(0);  // shape points
  for (int i = 0; i < 3; ++i) w.string("");
  w.i32(0);  // no mask
  for (int i = 0; i < 5; ++i) w.i32(0);
  // The middle two values are the page width and height.
  for (int32_t x : {0, 320, 200, 0}) w.i32(x);
  for (int i = 0; i < 5; ++i) w.string("");
  w.i32(0);
  const ReadOutcome out = ReadDocument(w.take(), doc);
  EXPECT_FALSE(out.truncated);
  EXPECT_EQ(doc.version, 2);
  EXPECT_EQ(doc.settings.title, "Old");
  EXPECT_EQ(doc.settings.pageWidth, 320);
  EXPECT_EQ(doc.settings.maximizeBox, 1);
  EXPECT_EQ(doc.settings.displayMode, 2);
  EXPECT_EQ(doc.settings.noBackground, 1);  // not stored before version 9; nothing clears it here
  EXPECT_TRUE(doc.pages.pages.empty());
  // The master page is replaced by the default one, even though the old document stores none.
  EXPECT_EQ(doc.pages.masterPage->name, "Master Page 000");
  EXPECT_TRUE(doc.pages.embeddedFiles.entries.empty());
}

// The back buffer is made from the page size: one no buffer can take (a damaged
// header, or simply too large) is refused before anything is allocated.
TEST(DocumentHeader, PageSizesNoBufferCanTakeAreCorrupted) {
  struct Case {
    int32_t width, height;
    bool fits;
  };
  // A width of 16384 passes with a height of 1144 but not with 1145. A width of 16385 fails even
  // with a height of 1. A negative width is not refused here.
  const Case cases[] = {
      {320, 200, true},        {16384, 1144, true},       {-5, 7, true},
      {16385, 1, false},       {16384, 1145, false},      {100000, 100000, false},
      {1668771688, 23425889, false},
  };
  for (const Case& c : cases) {
    ByteWriter w;  // a version-2 document with no pages
    w.string("Kestrelix2");
    w.string("Old");
    for (int i = 0; i < 4; ++i) w.i32(0);
    w.u32(0);
    w.u32(0);
    for (int i = 0; i < 3; ++i) w.string("");
    w.i32(0);
    for (int i = 0; i < 5; ++i) w.i32(0);
    for (int32_t x : {0, c.width, c.height, 0}) w.i32(x);
    for (int i = 0; i < 5; ++i) w.string("");
    w.i32(0);
    Document doc;
    const ReadOutcome out = ReadDocument(w.take(), doc);
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // A refused size ends the read as a cut document with the corrupted message.
    EXPECT_EQ(out.truncated, !c.fits);
    EXPECT_EQ(out.messages, c.fits ? std::vector<std::string>{} : std::vector<std::string>{kCorrupted});
    // After a refusal, the page size keeps its default of 100 by 100.
    EXPECT_EQ(doc.settings.pageWidth, c.fits ? c.width : 100);
    EXPECT_EQ(doc.settings.pageHeight, c.fits ? c.height : 100);
  }
}

}  // namespace
}  // namespace ksx
