/*
 * Builds documents of any version byte by byte with ByteWriter, so reader tests can feed
 * ReadDocument input that never passed through the writer, and compares read models field by
 * field. HandDocument writes the header and settings, then calls HandPageRecord for the single
 * page, and from version 3 for two master pages. HandPageRecord calls HandObjectRecord for each
 * HandObject, and pages and objects call HandScript for their scripts. The version v gates each
 * optional block with a `v >= n` test, and the gated blocks sit at the places where the reader
 * expects them. HandObject and HandCounts let a test change single stored values or make a stored
 * count disagree with what follows it. SamePage and SameDocument return gtest assertion results
 * that name the first part that differs, and ReadBytes wraps ReadDocument.
 */
#pragma once
// Documents written byte by byte in the stored layout, independently of the writer,
// and a comparison of whole models.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "document/document.h"
#include "document/document_reader.h"
#include "document/document_writer.h"

namespace ksx::testing {

inline std::vector<uint8_t> Take(ByteWriter& w) { return w.take(); }

// Statements given by their object argument; an empty list is an empty script.
// `count` replaces the stored statement count.
inline void HandScript(ByteWriter& w, std::vector<std::string> args, std::optional<uint32_t> count = {}) {
  // The count is written before the statements, so an override leaves it out of step with the
  // records that follow: count 5 with one argument stores a single statement where five are
  // announced.
  w.u32(count.value_or(uint32_t(args.size())));
  for (const std::string& a : args) {
    w.i32(0);  // Hide
    // Every statement gets the same nine fields: kind 0, the object argument, two empty strings,
    // "spare", then 7, 1, 0.5 and 0; only the argument tells one test statement from another.
    w.string(a);
    w.string("");
    w.string("");
    w.string("spare");
    w.i32(7);
    w.i32(1);
    w.f64(0.5);
    w.i32(0);
  }
  // The -1 closes every script, so an empty script is stored as a zero count followed by -1.
  w.i32(-1);
}

// Values HandObjectRecord writes for one object; the defaults are different numbers, so a field
// read into the wrong place shows up when models are compared.
struct HandObject {
  int32_t marker = 0;  // negative: the new record form
  int32_t kind = 1;
  Rect rect{1, 2, 30, 40};
  std::string name = "Obj";
  std::array<int32_t, 5> params{11, 12, 13, 14, 15};
  int32_t isReference = 0;
  int32_t style3 = 33;
  // colourC and colourD are written unchanged; the versions test expects the reader to replace
  // both for kind 11 before version 24.
  uint32_t colourC = 0x00C0C0C0;
  uint32_t colourD = 0x00102030;
  int32_t option2 = 22, option4 = 24, option5 = 25, option6 = 26, option7 = 27;
  double opacity = 0.25;
  std::vector<uint8_t> picture3;  // raw pixels of a 2 × 1 picture, when given
  std::string face = "Tahoma";
  std::array<uint8_t, 7> flags{1, 0, 5, 0, 1, 0, 2};  // V1, V2, V3, V4, V6, V7, V9 as stored
  int32_t timerId = 42;
  // Written, with its length first, only when kind is 16 and v is at least 7.
  std::vector<uint8_t> gif{1, 2, 3, 4, 5};
  std::vector<uint8_t> metafileBits;  // a metafile block follows when given
  std::vector<uint8_t> picture2;      // the block of picture 2, after its present value, when given
  // Stored counts that differ from the lists written.
  std::optional<uint32_t> pointCount, memberCount, statementCount;
};

// Writes one object record in the reader's order for version v; the blocks gated on v and on the
// form are skipped entirely, not zero-filled, so the record's length depends on v, marker, kind
// and isReference.
inline void HandObjectRecord(ByteWriter& w, int32_t v, const HandObject& o) {
  for (const char* s : {"tgt", "par", "x1", "x2", "x3"}) w.string(s);
  w.i32(3);
  // The marker is written only when negative, so a negative value in this place marks the new form
  // and the kind follows it; a negative kind is therefore only readable after a marker.
  if (o.marker < 0) w.i32(o.marker);
  w.i32(o.kind);
  for (int32_t c : {o.rect.left, o.rect.top, o.rect.right, o.rect.bottom}) w.i32(c);
  w.string(o.name);
  for (int32_t p : o.params) w.i32(p);
  w.string("hover");
  w.string("press");
  w.i32(9);
  w.i32(10);
  // From version 2 a second press target and action follow; the versions test reads them back as
  // "press211".
  if (v >= 2) {
    w.string("press2");
    w.i32(11);
  }
  w.i32(1);  // clickable
  w.i32(o.isReference);
  // A reference object (isReference not 0) stores no styles, colours, pictures or mask, going
  // straight to the point count.
  if (o.isReference == 0) {
    w.i32(31);
    w.i32(32);
    w.i32(o.style3);
    w.u32(0x0000FF);
    w.u32(0x00FF00);
    w.u32(o.colourC);
    // Picture 1 is present, 2 wide and 1 high, so 2 × 1 × 3 = 6 pixel bytes follow.
    w.u32(1);  // picture 1: raw 2 × 1
    w.u32(2);
    w.u32(1);
    w.raw(std::vector<uint8_t>{10, 11, 12, 13, 14, 15});
    // The picture2 bytes follow the present flag exactly as given, so the caller supplies a whole
    // block in the layout the reader expects.
    if (o.picture2.empty()) {
      w.u32(0);
    } else {
      w.u32(1);
      w.raw(o.picture2);
    }
    // Picture 3 uses the same 2 × 1 header as picture 1, so picture3 has to hold six bytes.
    if (o.picture3.empty()) {
      w.u32(0);
    } else {
      w.u32(1);
      w.u32(2);
      w.u32(1);
      w.raw(o.picture3);
    }
    for (int32_t e : {41, 42, 43, 44}) w.i32(e);
    for (const char* s : {"a1", "a2", "a3"}) w.string(s);
    for (int32_t e : {51, 52, 53, 54, 55, 56}) w.i32(e);
    if (v >= 21) {
      w.u32(1);  // mask: 1 × 1, second form method 2
      w.u32(1);
      w.u32(1);
      w.u32(2);
      w.raw(std::vector<uint8_t>{90, 91, 92});
    }
  }
  // The default count 2 goes with the four values that follow; a pointCount override breaks that
  // match without writing more values.
  w.u32(o.pointCount.value_or(2));
  for (int32_t c : {1, 2, 3, 4}) w.i32(c);
  // From version 22 one extra point (5, 6) and the values 61 and 62 follow; the versions test
  // reads back a size of 1 and 62, giving "162".
  if (v >= 22) {
    w.u32(1);
    w.i32(5);
    w.i32(6);
    w.i32(61);
    w.i32(62);
  }
  for (int32_t x : {0, 1, 1, 21, o.option2, 23, o.option4, o.option5, o.option6}) w.i32(x);
  w.f64(o.opacity);
  w.i32(o.option7);
  w.u32(o.colourD);
  w.string("Caption");
  w.u32(o.memberCount.value_or(2));
  w.string("m1");
  w.string("m2");
  for (int32_t x : {16, 7, 0, 0, 700}) w.i32(x);
  for (uint8_t b : {1, 0, 0, 0, 3, 2, 1, 34}) w.u8(b);
  w.string(o.face);
  // With bits given: flag 1, 24 bytes of 0x5A, then the bit count and the bits; otherwise only a 0
  // flag.
  if (o.metafileBits.empty()) {
    w.u32(0);
  } else {
    w.u32(1);
    w.raw(std::vector<uint8_t>(24, 0x5A));
    w.u32(uint32_t(o.metafileBits.size()));
    w.raw(o.metafileBits);
  }
  // Scripts 1 to 3 exist only in the new form and only from version 4; the middle one takes
  // statementCount so a test can overstate it.
  if (o.marker < 0 && v >= 4) {
    HandScript(w, {});
    HandScript(w, {"play"}, o.statementCount);
    HandScript(w, {"three"});
  }
  // Kind 16 from version 7 adds a timer id and a length-prefixed GIF block, read back in the
  // versions test as "425" (42 and five bytes).
  if (v >= 7 && o.kind == 16) {
    w.i32(o.timerId);
    w.u32(uint32_t(o.gif.size()));
    w.raw(o.gif);
  }
  // From version 12 a comment flag and its text follow.
  if (v >= 12) {
    w.i32(1);
    w.string("tip");
  }
  // Scripts 4 and 5 come from version 15 and script 6 from version 16.
  if (v >= 15) {
    HandScript(w, {"stop"});
    HandScript(w, {});
  }
  if (v >= 16) HandScript(w, {"six"});
  // From version 23 the first six flag bytes are spread among fixed values (7, 8, 150 and a
  // colour); the seventh joins only from version 24.
  if (v >= 23) {
    w.u8(o.flags[0]);
    w.i32(7);
    w.i32(8);
    w.u8(o.flags[1]);
    w.u8(o.flags[2]);
    w.u8(o.flags[3]);
    w.i32(150);
    w.u8(o.flags[4]);
    w.u8(o.flags[5]);
    w.u32(0x00ABCDEF);
  }
  if (v >= 24) w.u8(o.flags[6]);
}

// Writes one page record: fixed settings, objectCount, one record for each object, then blocks
// gated on v.
inline void HandPageRecord(ByteWriter& w, int32_t v, const std::string& name, const std::vector<HandObject>& objects,
                           std::optional<uint32_t> objectCount = {}) {
  w.string(name);
  w.i32(5);
  w.string("k3");
  w.i32(6);
  w.i32(3);  // cursor 2
  w.i32(0);
  w.i32(1);
  w.u32(0x00FF00);
  w.i32(1);
  w.i32(0x5900);
  // The loop always writes every object, so an objectCount override announces more or fewer
  // records than are present.
  w.u32(objectCount.value_or(uint32_t(objects.size())));
  for (const HandObject& o : objects) HandObjectRecord(w, v, o);
  w.string("t.dat");
  w.string("u1");
  w.string("u2");
  w.i32(1);
  w.i32(8);
  w.i32(9);
  w.i32(10);
  w.i32(4);
  w.i32(700);
  // The enter script appears from version 4 and the exit script from version 19.
  if (v >= 4) HandScript(w, {"enter"});
  // From version 11 the transition block is added; the versions test reads 71, 73, the three data
  // bytes and 85 back as "7173385".
  if (v >= 11) {
    w.i32(71);
    w.i32(72);
    w.u32(3);  // transition data, stored plain
    w.u32(0);
    w.raw(std::vector<uint8_t>{7, 8, 9});
    w.i32(73);
    w.i32(74);
    for (int32_t x : {81, 82, 83, 84, 85}) w.i32(x);
  }
  if (v >= 19) HandScript(w, {"exit"});
}

// The objects of the fixture page: one of each kind the version fix-ups touch, a
// reference, an animation and a metafile.
inline std::vector<HandObject> HandObjects() {
  // Tests compare the first page against HandObjects().size(), so adding an object here changes
  // that expected count.
  std::vector<HandObject> objects(9);
  // Only the first two objects take the new form; the other seven exercise the old form.
  objects[0].marker = -1;
  objects[0].name = "Text";
  objects[1].marker = -1;
  objects[1].kind = 12;
  objects[1].name = "Video";
  // Six pixel bytes for the 2 × 1 picture; before version 23 the versions test expects the reader
  // to replace them with 245, 245, 245, 55, 55, 55.
  objects[1].picture3 = {10, 200, 1, 2, 3, 4};
  objects[2].kind = 11;
  objects[2].name = "Button";
  objects[3].kind = 29;
  objects[3].name = "List";
  objects[4].kind = 6;
  objects[4].name = "Line";
  // The versions test expects this rect to read as 14,14,47,47 before version 25, as 10,10,51,51
  // in version 25, and unchanged from version 26.
  objects[4].rect = {10, 10, 50, 50};
  objects[5].kind = 22;
  objects[5].name = "Edit";
  objects[6].isReference = 1;
  objects[6].name = "Ref";
  objects[7].kind = 16;
  objects[7].name = "Gif";
  objects[8].kind = 14;
  objects[8].name = "Meta";
  objects[8].metafileBits = {1, 2, 3};
  return objects;
}

// Stored counts that differ from what follows them.
struct HandCounts {
  // Each count that is given replaces the stored page, first-page object or value count.
  std::optional<uint32_t> pages, objects, values;
};

// A whole document of version v with distinctive values in every field.
inline std::vector<uint8_t> HandDocument(int32_t v, const std::vector<HandObject>& objects = HandObjects(),
                                         const HandCounts& counts = {}) {
  ByteWriter w;
  // The magic is "Kestrelix" plus the version digits; the truncation test derives where the magic
  // ends from this same text.
  w.string("Kestrelix" + std::to_string(v));
  // From version 13 a u32 follows the magic; it is 0 here, and the truncation test writes 1 in
  // this place and wraps a whole document after it.
  if (v >= 13) w.u32(0);
  if (v >= 8) {
    w.i32(0);         // dragWindow
    w.i32(2);         // backdropDisplay
    w.i32(0);         // backdropEnabled: the image flag below brings no image
    w.u32(0x112233);  // backdropColour
    w.i32(0);
    w.i32(0);
    w.i32(2);  // windowLayer: desktop mode
    // From version 10 backdropFullScreen sits between windowLayer and kioskMode.
    if (v >= 10) w.i32(1);
    w.i32(1);  // kioskMode
    w.i32(1);  // backdropHasImage
  }
  w.string("Hand");
  w.i32(0);  // no caption
  w.i32(1);
  w.i32(77);
  w.i32(1);
  if (v >= 7) w.string("after");
  // The default page count 1 matches the single page written below.
  w.u32(counts.pages.value_or(1));
  HandPageRecord(w, v, "P1", objects, counts.objects);
  w.u32(1);
  w.i32(-3);
  w.i32(4);
  // From version 3 two empty pages named "MP" and "ML" follow; older versions keep the default
  // master names.
  if (v >= 3) {
    HandPageRecord(w, v, "MP", {});
    HandPageRecord(w, v, "ML", {});
  }
  for (const char* s : {"s1", "s2", "s3"}) w.string(s);
  w.i32(1);  // a 2 × 1 window-shape mask
  w.i32(2);
  w.i32(1);
  w.u32(2);
  // Two mask bytes, one for each cell of the 2 × 1 shape.
  w.raw(std::vector<uint8_t>{0, 255});
  for (int32_t x : {91, 92, 93, 94, 95}) w.i32(x);
  if (v >= 7) {
    w.u32(1);  // one MOD entry, kept in memory
    w.u32(2);
    w.u32(3);
    // From version 11 an extra 0 sits before the entry's three bytes.
    if (v >= 11) w.u32(0);
    w.raw(std::vector<uint8_t>{4, 5, 6});
    w.string("snd");
  }
  w.i32(99);
  w.i32(640);
  w.i32(480);
  w.i32(1);
  w.string("low.ksd");
  w.string("LowPage");
  for (const char* s : {"l1", "l2", "l3"}) w.string(s);
  w.i32(98);
  // From version 5 rememberPosition (1) and the profile section name are stored.
  if (v >= 5) {
    w.i32(0);
    w.i32(1);
    w.string("MySection");
  }
  if (v >= 6) w.i32(0);
  if (v >= 9) w.i32(1);  // noBackground stays: no caption, not on top
  if (v >= 12) {
    w.i32(121);
    w.i32(122);
  }
  if (v >= 13) {
    w.u32(3);  // display mode request: forced
    w.i32(2);
    w.i32(0);
  }
  if (v >= 14) {
    // Two values, 1 and 2, then a zero count for a second list; the versions test reads this back
    // as "1,2/".
    w.u32(counts.values.value_or(2));
    w.i32(1);
    w.i32(2);
    w.u32(0);
  }
  if (v >= 17)
    for (const char* s : {"v1", "v2", "v3", "v4", "v5", "v6"}) w.string(s);
  // Though version 29 brought it, this string sits right after the version 17 strings and before
  // the version 18 value.
  if (v >= 29) w.string("v7");
  if (v >= 18) w.i32(0);
  // From version 30 maximizeBox and resizable, both 1.
  if (v >= 30) {
    w.i32(1);
    w.i32(1);
  }
  if (v >= 19) {
    w.i32(5);
    w.i32(191);
    w.i32(192);
  }
  if (v >= 20) w.i32(9);
  return w.take();
}

// Checks the listed Page fields, then the objects in order through their == operator; it stops at
// the first difference and reports only the name of page a.
inline ::testing::AssertionResult SamePage(const Page& a, const Page& b) {
  if (a.name != b.name || a.backgroundColour != b.backgroundColour || a.backgroundImageOn != b.backgroundImageOn ||
      a.backgroundImage != b.backgroundImage || a.tileBackground != b.tileBackground ||
      a.useFirstPageBackground != b.useFirstPageBackground || a.useMasterBackground != b.useMasterBackground ||
      a.cursor != b.cursor || a.storedCursor != b.storedCursor || !(a.enterScript == b.enterScript) ||
      !(a.exitScript == b.exitScript) || a.transitionEffect != b.transitionEffect ||
      a.transitionDuration != b.transitionDuration || a.transitionFile != b.transitionFile ||
      a.transitionParam1 != b.transitionParam1 || a.transitionParam2 != b.transitionParam2 ||
      a.transitionParam3 != b.transitionParam3 || a.transitionParam4 != b.transitionParam4 ||
      a.transitionData != b.transitionData || a.kept2 != b.kept2 || a.kept3 != b.kept3 || a.kept4 != b.kept4 ||
      a.kept11 != b.kept11 || a.unusedTexts14 != b.unusedTexts14 || a.unusedValues16 != b.unusedValues16 ||
      a.kept17 != b.kept17 || a.unusedValues21 != b.unusedValues21)
    return ::testing::AssertionFailure() << "page " << a.name << " differs from " << b.name;
  if (a.objects.size() != b.objects.size())
    return ::testing::AssertionFailure() << "page " << a.name << " object count " << a.objects.size() << " vs "
                                         << b.objects.size();
  // Each object pointer is dereferenced, so both pages must hold non-null objects.
  for (size_t i = 0; i < a.objects.size(); ++i)
    if (!(*a.objects[i] == *b.objects[i]))
      return ::testing::AssertionFailure() << "page " << a.name << " object " << a.objects[i]->name << " differs";
  return ::testing::AssertionSuccess();
}

// Compares container fields, settings, unused header values, pages, master page and layer,
// page-section fields and store entries, in that order, stopping at the first difference.
inline ::testing::AssertionResult SameDocument(const Document& a, const Document& b) {
  if (a.magic != b.magic || a.version != b.version || a.secure != b.secure || a.secureLayers != b.secureLayers)
    return ::testing::AssertionFailure() << "container differs";
  if (!(a.settings == b.settings)) return ::testing::AssertionFailure() << "settings differ";
  if (!(a.unused == b.unused)) return ::testing::AssertionFailure() << "unused header values differ";
  const CPageManager &p = a.pages, &q = b.pages;
  if (p.pages.size() != q.pages.size()) return ::testing::AssertionFailure() << "page count differs";
  // Runs only after the sizes matched, so q.pages[i] is in range.
  for (size_t i = 0; i < p.pages.size(); ++i)
    if (auto r = SamePage(*p.pages[i], *q.pages[i]); !r) return r;
  if (auto r = SamePage(*p.masterPage, *q.masterPage); !r) return r;
  if (auto r = SamePage(*p.masterLayer, *q.masterLayer); !r) return r;
  if (p.pageCount != q.pageCount || p.shapePoints != q.shapePoints || p.hasMask != q.hasMask ||
      p.shapeMask != q.shapeMask || p.shapeMaskWidth != q.shapeMaskWidth || p.shapeMaskHeight != q.shapeMaskHeight ||
      p.unusedTexts != q.unusedTexts || p.unusedValues != q.unusedValues)
    return ::testing::AssertionFailure() << "page section differs";
  // Store entries are compared by kind, name, data and packed flag, position by position.
  const auto &e = p.embeddedFiles.entries, &f = q.embeddedFiles.entries;
  if (e.size() != f.size()) return ::testing::AssertionFailure() << "store size differs";
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].entryKind != f[i].entryKind || e[i].entryName != f[i].entryName || e[i].data != f[i].data ||
        e[i].packed != f[i].packed)
      return ::testing::AssertionFailure() << "store entry " << e[i].entryName << " differs";
  return ::testing::AssertionSuccess();
}

// ReadDocument fills doc in place; the pair is kept behind a unique_ptr, so the Document is never
// copied or moved afterwards.
struct Read {
  Document doc;
  ReadOutcome outcome;
};

inline std::unique_ptr<Read> ReadBytes(std::span<const uint8_t> bytes, const ReadOptions& options = {}) {
  auto r = std::make_unique<Read>();
  r->outcome = ReadDocument(bytes, r->doc, options);
  return r;
}

}  // namespace ksx::testing
