/*
 * Reads and writes the page record and the page section, field by field in stored order. Later
 * fields depend on the document version: the enter script from 4, the transition block from 11 and
 * the exit script from 19; in the section, the masters from 3 and the embedded files from 7.
 * Reading ends at the first ByteReader failure. Set keeps a field's default when the read that fed
 * it failed, and a page cut short is kept only if it already holds objects read in full. Writing
 * follows the same order exactly, so a field added on one side must be added on the other at the
 * same place.
 */
#include "document/page_record.h"

#include <algorithm>
#include <memory>

#include "document/blocks.h"
#include "document/object_record.h"
#include "document/script_block.h"
#include "document/write_error.h"

namespace ksx {
namespace {

// The fewest bytes a page record takes (five empty strings and fifteen u32).
constexpr uint64_t kMinPageRecordBytes = 65;

// A record cut short keeps its defaults rather than the zeros a failed reader gives.
template <typename Field, typename Value>
void Set(const ByteReader& in, Field& field, Value value) {
  // `value` is read before this check, so every read still runs after a failure, but nothing is
  // assigned once the reader has failed.
  if (in.ok()) field = Field(value);
}

// Stored cursors count from 1, and 0 or below means the first: stored 3 gives 2, stored 0 or -5
// gives 0. The step through int64 keeps INT32_MIN from overflowing.
int32_t CursorFromStored(int32_t stored) { return int32_t(std::max<int64_t>(int64_t(stored) - 1, 0)); }

// A page cut short is kept when it already holds objects read in full.
bool ReadPageInto(ReadContext& ctx, std::unique_ptr<Page>& slot) {
  // Reading into a new page means a record that fails before any object leaves `slot` as it was:
  // null for a page, the fresh master for a master.
  auto page = std::make_unique<Page>();
  const bool complete = ReadPageRecord(ctx, *page);
  if (complete || !page->objects.empty()) slot = std::move(page);
  return complete;
}

}  // namespace

bool ReadPageRecord(ReadContext& ctx, Page& p) {
  ByteReader& in = ctx.in;
  const int32_t v = ctx.version;
  Set(in, p.name, in.string());
  Set(in, p.kept2, in.i32());
  Set(in, p.kept3, in.string());
  Set(in, p.kept4, in.i32());
  // The raw stored value is kept beside the derived cursor so the writer can reproduce it.
  const int32_t storedCursor = in.i32();
  if (in.ok()) {
    p.storedCursor = storedCursor;
    p.cursor = CursorFromStored(storedCursor);
  }
  Set(in, p.backgroundImageOn, in.i32());
  Set(in, p.useFirstPageBackground, in.i32());
  // backgroundImageOn decides whether a picture follows, so it must have been read before going
  // on.
  if (!in.ok()) return false;
  if (p.backgroundImageOn != 0) {
    p.backgroundImage = ReadBackgroundPicture(ctx);
    if (ctx.stopped()) return false;
  }
  Set(in, p.backgroundColour, in.u32());
  Set(in, p.tileBackground, in.i32());
  Set(in, p.kept11, in.i32());

  const uint32_t count = in.u32();
  if (!in.ok()) return false;
  p.objects.clear();
  p.objectsRemoved();
  // The reservation is capped by the bytes left, so a huge stored count cannot force a huge
  // allocation.
  p.objects.reserve(std::min<uint64_t>(count, in.remaining() / kMinObjectRecordBytes));
  for (uint32_t i = 0; i < count; ++i) {
    auto object = std::make_unique<PageObject>();
    // An object cut short is dropped, but the objects read before it stay on the page.
    if (!ReadObjectRecord(ctx, *object)) return false;
    p.objects.push_back(std::move(object));
  }

  Set(in, p.transitionFile, in.string());
  for (std::string& s : p.unusedTexts14) Set(in, s, in.string());
  Set(in, p.useMasterBackground, in.i32());
  for (int32_t& value : p.unusedValues16) Set(in, value, in.i32());
  Set(in, p.kept17, in.i32());
  Set(in, p.transitionEffect, in.i32());
  Set(in, p.transitionDuration, in.i32());
  // The version blocks below need a sound reader before they start.
  if (!in.ok()) return false;
  if (v >= 4) {
    Script script;
    if (!ReadScriptBlock(in, script)) return false;
    // The script is moved in only after a full read, so a failed block leaves the enter script
    // untouched.
    p.enterScript = std::move(script);
  }
  if (v >= 11) {
    Set(in, p.transitionParam1, in.i32());
    Set(in, p.transitionParam2, in.i32());
    if (!in.ok()) return false;
    p.transitionData = ReadDataBlock(ctx);
    if (ctx.stopped()) return false;
    Set(in, p.transitionParam3, in.i32());
    Set(in, p.transitionParam4, in.i32());
    for (int32_t& value : p.unusedValues21) Set(in, value, in.i32());
  }
  if (v >= 19) {
    Script script;
    if (!ReadScriptBlock(in, script)) return false;
    p.exitScript = std::move(script);
  }
  return in.ok();
}

void WritePageRecord(ByteWriter& out, const Page& p, int32_t v) {
  out.string(p.name);
  out.i32(p.kept2);
  out.string(p.kept3);
  out.i32(p.kept4);
  // The stored cursor is written back unchanged while the cursor still derives from it; otherwise
  // cursor + 1 is written. Stored 0 with cursor 0 writes 0 again, while a cursor changed to 4
  // writes 5.
  out.i32(CursorFromStored(p.storedCursor) == p.cursor ? p.storedCursor : int32_t(uint32_t(p.cursor) + 1));
  out.i32(p.backgroundImageOn);
  out.i32(p.useFirstPageBackground);
  if (p.backgroundImageOn != 0) {
    // A background flagged on but absent cannot be written in this layout; the WriteError ends the
    // write.
    if (!p.backgroundImage) throw WriteError("page '" + p.name + "': the background image is missing");
    WriteBackgroundPicture(out, *p.backgroundImage);
  }
  out.u32(p.backgroundColour);
  out.i32(p.tileBackground);
  out.i32(p.kept11);
  out.u32(uint32_t(p.objects.size()));
  for (const auto& object : p.objects) WriteObjectRecord(out, *object, v);
  out.string(p.transitionFile);
  for (const std::string& s : p.unusedTexts14) out.string(s);
  out.i32(p.useMasterBackground);
  for (int32_t value : p.unusedValues16) out.i32(value);
  out.i32(p.kept17);
  out.i32(p.transitionEffect);
  out.i32(p.transitionDuration);
  if (v >= 4) WriteScriptBlock(out, p.enterScript);
  if (v >= 11) {
    out.i32(p.transitionParam1);
    out.i32(p.transitionParam2);
    WriteDataBlock(out, p.transitionData);
    out.i32(p.transitionParam3);
    out.i32(p.transitionParam4);
    for (int32_t value : p.unusedValues21) out.i32(value);
  }
  if (v >= 19) WriteScriptBlock(out, p.exitScript);
}

void ReadPageSection(ReadContext& ctx, CPageManager& m) {
  ByteReader& in = ctx.in;
  // All pages are removed and the masters are fresh before anything is read, so a section that
  // fails early leaves no pages and empty masters.
  m.DeleteAllPages();
  m.ResetMasters();

  const uint32_t count = in.u32();
  if (!in.ok()) return;
  // pageCount keeps the announced count, capped at INT32_MAX, even when fewer pages are read.
  m.pageCount = int32_t(std::min<uint32_t>(count, INT32_MAX));
  m.pages.reserve(std::min<uint64_t>(count, in.remaining() / kMinPageRecordBytes));
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<Page> page;
    const bool complete = ReadPageInto(ctx, page);
    if (page) {
      m.pages.push_back(std::move(page));
      // The first page kept becomes the current page.
      if (!m.currentPage) m.currentPage = m.pages.front().get();
    }
    // An incomplete page ends the whole section; nothing after it is read.
    if (!complete) return;
  }

