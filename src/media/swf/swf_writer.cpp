/*
 * Builds a movie file byte by byte. ShapeBuilder collects styles and absolute path steps, then
 * writes them as bit-packed shape records. TimelineWriter appends place, move, remove, action,
 * label and sound tags, and counts frames with showFrame. SwfWriter gives each define* call the
 * next id and appends its tag to the definitions. finish() then lays out the frame header, a
 * background tag, every definition and the main timeline's tags, ending with an end tag, and
 * compresses that body with zlib or LZMA if asked. Every tag goes through AppendTag, which picks
 * the short or long header.
 */
#include "media/swf/swf_writer.h"

#include <lzma.h>

#include <cmath>

#include "document/inflate.h"

namespace ksx::swf {
namespace {

// Tag codes as written into each tag header's upper ten bits.
constexpr uint16_t kShowFrame = 1, kDefineShape = 2, kDefineShape3 = 32, kSetBackground = 9, kDoAction = 12,
                   kDefineSound = 14, kStartSound = 15, kDefineLossless2 = 36, kDefineJpeg2 = 21, kPlace2 = 26,
                   kRemove2 = 28, kDefineText = 11, kDefineButton2 = 34, kDefineEditText = 37, kDefineSprite = 39,
                   kFrameLabel = 43, kDefineMorph = 46, kDefineFont2 = 48, kExportAssets = 56;

// Smallest bit count whose unsigned range holds `count`, because style indices run from 1 to
// count: 0 gives 0, 1 gives 1, 3 gives 2, 4 gives 3.
int BitsFor(size_t count) {
  int bits = 0;
  while ((size_t(1) << bits) <= count) ++bits;
  return bits;
}

void WriteFill(BitWriter& out, const FillStyle& f, int shapeVersion) {
  // Shape version 3 and up stores RGBA colours, earlier versions store RGB, in both fills and
  // gradient stops.
  auto colour = [&](Rgba c) { shapeVersion >= 3 ? out.rgba(c) : out.rgb(c); };
  switch (f.kind) {
    case FillKind::Solid:
      out.u8(0x00);
      colour(f.colour);
      break;
    case FillKind::Linear:
    case FillKind::Radial:
    case FillKind::Focal:
      // Radial and Focal are both written as the radial type 0x12, and no focal point is written.
      out.u8(f.kind == FillKind::Linear ? 0x10 : 0x12);
      out.matrix(f.matrix);
      // The stop count goes in one byte, so only the low eight bits of a larger count are kept.
      out.u8(uint32_t(f.gradient.stops.size()));
      for (const GradientStop& s : f.gradient.stops) {
        out.u8(s.ratio);
        colour(s.colour);
      }
      break;
    case FillKind::Bitmap:
      // Base type 0x40, plus 1 when the bitmap is clipped rather than repeated and plus 2 when it
      // is not smoothed: repeat and smooth give 0x40, clipped and unsmoothed give 0x43.
      out.u8(0x40 | (f.repeat ? 0 : 1) | (f.smooth ? 0 : 2));
      out.u16(f.bitmapId);
      out.matrix(f.matrix);
      break;
  }
}

// Runs the liblzma .lzma encoder at preset 6. Its 13-byte header is 5 property bytes followed by
// an 8-byte size. The properties are returned through `properties`, and the stream after the
// header is the result. The output buffer has a fixed size of 1.5 times the input plus 1024 bytes.
// Any end other than LZMA_STREAM_END gives an empty vector and leaves `properties` untouched.
std::vector<uint8_t> Lzma(const std::vector<uint8_t>& plain, std::vector<uint8_t>& properties) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&z, &options) != LZMA_OK) return {};
  std::vector<uint8_t> out(plain.size() + plain.size() / 2 + 1024);
  z.next_in = plain.data();
  z.avail_in = plain.size();
  z.next_out = out.data();
  z.avail_out = out.size();
  lzma_ret r = LZMA_OK;
  while (r == LZMA_OK) r = lzma_code(&z, LZMA_FINISH);
  out.resize(out.size() - z.avail_out);
  lzma_end(&z);
  if (r != LZMA_STREAM_END || out.size() < 13) return {};
  properties.assign(out.begin(), out.begin() + 5);
  return {out.begin() + 13, out.end()};
}

}  // namespace

