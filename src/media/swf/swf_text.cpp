/*
 * Turns font, static-text and edit-text tag bodies into Font, StaticText and EditTextDefinition
 * values. Glyph outlines between table offsets become ShapeGeometry that draws with one default
 * fill. ReadFontInfo reads one code per glyph already loaded, so it must follow ReadFont1 on the
 * same Font. Font::glyphFor then maps a character code to a glyph index by scanning the codes.
 */
#include "media/swf/swf_text.h"

namespace ksx::swf {
namespace {

// Glyph records select fill 1, which this single default fill style supplies. The style list is
// built once and shared.
ShapeGeometry GlyphGeometry(std::span<const uint8_t> bytes) {
  BitReader in(bytes);
  static const std::vector<ShapeStyles> kGlyphStyles{ShapeStyles{{FillStyle{}}, {}}};
  return BuildGeometry(kGlyphStyles, ReadPlainRecords(in));
}

// Glyph outlines between consecutive offsets within `shapes`.
std::vector<ShapeGeometry> ReadGlyphs(std::span<const uint8_t> shapes, const std::vector<uint32_t>& offsets, size_t end) {
  std::vector<ShapeGeometry> glyphs;
  for (size_t i = 0; i < offsets.size(); ++i) {
    const size_t from = offsets[i];
    // The last glyph ends at `end`: the body's size for DefineFont, the code-table offset for
    // DefineFont2.
    const size_t to = i + 1 < offsets.size() ? offsets[i + 1] : end;
    if (from > to || to > shapes.size()) {
      // A bad range still adds an empty glyph, so indices stay aligned with codes and advances.
      glyphs.emplace_back();
      continue;
    }
    glyphs.push_back(GlyphGeometry(shapes.subspan(from, to - from)));
  }
  return glyphs;
}

}  // namespace

std::optional<size_t> Font::glyphFor(uint16_t code) const {
  // Only indices present in both codes and glyphs are searched, and the first match wins.
  for (size_t i = 0; i < codes.size() && i < glyphs.size(); ++i)
    if (codes[i] == code) return i;
  return std::nullopt;
}

Font ReadFont1(std::span<const uint8_t> body) {
  Font font;
  BitReader in(body);
  const uint16_t first = in.u16();
  // The first offset is also the offset table's size at two bytes per entry, so 8 means 4 glyphs.
  // Below 2 there are none.
  if (!in.ok() || first < 2) return font;
  std::vector<uint32_t> offsets{first};
  for (size_t i = 1; i < first / 2u; ++i) offsets.push_back(in.u16());
  if (!in.ok()) return font;
  // Offsets count from the body start. This tag has no codes; ReadFontInfo supplies them.
  font.glyphs = ReadGlyphs(body, offsets, body.size());
  return font;
}

Font ReadFont2(std::span<const uint8_t> body, int version) {
  Font font;
  if (version == 3) font.emSquare = 20480;
  BitReader in(body);
  const uint8_t flags = in.u8();
  const bool hasLayout = flags & 0x80, wideOffsets = flags & 0x08, wideCodes = flags & 0x04;
  font.italic = flags & 0x02;
  font.bold = flags & 0x01;
  in.u8();  // language
  font.name = in.shortString();
  // A trailing NUL is trimmed from the name.
  if (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
  const size_t count = in.u16();
  const size_t tableStart = in.position();
  std::vector<uint32_t> offsets;
  for (size_t i = 0; i < count && in.ok(); ++i) offsets.push_back(wideOffsets ? in.u32() : in.u16());
  // The code-table offset also ends the last glyph's outline.
  const uint32_t codeTable = wideOffsets ? in.u32() : in.u16();
  if (!in.ok()) return font;
  // Offsets count from the start of the offset table.
  const auto shapes = body.subspan(tableStart);
  font.glyphs = ReadGlyphs(shapes, offsets, codeTable);
  // A code table past the data leaves codes and layout empty.
  if (codeTable > shapes.size()) return font;
  BitReader codes(shapes.subspan(codeTable));
  for (size_t i = 0; i < count; ++i) font.codes.push_back(wideCodes ? codes.u16() : codes.u8());
  // A short code table drops every code rather than keeping some.
  if (!codes.ok()) font.codes.clear();
  // Layout follows the codes in the same reader, so it is read even when the codes were cleared. A
  // short advance table is cleared.
  if (hasLayout) {
    font.ascent = codes.u16();
    font.descent = codes.u16();
    font.leading = codes.i16();
    for (size_t i = 0; i < count; ++i) font.advances.push_back(codes.i16());
    if (!codes.ok()) font.advances.clear();
  }
  return font;
}

void ReadFontInfo(std::span<const uint8_t> body, int version, Font& font) {
  BitReader in(body);
  // The name is replaced even when the codes fail to read. Its flag bits differ from
  // DefineFont2's.
  font.name = in.shortString();
  const uint8_t flags = in.u8();
  font.italic = flags & 0x04;
  font.bold = flags & 0x02;
  const bool wide = flags & 0x01;
  // Version 2 has a language byte here.
  if (version == 2) in.u8();
  std::vector<uint16_t> codes;
  for (size_t i = 0; i < font.glyphs.size(); ++i) codes.push_back(wide ? in.u16() : in.u8());
  // Codes are replaced only when every one was read.
  if (in.ok()) font.codes = std::move(codes);
}

StaticText ReadStaticText(std::span<const uint8_t> body, int version) {
  StaticText text;
  BitReader in(body);
  text.bounds = in.rect();
  text.matrix = in.matrix();
  const int glyphBits = in.u8();
  const int advanceBits = in.u8();
  TextRun style;
  // Style and x carry over between records. Each glyph's x is the pen position before its own
  // advance.
  double x = 0;
  while (in.ok()) {
    const uint8_t flags = in.u8();
    // A zero flags byte ends the records.
    if (flags == 0 || !in.ok()) break;
    if (flags & 0x08) style.fontId = in.u16();
    if (flags & 0x04) style.colour = version == 2 ? in.rgba() : in.rgb();
    if (flags & 0x01) x = in.i16();
    if (flags & 0x02) style.y = in.i16();
    // Height is read after the offsets even though the same flag brings the font id.
    if (flags & 0x08) style.height = in.u16();
    const int count = in.u8();
    TextRun run = style;
    run.glyphs.clear();
    for (int i = 0; i < count && in.ok(); ++i) {
      TextGlyph g;
      g.index = uint16_t(in.ub(glyphBits));
      g.x = x;
      x += in.sb(advanceBits);
      run.glyphs.push_back(g);
    }
    // Glyph entries are bit-packed, and each record resumes on a byte boundary.
    in.align();
    // A record cut short by the end of the data is dropped.
    if (in.ok()) text.runs.push_back(std::move(run));
  }
  return text;
}

EditTextDefinition ReadEditText(std::span<const uint8_t> body) {
  EditTextDefinition e;
  BitReader in(body);
  e.bounds = in.rect();
  const uint8_t a = in.u8(), b = in.u8();
  const bool hasText = a & 0x80, hasColour = a & 0x04, hasMaxLength = a & 0x02, hasFont = a & 0x01;
  e.wordWrap = a & 0x40;
  e.multiline = a & 0x20;
  e.password = a & 0x10;
  e.readOnly = a & 0x08;
  const bool hasFontClass = b & 0x80, hasLayout = b & 0x20;
  e.autoSize = b & 0x40;
  e.noSelect = b & 0x10;
  e.border = b & 0x08;
  e.html = b & 0x02;
  e.useOutlines = b & 0x01;
  if (hasFont) e.fontId = in.u16();
  // The font class name is read and discarded.
  if (hasFontClass) in.cstring();
  if (hasFont) e.height = in.u16();
  if (hasColour) e.colour = in.rgba();
  if (hasMaxLength) e.maxLength = in.u16();
  if (hasLayout) {
    // Out-of-range alignment values become Justify.
    e.align = TextAlign(std::min<uint8_t>(in.u8(), 3));
    e.leftMargin = in.u16();
    e.rightMargin = in.u16();
    e.indent = in.u16();
    e.leading = in.i16();
  }
  e.variable = in.cstring();
  if (hasText) e.initialText = in.cstring();
  return e;
}

}  // namespace ksx::swf
