// Page and object records, script blocks, and stored counts that cannot be true.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/script_block.h"
#include "reader_test_support.h"

namespace ksx {
namespace {

using testing::HandCounts;
using testing::HandDocument;
using testing::HandObject;
using testing::ReadBytes;

// Message the reader reports when the record structure cannot be true.
constexpr const char* kCorrupted = "This file is corrupted";

// Writes the document and fails the test on a write error, but still returns the bytes.
std::vector<uint8_t> Rewritten(const Document& doc) {
  WriteResult r = WriteDocument(doc);
  EXPECT_TRUE(r.error.empty()) << r.error;
  return r.bytes;
}

// Returns the first object of the first page. at() throws if the read produced neither.
const PageObject& OnlyObject(const Document& doc) { return *doc.pages.pages.at(0)->objects.at(0); }

// Per the cases, a negative marker sets the new form at any version. Script slots are only read
// from version 4 on, so the version-3 case has none. The kind itself may be negative and is kept
// as stored.
TEST(ObjectRecord, NegativeKindMarksTheNewFormThatCarriesScriptSlots) {
  const struct {
    int32_t marker, kind, version;
    bool scripts;
  } cases[] = {
      {-1, 3, 30, true}, {0, 3, 30, false}, {-1, 3, 3, false}, {-2, 13, 4, true}, {-1, -7, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.marker) + " " + std::to_string(c.kind) + " v" + std::to_string(c.version));
    HandObject o;
    o.marker = c.marker;
    o.kind = c.kind;
    const auto bytes = HandDocument(c.version, {o});
    auto r = ReadBytes(bytes);
    ASSERT_FALSE(r->outcome.truncated);
    const PageObject& obj = OnlyObject(r->doc);
    EXPECT_EQ(int32_t(obj.kind), c.kind);
    EXPECT_EQ(obj.newForm(), c.marker < 0);
    EXPECT_EQ(obj.script(2).statements.size(), c.scripts ? 1u : 0u);
    // The comment field comes after the slots and is only stored from version 12. Reading it
    // correctly proves the slots took exactly their bytes.
    if (c.version >= 12) {
      EXPECT_EQ(obj.comment, "tip");  // the fields after the slots are where they belong
    }
    EXPECT_EQ(Rewritten(r->doc), bytes);
  }
}

// Only isReference 0 has an appearance block. Any other value, 2 included, skips it and leaves the
// defaults: no picture, style 0 and white.
TEST(ObjectRecord, OnlyANonReferenceHasAnAppearanceBlock) {
  for (int32_t isReference : {0, 1, 2}) {
    SCOPED_TRACE(isReference);
    HandObject o;
    o.isReference = isReference;
    const auto bytes = HandDocument(30, {o});
    auto r = ReadBytes(bytes);
    ASSERT_FALSE(r->outcome.truncated);
    const PageObject& obj = OnlyObject(r->doc);
    EXPECT_EQ(obj.picture1.has_value(), isReference == 0);
    EXPECT_EQ(obj.style1, isReference == 0 ? 31 : 0);
    EXPECT_EQ(obj.colourA, isReference == 0 ? 0x0000FFu : Rgb(255, 255, 255));
    // The points and caption come after the block. They read correctly in every case, so skipping
    // the block does not shift the fields after it.
    EXPECT_EQ(obj.points, (std::vector<Point>{{1, 2}, {3, 4}}));
    EXPECT_EQ(obj.caption, "Caption");
    EXPECT_EQ(Rewritten(r->doc), bytes);
  }
}

// A face name of up to 31 characters is used. From 32 characters on, the font keeps "Arial", yet
// the write-back still reproduces the stored name.
TEST(ObjectRecord, FaceNamesLongerThanTheFieldAreIgnored) {
  const struct {
    size_t length;
    bool taken;
  } cases[] = {{0, true}, {31, true}, {32, false}, {300, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    HandObject o;
    o.face = std::string(c.length, 'N');
    const auto bytes = HandDocument(30, {o});
    auto r = ReadBytes(bytes);
    EXPECT_EQ(OnlyObject(r->doc).font.faceName, c.taken ? o.face : "Arial");
    EXPECT_EQ(Rewritten(r->doc), bytes);
  }
}

// The page cursor is the stored value minus one, floored at zero. INT32_MIN maps to 0 without
// wrapping.
TEST(PageRecord, CursorIsTheStoredValueLessOneButNotBelowZero) {
  const struct {
    int32_t stored, cursor;
  } cases[] = {{0, 0}, {1, 0}, {3, 2}, {18, 17}, {-5, 0}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    Document doc;
    doc.pages.pages.push_back(std::make_unique<Page>());
    doc.pages.pages[0]->storedCursor = c.stored;
    doc.pages.pages[0]->cursor = c.cursor;
    const auto bytes = Rewritten(doc);
    auto r = ReadBytes(bytes);
    EXPECT_EQ(r->doc.pages.pages.at(0)->cursor, c.cursor) << c.stored;
    // The raw stored value is kept beside the cursor, so 0 and 1, which both give cursor 0, each
    // write back as found.
    EXPECT_EQ(r->doc.pages.pages.at(0)->storedCursor, c.stored);
    EXPECT_EQ(Rewritten(r->doc), bytes);
  }
  Document changed;  // a cursor set in the model is stored one higher
  changed.pages.pages.push_back(std::make_unique<Page>());
  changed.pages.pages[0]->cursor = 5;
  // Here only the cursor is set, so the writer stores cursor plus one.
  EXPECT_EQ(ReadBytes(Rewritten(changed))->doc.pages.pages.at(0)->storedCursor, 6);
}

// Per statement, the block stores the kind, four strings (object argument, text, limit and spare
// text), a spare int, the argument count, a spare double and an ignored int. One trailer int comes
// after all statements.
TEST(ScriptBlock, ReadsEveryStoredFieldAndTheTrailer) {
  ByteWriter w;
  w.u32(2);
  for (int32_t kind : {99, 102}) {
    w.i32(kind);
    w.string("obj");
    w.string("i=1");
    w.string("5");
    w.string("sp");
    w.i32(-9);
    w.i32(2);
    w.f64(2.5);
    w.i32(77);
  }
  w.i32(123);  // written as -1 by the authoring tool, but kept as found
  const auto bytes = w.take();
  ByteReader in(bytes);
  Script script;
  script.statements.resize(5);  // whatever a script held before is replaced
  ASSERT_TRUE(ReadScriptBlock(in, script));
  // The reader takes every byte the block holds, the trailer included.
  EXPECT_TRUE(in.atEnd());
  ASSERT_EQ(script.statements.size(), 2u);
  const ScriptStatement& st = script.statements[1];
  EXPECT_EQ(st.kind, 102);
  EXPECT_EQ(st.objectArg, "obj");
  EXPECT_EQ(st.text, "i=1");
  EXPECT_EQ(st.limit, "5");
  EXPECT_EQ(st.spareText, "sp");
  EXPECT_EQ(st.spareInt, -9);
  EXPECT_EQ(st.argCount, 2);
  EXPECT_EQ(st.spareReal, 2.5);
  EXPECT_EQ(st.ignored, 77);
  EXPECT_FALSE(st.inComment);
  EXPECT_EQ(script.trailer, 123);
  ByteWriter out;
  WriteScriptBlock(out, script);
  // Writing the script back yields exactly the bytes it was read from.
  EXPECT_EQ(out.bytes(), bytes);

  ByteWriter huge;  // a count the bytes cannot hold is refused before anything is read
  huge.u32(0x40000000);
  huge.raw(std::vector<uint8_t>(64, 0));
  const auto hugeBytes = huge.take();
  ByteReader hugeIn(hugeBytes);
  EXPECT_FALSE(ReadScriptBlock(hugeIn, script));
  EXPECT_FALSE(hugeIn.ok());
  // On a refused count the earlier five statements are not left behind: the script ends up empty.
  EXPECT_TRUE(script.statements.empty());
}

// A count larger than the bytes could hold ends the read like a cut document; what
// was read in full stays.
TEST(DocumentRecords, CountsBeyondTheBytesLeftEndTheRead) {
  // Each of these objects, and each set of counts below, carries one count that cannot be true.
  // "Good" always comes first so that one object is read in full before the bad count.
  HandObject points, members, statements;
  points.pointCount = 0xFFFFFFFF;
  members.memberCount = 0x7FFFFFFF;
  statements.marker = -1;
  statements.statementCount = 0xFFFFFFF0;
  HandObject good;
  good.name = "Good";
  HandCounts pages, objects, values;
  pages.pages = 0xFFFFFFFF;
  objects.objects = 0xFFFFFFFF;
  values.values = 0x80000000;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t objectsKept;
  } cases[] = {
      {"pages", HandDocument(30, {good}, pages), 1},
      {"objects", HandDocument(30, {good}, objects), 1},
      {"points", HandDocument(30, {good, points}), 1},
      {"members", HandDocument(30, {good, members}), 1},
      {"statements", HandDocument(30, {good, statements}), 1},
      {"header values", HandDocument(30, {good}, values), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = ReadBytes(c.bytes);
    EXPECT_TRUE(r->outcome.truncated);
    EXPECT_EQ(r->outcome.messages, std::vector<std::string>{kCorrupted});
    ASSERT_GE(r->doc.pages.pages.size(), 1u);
    const Page& page = *r->doc.pages.pages[0];
    ASSERT_EQ(page.objects.size(), c.objectsKept);
    EXPECT_EQ(page.objects[0]->name, "Good");
    // The current page is still set to the first page after the read stops.
    EXPECT_EQ(r->doc.pages.currentPage, &page);
  }
}

TEST(DocumentRecords, ARefusedBlockEndsTheReadAtItsRecord) {
  HandObject good, refused, after;
  good.name = "Good";
  refused.name = "Refused";
  // Picture 2 in the packed second form with a method no reader knows: its length is unknown.
  refused.picture2 = {0xC0, 0x27, 0x09, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0};
  after.name = "After";
  auto r = ReadBytes(HandDocument(30, {good, refused, after}));
  EXPECT_TRUE(r->outcome.truncated);
  // The block's own error is reported first. The generic corrupted message follows exactly once.
  EXPECT_EQ(r->outcome.messages.front(), "Error 1001: Corrupted file");
  EXPECT_EQ(std::count(r->outcome.messages.begin(), r->outcome.messages.end(), kCorrupted), 1);
  ASSERT_EQ(r->doc.pages.pages.size(), 1u);
  ASSERT_EQ(r->doc.pages.pages[0]->objects.size(), 1u);
  // Neither the refused object nor the object after it is kept.
  EXPECT_EQ(r->doc.pages.pages[0]->objects[0]->name, "Good");
  // The page width comes after the page records, so it keeps its default of 100.
  EXPECT_EQ(r->doc.settings.pageWidth, 100);  // nothing after the refusal was read
}

}  // namespace
}  // namespace ksx