// Bodies under 63 bytes pack their length into the low six bits, so code 26 with 10 bytes gives
// 26<<6|10 = 1674. Longer bodies put 0x3F there and a 32-bit length after it. A body of exactly 63
// bytes takes the long form, because 0x3F marks it.
void AppendTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body) {
  BitWriter w;
  if (body.size() < 0x3F) {
    w.u16(uint32_t(code) << 6 | uint32_t(body.size()));
  } else {
    w.u16(uint32_t(code) << 6 | 0x3F);
    w.u32(uint32_t(body.size()));
  }
  out.insert(out.end(), w.bytes.begin(), w.bytes.end());
  out.insert(out.end(), body.begin(), body.end());
}

// ---- shapes ----

uint16_t ShapeBuilder::addFill(const FillStyle& fill) {
  // Returns the 1-based style number that moveTo records. 0 stands for no fill.
  fills_.push_back(fill);
  return uint16_t(fills_.size());
}

uint16_t ShapeBuilder::addLine(uint16_t width, Rgba colour) {
  lines_.emplace_back(width, colour);
  return uint16_t(lines_.size());
}

// Only moveTo steps added after this call take these styles. Edges never carry styles.
ShapeBuilder& ShapeBuilder::use(uint16_t fill, uint16_t line) {
  fill_ = fill;
  line_ = line;
  return *this;
}

ShapeBuilder& ShapeBuilder::moveTo(int32_t x, int32_t y) {
  // Coordinates are absolute here; write() turns edges into deltas from the previous end point.
  steps_.push_back({ShapeRecord::StyleChange, 0, 0, x, y, fill_, line_, true});
  return *this;
}
ShapeBuilder& ShapeBuilder::lineTo(int32_t x, int32_t y) {
  steps_.push_back({ShapeRecord::Straight, 0, 0, x, y, 0, 0, false});
  return *this;
}
ShapeBuilder& ShapeBuilder::curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  steps_.push_back({ShapeRecord::Curve, cx, cy, x, y, 0, 0, false});
  return *this;
}
ShapeBuilder& ShapeBuilder::rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Closes the outline by drawing back to the starting corner.
  return moveTo(x0, y0).lineTo(x1, y0).lineTo(x1, y1).lineTo(x0, y1).lineTo(x0, y0);
}
// Eight quadratic segments of 45 degrees each. Each control point sits on the segment's mid-angle
// at 1/cos(22.5°) ≈ 1.082 times the radius, where the tangents at both end points meet. Every
// point is rounded to the nearest twip.
ShapeBuilder& ShapeBuilder::ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
  const double k = 1 / std::cos(M_PI / 8);
  auto at = [&](double angle, double scale, bool xAxis) {
    return int32_t(std::lround(xAxis ? cx + rx * scale * std::cos(angle) : cy + ry * scale * std::sin(angle)));
  };
  moveTo(cx + rx, cy);
  for (int i = 1; i <= 8; ++i) {
    const double a = i * M_PI / 4, c = a - M_PI / 8;
    curveTo(at(c, k, true), at(c, k, false), at(a, 1, true), at(a, 1, false));
  }
  return *this;
}