  const uint32_t pointCount = in.u32();
  // Each point takes 8 bytes, so a count larger than the bytes left fails the reader instead of
  // allocating; 100 bytes left allow at most 12 points.
  if (!in.ok() || pointCount > in.remaining() / 8) return in.fail();
  std::vector<Point> points(pointCount);
  for (Point& p : points) {
    p.x = in.i32();
    p.y = in.i32();
  }
  if (!in.ok()) return;
  // The shape is replaced only after every point was read.
  m.shapePoints = std::move(points);

  // Documents before version 3 carry no masters and keep the fresh ones from ResetMasters.
  if (ctx.version >= 3) {
    if (!ReadPageInto(ctx, m.masterPage)) return;
    if (!ReadPageInto(ctx, m.masterLayer)) return;
  }
  for (std::string& s : m.unusedTexts) Set(in, s, in.string());
  const int32_t hasMask = in.i32();
  if (!in.ok()) return;
  m.hasMask = hasMask;
  // Cleared even when hasMask is 0, so no earlier mask survives.
  m.shapeMask.clear();
  m.shapeMaskWidth = m.shapeMaskHeight = 0;
  if (hasMask != 0) {
    const int32_t width = in.i32();
    const int32_t height = in.i32();
    // The number of mask bytes comes from the stored count, not from width × height.
    auto mask = in.raw(in.u32());
    if (!in.ok()) return;
    // Width and height are applied only after the mask bytes were read.
    m.shapeMaskWidth = width;
    m.shapeMaskHeight = height;
    m.shapeMask.assign(mask.begin(), mask.end());
  }
  for (int32_t& value : m.unusedValues) Set(in, value, in.i32());
  // The embedded files are read only from version 7 on, and only if everything before them was
  // read.
  if (in.ok() && ctx.version >= 7) ReadStore(ctx, m.embeddedFiles);
}

void WritePageSection(ByteWriter& out, const CPageManager& m, int32_t v) {
  out.u32(uint32_t(m.pages.size()));
  for (const auto& page : m.pages) WritePageRecord(out, *page, v);
  out.u32(uint32_t(m.shapePoints.size()));
  for (const Point& p : m.shapePoints) {
    out.i32(p.x);
    out.i32(p.y);
  }
  if (v >= 3) {
    const Page fresh;
    // A missing master is written as a default Page so the section keeps its layout.
    WritePageRecord(out, m.masterPage ? *m.masterPage : fresh, v);
    WritePageRecord(out, m.masterLayer ? *m.masterLayer : fresh, v);
  }
  for (const std::string& s : m.unusedTexts) out.string(s);
  out.i32(m.hasMask);
  if (m.hasMask != 0) {
    out.i32(m.shapeMaskWidth);
    out.i32(m.shapeMaskHeight);
    out.u32(uint32_t(m.shapeMask.size()));
    out.raw(m.shapeMask);
  }
  for (int32_t value : m.unusedValues) out.i32(value);
  if (v >= 7) WriteStore(out, m.embeddedFiles, v);
}

}  // namespace ksx