// Control points count as well as end points, so the box can be larger than the curve. It is then
// widened on every side by half the widest line style, even if no step uses that style; width 40
// adds 20. An empty builder gives a zero rect.
TwipsRect ShapeBuilder::bounds() const {
  if (steps_.empty()) return {};
  TwipsRect r{steps_[0].x, steps_[0].x, steps_[0].y, steps_[0].y};
  int32_t margin = 0;
  for (const auto& [width, colour] : lines_) margin = std::max<int32_t>(margin, width / 2);
  for (const Step& s : steps_) {
    r.xMin = std::min({r.xMin, s.x, s.kind == ShapeRecord::Curve ? s.cx : s.x});
    r.xMax = std::max({r.xMax, s.x, s.kind == ShapeRecord::Curve ? s.cx : s.x});
    r.yMin = std::min({r.yMin, s.y, s.kind == ShapeRecord::Curve ? s.cy : s.y});
    r.yMax = std::max({r.yMax, s.y, s.kind == ShapeRecord::Curve ? s.cy : s.y});
  }
  return {r.xMin - margin, r.xMax + margin, r.yMin - margin, r.yMax + margin};
}

void ShapeBuilder::write(BitWriter& out, int shapeVersion, bool withStyles) const {
  const int fillBits = withStyles ? BitsFor(fills_.size()) : 1;
  const int lineBits = withStyles ? BitsFor(lines_.size()) : 0;
  if (withStyles) {
    out.u8(uint32_t(std::min<size_t>(fills_.size(), 0xFE)));
    for (size_t i = 0; i < fills_.size() && i < 0xFE; ++i) WriteFill(out, fills_[i], shapeVersion);
    out.u8(uint32_t(std::min<size_t>(lines_.size(), 0xFE)));
    for (size_t i = 0; i < lines_.size() && i < 0xFE; ++i) {
      out.u16(lines_[i].first);
      shapeVersion >= 3 ? out.rgba(lines_[i].second) : out.rgb(lines_[i].second);
    }
  }
  out.ub(4, uint32_t(fillBits));
  out.ub(4, uint32_t(lineBits));
  int32_t px = 0, py = 0;
  for (const Step& s : steps_) {
    if (s.kind == ShapeRecord::StyleChange) {
      out.ub(1, 0);
      // Sets move-to and fill style 1, plus line style only when lines have index bits.
      out.ub(5, (lineBits ? 0x08 : 0) | 0x04 | 0x01);
      const int n = BitWriter::SignedBits({s.x, s.y});
      out.ub(5, uint32_t(n));
      out.sb(n, s.x);
      out.sb(n, s.y);
      out.ub(fillBits, withStyles ? s.fill : 1);
      if (lineBits) out.ub(lineBits, s.line);
    } else if (s.kind == ShapeRecord::Straight) {
      const int32_t dx = s.x - px, dy = s.y - py;
      // At least 2 bits, because the 4-bit field stores n − 2.
      const int n = std::max(2, BitWriter::SignedBits({dx, dy}));
      out.ub(1, 1);
      out.ub(1, 1);
      out.ub(4, uint32_t(n - 2));
      // General-line flag: both deltas follow, not just one axis.
      out.ub(1, 1);
      out.sb(n, dx);
      out.sb(n, dy);
    } else {
      // The control delta counts from the previous end point, and the anchor delta counts from the
      // control point.
      const int32_t cdx = s.cx - px, cdy = s.cy - py, adx = s.x - s.cx, ady = s.y - s.cy;
      const int n = std::max(2, BitWriter::SignedBits({cdx, cdy, adx, ady}));
      out.ub(1, 1);
      out.ub(1, 0);
      out.ub(4, uint32_t(n - 2));
      out.sb(n, cdx);
      out.sb(n, cdy);
      out.sb(n, adx);
      out.sb(n, ady);
    }
    px = s.x;
    py = s.y;
  }
  // A zero type bit and five zero flags make the end-of-shape record. The record stream is then
  // padded to a whole byte.
  out.ub(6, 0);
  out.align();
}

FillStyle SolidFill(Rgba c) {
  FillStyle f;
  f.colour = c;
  return f;
}

FillStyle GradientFill(FillKind kind, std::vector<GradientStop> stops, const Matrix& m) {
  FillStyle f;
  f.kind = kind;
  f.gradient.stops = std::move(stops);
  f.matrix = m;
  return f;
}

FillStyle BitmapFill(uint16_t bitmap, const Matrix& m, bool repeat) {
  FillStyle f;
  f.kind = FillKind::Bitmap;
  f.bitmapId = bitmap;
  f.matrix = m;
  f.repeat = repeat;
  return f;
}

// ---- timelines ----

TimelineWriter& TimelineWriter::place(uint16_t character, uint16_t depth, const Matrix& m, const std::string& name,
                                      uint16_t clipDepth, const std::vector<ClipActionSpec>& clipActions) {
  BitWriter w;
  // Flag bits: 0x02 character, 0x04 matrix, 0x20 name, 0x40 clip depth, 0x80 clip actions.
  w.u8(0x02 | 0x04 | (name.empty() ? 0 : 0x20) | (clipDepth ? 0x40 : 0) | (clipActions.empty() ? 0 : 0x80));
  w.u16(depth);
  w.u16(character);
  w.matrix(m);
  if (!name.empty()) w.cstring(name);
  if (clipDepth) w.u16(clipDepth);
  if (!clipActions.empty()) {
    // A reserved zero word, then the union of all event flags, then one record per handler
    // (events, byte size, code), ending with zero flags.
    w.u16(0);
    uint32_t all = 0;
    for (const ClipActionSpec& a : clipActions) all |= a.events;
    // Event flags are 32 bits from version 6 and 16 bits before that, so main_.version must be set
    // before placing.
    version >= 6 ? w.u32(all) : w.u16(all);
    for (const ClipActionSpec& a : clipActions) {
      version >= 6 ? w.u32(a.events) : w.u16(a.events);
      w.u32(uint32_t(a.actions.size()));
      w.raw(a.actions);
    }
    version >= 6 ? w.u32(0) : w.u16(0);
  }
  AppendTag(tags, kPlace2, w.bytes);
  return *this;
}

TimelineWriter& TimelineWriter::move(uint16_t depth, const Matrix& m, std::optional<ColourTransform> colour,
                                     std::optional<uint16_t> ratio) {
  BitWriter w;
  // 0x01 alters the object already at `depth` without naming a character. The colour transform and
  // ratio are written only when given.
  w.u8(0x01 | 0x04 | (colour ? 0x08 : 0) | (ratio ? 0x10 : 0));
  w.u16(depth);
  w.matrix(m);
  if (colour) w.colourTransform(*colour);
  if (ratio) w.u16(*ratio);
  AppendTag(tags, kPlace2, w.bytes);
  return *this;
}

TimelineWriter& TimelineWriter::remove(uint16_t depth) {
  // The depth is written in little-endian order.
  AppendTag(tags, kRemove2, {uint8_t(depth), uint8_t(depth >> 8)});
  return *this;
}

TimelineWriter& TimelineWriter::actions(const std::vector<uint8_t>& code) {
  AppendTag(tags, kDoAction, code);
  return *this;
}

TimelineWriter& TimelineWriter::label(const std::string& name) {
  BitWriter w;
  w.cstring(name);
  AppendTag(tags, kFrameLabel, w.bytes);
  return *this;
}

TimelineWriter& TimelineWriter::startSound(uint16_t sound, uint16_t loops) {
  BitWriter w;
  w.u16(sound);
  // The loop flag and count are written only for more than one loop.
  w.u8(loops > 1 ? 0x04 : 0);
  if (loops > 1) w.u16(loops);
  AppendTag(tags, kStartSound, w.bytes);
  return *this;
}

TimelineWriter& TimelineWriter::showFrame() {
  AppendTag(tags, kShowFrame, {});
  // This count becomes the frame count written by defineSprite and finish().
  ++frames;
  return *this;
}

// ---- the movie ----

SwfWriter::SwfWriter(int version, int32_t widthPixels, int32_t heightPixels, double frameRate, Rgba background)
    : version_(version), frame_{0, widthPixels * 20, 0, heightPixels * 20}, frameRate_(frameRate), background_(background) {
  // The main timeline needs the movie version to choose the width of its clip-event flags.
  main_.version = version;
}

uint16_t SwfWriter::defineShape(const ShapeBuilder& shape, int shapeVersion) {
  const uint16_t id = nextId();
  BitWriter w;
  w.u16(id);
  w.rect(shape.bounds());
  shape.write(w, shapeVersion, true);
  AppendTag(definitions_, shapeVersion >= 3 ? kDefineShape3 : kDefineShape, w.bytes);
  return id;
}

uint16_t SwfWriter::defineBitmap(int32_t width, int32_t height, const std::vector<uint32_t>& argb) {
  const uint16_t id = nextId();
  std::vector<uint8_t> plain;
  // Each ARGB pixel becomes the bytes A, R, G, B before zlib compression.
  for (uint32_t p : argb) plain.insert(plain.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  BitWriter w;
  w.u16(id);
  // Format 5: 32-bit pixels.
  w.u8(5);
  w.u16(uint32_t(width));
  w.u16(uint32_t(height));
  w.raw(DeflateZlib(plain));
  AppendTag(definitions_, kDefineLossless2, w.bytes);
  return id;
}

uint16_t SwfWriter::defineJpeg(const std::vector<uint8_t>& jpeg) {
  const uint16_t id = nextId();
  BitWriter w;
  w.u16(id);
  w.raw(jpeg);
  AppendTag(definitions_, kDefineJpeg2, w.bytes);
  return id;
}

uint16_t SwfWriter::defineFont(const std::string& name, const std::vector<GlyphSpec>& glyphs) {
  const uint16_t id = nextId();
  std::vector<std::vector<uint8_t>> shapes;
  for (const GlyphSpec& g : glyphs) {
    BitWriter s;
    g.outline.write(s, 1, false);
    shapes.push_back(s.bytes);
  }
  BitWriter w;
  w.u16(id);
  // The flags say there is layout data, offsets are 32 bits and codes are 16 bits, the same bits
  // ReadFont2 tests. The next byte is the language code.
  w.u8(0x80 | 0x08 | 0x04);
  w.u8(0);
  w.u8(uint32_t(name.size()));
  for (char c : name) w.u8(uint8_t(c));
  w.u16(uint32_t(glyphs.size()));
  // Offsets count from the start of the offset table, which holds one 32-bit entry per glyph plus
  // the code-table offset. With 3 glyphs, the first shape is at 16.
  uint32_t offset = uint32_t(glyphs.size() + 1) * 4;
  for (const auto& s : shapes) {
    w.u32(offset);
    offset += uint32_t(s.size());
  }
  // The code-table offset, which also marks where the last glyph's shape ends.
  w.u32(offset);
  for (const auto& s : shapes) w.raw(s);
  for (const GlyphSpec& g : glyphs) w.u16(g.code);
  // Layout block: ascent 900, descent 200, leading 0. Then one advance and one bounds rect per
  // glyph, and a zero kerning count.
  w.u16(900);
  w.u16(200);
  w.u16(0);
  for (const GlyphSpec& g : glyphs) w.u16(uint16_t(g.advance));
  for (const GlyphSpec& g : glyphs) w.rect(g.outline.bounds());
  w.u16(0);
  AppendTag(definitions_, kDefineFont2, w.bytes);
  return id;
}

// A character matching several glyph codes adds one entry per match, and a character matching none
// adds nothing. Each advance is scaled from the 1024-unit em to `height`: advance 512 at height
// 240 gives 120.
uint16_t SwfWriter::defineText(uint16_t font, const std::vector<GlyphSpec>& glyphs, const std::string& text,
                               uint16_t height, Rgba colour, TwipsRect bounds) {
  const uint16_t id = nextId();
  std::vector<std::pair<uint32_t, int32_t>> entries;
  for (char c : text)
    for (size_t i = 0; i < glyphs.size(); ++i)
      if (glyphs[i].code == uint8_t(c)) entries.emplace_back(uint32_t(i), glyphs[i].advance * height / 1024);
  const int glyphBits = BitsFor(glyphs.size());
  // At least one bit, so a text with no glyphs still has a valid field width.
  int advanceBits = 1;
  for (const auto& [index, advance] : entries) advanceBits = std::max(advanceBits, BitWriter::SignedBits({advance}));
  BitWriter w;
  w.u16(id);
  w.rect(bounds);
  w.matrix({});
  w.u8(uint32_t(glyphBits));
  w.u8(uint32_t(advanceBits));
  // A text record header that sets font, colour, y offset and x offset.
  w.u8(0x8F);
  w.u16(font);
  w.rgb(colour);
  w.u16(uint32_t(bounds.xMin));
  // The run starts at the box's left edge, with its baseline a quarter of the height above the
  // bottom.
  w.u16(uint32_t(bounds.yMax - height / 4));
  w.u16(height);
  w.u8(uint32_t(entries.size()));
  for (const auto& [index, advance] : entries) {
    w.ub(glyphBits, index);
    w.sb(advanceBits, advance);
  }
  w.align();
  // A zero record ends the text.
  w.u8(0);
  AppendTag(definitions_, kDefineText, w.bytes);
  return id;
}

uint16_t SwfWriter::defineEditText(TwipsRect bounds, uint16_t font, uint16_t height, Rgba colour,
                                   const std::string& variable, const std::string& initial, bool useOutlines,
                                   bool readOnly) {
  const uint16_t id = nextId();
  BitWriter w;
  w.u16(id);
  w.rect(bounds);
  // Colour is always present (0x04). 0x80 adds initial text, 0x08 read-only and 0x01 font and
  // height. The second flag byte carries only useOutlines.
  w.u8((initial.empty() ? 0 : 0x80) | (readOnly ? 0x08 : 0) | 0x04 | (font ? 0x01 : 0));
  w.u8(useOutlines ? 0x01 : 0);
  if (font) w.u16(font);
  if (font) w.u16(height);
  w.rgba(colour);
  // The variable name is always written, even when empty.
  w.cstring(variable);
  if (!initial.empty()) w.cstring(initial);
  AppendTag(definitions_, kDefineEditText, w.bytes);
  return id;
}

uint16_t SwfWriter::defineSound(const PcmSound& sound, bool adpcm) {
  const uint16_t id = nextId();
  // Rates map to index 0 to 3 by lower bound: 32000 gives 2.
  const int rateIndex = sound.rate >= 44100 ? 3 : sound.rate >= 22050 ? 2 : sound.rate >= 11025 ? 1 : 0;
  BitWriter w;
  w.u16(id);
  // Format 1 is ADPCM and format 3 is uncompressed. The next bits set the 16-bit flag and the
  // stereo flag.
  w.ub(4, adpcm ? 1 : 3);
  w.ub(2, uint32_t(rateIndex));
  w.ub(1, 1);
  w.ub(1, sound.channels == 2);
  // The sample count is per channel, so interleaved stereo halves it.
  w.u32(uint32_t(sound.samples.size() / size_t(std::max(1, sound.channels))));
  if (adpcm) {
    w.raw(EncodeAdpcm(sound));
  } else {
    for (int16_t s : sound.samples) w.u16(uint16_t(s));
  }
  AppendTag(definitions_, kDefineSound, w.bytes);
  return id;
}

uint16_t SwfWriter::defineButton(const std::vector<ButtonRecordSpec>& records,
                                 const std::vector<ButtonActionSpec>& actions) {
  const uint16_t id = nextId();
  BitWriter w;
  w.u16(id);
  w.u8(0);
  // The action offset is a placeholder, patched once the records are written. It stays 0 when
  // there are no actions.
  const size_t offsetAt = w.bytes.size();
  w.u16(0);
  for (const ButtonRecordSpec& r : records) {
    w.u8(r.states);
    w.u16(r.character);
    w.u16(r.depth);
    w.matrix(r.matrix);
    // Each record carries an identity colour transform.
    w.colourTransform({});
  }
  w.u8(0);
  if (!actions.empty()) {
    // The offset counts from the offset field itself.
    const size_t offset = w.bytes.size() - offsetAt;
    w.bytes[offsetAt] = uint8_t(offset);
    w.bytes[offsetAt + 1] = uint8_t(offset >> 8);
  }
  for (size_t i = 0; i < actions.size(); ++i) {
    const ButtonActionSpec& a = actions[i];
    // Each condition block gives the size up to the next block (its code plus the 4 header bytes).
    // The last block gives 0.
    w.u16(i + 1 < actions.size() ? uint32_t(a.actions.size() + 4) : 0);
    w.u8(a.conditions & 0xFF);
    // The key code fills the upper seven bits, and bit 8 of the conditions goes in the low bit.
    w.u8(uint32_t(a.keyCode) << 1 | ((a.conditions >> 8) & 1));
    w.raw(a.actions);
  }
  AppendTag(definitions_, kDefineButton2, w.bytes);
  return id;
}

uint16_t SwfWriter::defineSprite(const TimelineWriter& timeline) {
  const uint16_t id = nextId();
  BitWriter w;
  w.u16(id);
  w.u16(timeline.frames);
  std::vector<uint8_t> body = w.bytes;
  body.insert(body.end(), timeline.tags.begin(), timeline.tags.end());
  // The sprite's own end tag.
  body.insert(body.end(), {0, 0});
  AppendTag(definitions_, kDefineSprite, body);
  return id;
}

// Reads the bytes that write() produced with styles at version 3, assuming each builder has fewer
// than 255 fills, only solid ones, the same count in both and no lines. Each solid fill is then 5
// bytes, type then RGBA, after a count byte, so fill i's colour starts at byte 2 + i·5.
uint16_t SwfWriter::defineMorph(const ShapeBuilder& start, const ShapeBuilder& end) {
  const uint16_t id = nextId();
  BitWriter w;
  w.u16(id);
  w.rect(start.bounds());
  w.rect(end.bounds());
  BitWriter styles;
  const std::vector<FillStyle> none;
  // The start builder's solid fills, each blending to the end builder's fill of the same number.
  BitWriter startEdges, endEdges;
  start.write(startEdges, 3, true);
  end.write(endEdges, 3, true);
  // Fill arrays as written by each builder: count, then type 0 and a colour each.
  const auto& sb = startEdges.bytes;
  const auto& eb = endEdges.bytes;
  const size_t fills = sb.empty() ? 0 : sb[0];
  styles.u8(uint32_t(fills));
  for (size_t i = 0; i < fills; ++i) {
    styles.u8(0);
    for (int k = 0; k < 4; ++k) styles.u8(sb[2 + i * 5 + size_t(k)]);
    for (int k = 0; k < 4; ++k) styles.u8(eb[2 + i * 5 + size_t(k)]);
  }
  styles.u8(0);
  // Edges after the style arrays: fill count byte, fills, line count byte (no lines).
  const size_t edgesAt = 1 + fills * 5 + 1;
  std::vector<uint8_t> startRecords(sb.begin() + ptrdiff_t(edgesAt), sb.end());
  std::vector<uint8_t> endRecords(eb.begin() + ptrdiff_t(edgesAt), eb.end());
  // The offset from after this field to the end edges: the styles plus the start edges.
  w.u32(uint32_t(styles.bytes.size() + startRecords.size()));
  w.raw(styles.bytes);
  w.raw(startRecords);
  w.raw(endRecords);
  AppendTag(definitions_, kDefineMorph, w.bytes);
  return id;
}

void SwfWriter::exportAs(uint16_t character, const std::string& name) {
  BitWriter w;
  // One asset per tag.
  w.u16(1);
  w.u16(character);
  w.cstring(name);
  AppendTag(definitions_, kExportAssets, w.bytes);
}

void SwfWriter::rawTag(uint16_t code, const std::vector<uint8_t>& body) { AppendTag(definitions_, code, body); }

std::vector<uint8_t> SwfWriter::finish(Compression compression) const {
  BitWriter body;
  body.rect(frame_);
  // The frame rate is 8.8 fixed point: 24 fps gives 6144.
  body.u16(uint32_t(std::lround(frameRate_ * 256)));
  body.u16(main_.frames);
  AppendTag(body.bytes, kSetBackground, {background_.r, background_.g, background_.b});
  body.bytes.insert(body.bytes.end(), definitions_.begin(), definitions_.end());
  body.bytes.insert(body.bytes.end(), main_.tags.begin(), main_.tags.end());
  body.bytes.insert(body.bytes.end(), {0, 0});
  // The header's length is the uncompressed size including the 8 header bytes, whatever the
  // compression.
  const uint32_t length = uint32_t(body.bytes.size() + 8);
  BitWriter out;
  // The signature starts with F, C or Z for none, zlib or LZMA.
  out.u8(compression == Compression::None ? 'F' : compression == Compression::Zlib ? 'C' : 'Z');
  out.u8('W');
  out.u8('S');
  out.u8(uint32_t(version_));
  out.u32(length);
  if (compression == Compression::None) {
    out.raw(body.bytes);
  } else if (compression == Compression::Zlib) {
    out.raw(DeflateZlib(body.bytes));
  } else {
    std::vector<uint8_t> properties;
    const std::vector<uint8_t> packed = Lzma(body.bytes, properties);
    // For LZMA, the packed size comes first, then the 5 property bytes, then the data. If encoding
    // failed, these are 0 and empty.
    out.u32(uint32_t(packed.size()));
    out.raw(properties);
    out.raw(packed);
  }
  return out.bytes;
}

// Writes 4-bit ADPCM; the first two bits store bits − 2. Channels are clamped to 1 or 2, and
// trailing samples that don't fill a frame are ignored. Every 4096 frames a packet begins with
// each channel's raw 16-bit sample and 6-bit step index. Between those, each sample gets the code
// chosen below.
std::vector<uint8_t> EncodeAdpcm(const PcmSound& sound) {
  constexpr int kBits = 4;
  constexpr size_t kPacket = 4096;
  const size_t channels = size_t(std::clamp(sound.channels, 1, 2));
  const size_t frames = sound.samples.size() / channels;
  BitWriter w;
  w.ub(2, kBits - 2);
  std::vector<AdpcmChannel> state(channels);
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < channels; ++c) {
      const int16_t target = sound.samples[f * channels + c];
      if (f % kPacket == 0) {
        state[c].sample = target;
        // The step index is clamped to 0–63, the range of its 6-bit field.
        state[c].index = std::clamp(state[c].index, 0, 63);
        w.sb(16, target);
        w.ub(6, uint32_t(state[c].index));
        continue;
      }
      // The code whose decoding lands closest to the wanted sample.
      uint32_t best = 0;
      int32_t bestError = INT32_MAX;
      // All 16 codes are tried on a copy of the state. On a tie the lower code is kept.
      for (uint32_t code = 0; code < 16; ++code) {
        AdpcmChannel trial = state[c];
        const int32_t error = std::abs(trial.decode(code, kBits) - target);
        if (error < bestError) {
          bestError = error;
          best = code;
        }
      }
      // The chosen code updates the real state, so the encoder tracks what the decoder will
      // reconstruct.
      state[c].decode(best, kBits);
      w.ub(kBits, best);
    }
  }
  w.align();
  return w.bytes;
}

}  // namespace ksx::swf
