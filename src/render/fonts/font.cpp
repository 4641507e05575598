/*
 * Turns a font record into one FreeType size with GDI-style whole-pixel metrics, cached per-byte
 * advances and glyph bitmaps, and coverage masks of text runs. The constructor reads the face's
 * design units, converts the record's height and width into pixel ems, rounds the metrics, chooses
 * simulated bold and italic, sets the escapement turn and builds a byte-to-glyph table. `advance`
 * and `glyph` fill their mutable caches on first use and activate this font's own FreeType size
 * before each load, since the face is shared. `render` places cached glyphs along the turned
 * baseline, sizes the mask to their bounds and the lines, then draws both. Without a face, the
 * metrics come from the `FaceUnits` defaults and every mask is empty.
 */
#include "render/fonts/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/ansi.h"
#include "base/numbers.h"
#include "base/pixels.h"
#include "render/fonts/font_face.h"

namespace ksx {
namespace {

// Pixel sizes are kept to this range whatever the record says: a zero size cannot be
// drawn and a huge one would only allocate.
constexpr double kMinPixels = 1;
constexpr double kMaxPixels = 2000;
constexpr int32_t kDefaultCell = 16;  // a height of 0 asks for the default size
constexpr double kObliqueShear = 0.2;  // the slant of a simulated italic

// The design units of one face.
struct FaceUnits {
  double em = 2048;  // Arial's proportions stand in when there is no face
  double ascent = 1854;
  double descent = 434;
  double average = 904;
  double underlinePosition = -217;  // centre of the line, negative below the baseline
  double underlineThickness = 150;
  double strikeOutPosition = 530;  // top of the line above the baseline
  double strikeOutSize = 102;
};

// The average width of lowercase text as the OS/2 table first defined it (weights per
// thousand letters, space last). The core fonts still store this value, and their
// metric-compatible stand-ins reproduce it to the unit; newer faces average all glyphs.
constexpr std::array<int, 27> kLetterWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6,  35, 20, 56,
                                                56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2,  166};

// The weights add up to exactly 1000, so dividing by 1000 gives a weighted mean of unscaled
// advances. Any missing or unloadable letter returns 0, which tells `UnitsOf` to fall back.
double WeightedAverageWidth(FT_Face f) {
  double sum = 0;
  for (size_t i = 0; i < kLetterWeights.size(); ++i) {
    const FT_ULong code = i < 26 ? FT_ULong('a' + i) : FT_ULong(' ');
    const FT_UInt index = FT_Get_Char_Index(f, code);
    if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE) != 0) return 0;
    sum += kLetterWeights[i] * double(f->glyph->advance.x);
  }
  return sum / 1000;
}

FaceUnits UnitsOf(FT_Face f) {
  FaceUnits u;
  u.em = f->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF. The Windows ascent and descent are
  // used when present, as GDI sizes its cell. Otherwise the face's ascender and descender are
  // used, and an 80/20 split of the em when both are zero.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    u.ascent = os2->usWinAscent;
    u.descent = os2->usWinDescent;
  } else {
    u.ascent = std::max<double>(0, f->ascender);
    u.descent = std::max<double>(0, -double(f->descender));
    if (u.ascent + u.descent <= 0) {
      u.ascent = u.em * 0.8;
      u.descent = u.em * 0.2;
    }
  }
  u.average = WeightedAverageWidth(f);
  // The fallback order is the letter-weighted mean, then the stored OS/2 average, then half an em.
  if (u.average <= 0) u.average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : u.em / 2;
  if (f->underline_thickness > 0) {
    u.underlinePosition = f->underline_position;
    u.underlineThickness = f->underline_thickness;
  } else {
    // For a 2048-unit em, this puts the line's centre about 205 units below the baseline, with a
    // thickness of about 146 units.
    u.underlinePosition = -u.em / 10;
    u.underlineThickness = u.em / 14;
  }
  if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    u.strikeOutPosition = os2->yStrikeoutPosition;
    u.strikeOutSize = os2->yStrikeoutSize;
  } else {
    u.strikeOutPosition = u.em / 4;
    u.strikeOutSize = u.underlineThickness;
  }
  return u;
}

// Clamping before `lround` keeps the conversion inside the range of `long` for huge values.
int32_t Round(double v) { return SaturateTo<int32_t>(std::lround(std::clamp(v, -2e9, 2e9))); }

// Converts to 16.16 fixed point: 1.0 becomes 65536 and 0.2 becomes 13107.
FT_Fixed Fixed(double v) { return FT_Fixed(std::lround(v * 65536)); }

}  // namespace

Font::Font(std::shared_ptr<FontFace> face, const FontRecord& record, int32_t logicalHeight, bool bold,
           bool italic)
    : face_(std::move(face)), record_(record) {
  FT_Face f = face_ ? face_->get() : nullptr;
  // A face with no units per em, or with no size of its own, is dropped. The font then measures
  // with the default units.
  if (f && (f->units_per_EM == 0 || FT_New_Size(f, &size_) != 0)) {
    size_ = nullptr;
    face_.reset();
    f = nullptr;
  }
  const FaceUnits u = f ? UnitsOf(f) : FaceUnits{};

  // Negative heights give the em, positive ones the cell (ascent + descent).
  const int64_t want = logicalHeight == 0 ? kDefaultCell : logicalHeight;
  const double cellUnits = u.ascent + u.descent;
  // With the default units (cell 2288), a height of 16 gives an em of 16 × 2048 / 2288 ≈ 14.3,
  // which rounds to 14 pixels. A height of −16 gives an em of exactly 16.
  const double em = want > 0 ? double(want) * u.em / cellUnits : -double(want);
  emPixels_ = int32_t(std::lround(std::clamp(em, kMinPixels, kMaxPixels)));
  // An unclamped positive request keeps the cell exactly as asked, with the descent taking the
  // remainder. In the example, the ascent is round(12.96) = 13 and the descent is 3. A clamped
  // request derives both from the clamped em, so the cell follows it.
  if (want > 0 && em >= kMinPixels && em <= kMaxPixels) {
    ascent_ = Round(u.ascent * double(want) / cellUnits);
    descent_ = int32_t(want) - ascent_;
  } else {
    ascent_ = Round(u.ascent * emPixels_ / u.em);
    descent_ = Round(u.descent * emPixels_ / u.em);
  }
  // In the example, the internal leading is 16 − 14 = 2.
  internalLeading_ = std::max(0, ascent_ + descent_ - emPixels_);

  // A width asks for that average character width; the glyphs stretch to it.
  const double naturalAverage = u.average * emPixels_ / u.em;
  double emX = emPixels_;
  // A negative width counts by its magnitude. For example, with a natural average of 7 pixels and
  // a width of 14, emX becomes twice emPixels, so the glyphs are set twice as wide.
  if (record.width != 0 && naturalAverage > 0)
    emX = std::clamp(emPixels_ * std::fabs(double(record.width)) / naturalAverage, kMinPixels, kMaxPixels);
  averageWidth_ = Round(u.average * emX / u.em);

  const double scale = emPixels_ / u.em;
  underlineThickness_ = std::max(1, Round(u.underlineThickness * scale));
  // The position is negative below the baseline, so it is negated and the line is centred on it.
  // The clamp keeps the top at or below the baseline and inside the cell when the cell has room.
  // With 14-pixel defaults: thickness 1, offset 1, top 14.
  underlineTop_ = ascent_ + Round(-u.underlinePosition * scale) - underlineThickness_ / 2;
  underlineTop_ = std::clamp(underlineTop_, ascent_, std::max(ascent_, height() - underlineThickness_));
  strikeOutThickness_ = std::max(1, Round(u.strikeOutSize * scale));
  // Kept between the cell's top row and the row above the baseline. With 14-pixel defaults: 13 −
  // round(3.62) = 9.
  strikeOutTop_ = std::clamp(ascent_ - Round(u.strikeOutPosition * scale), 0, std::max(0, ascent_ - 1));

  const bool faceBold = f && (f->style_flags & FT_STYLE_FLAG_BOLD);
  const bool faceItalic = f && (f->style_flags & FT_STYLE_FLAG_ITALIC);
  // Only a style the face lacks is simulated. Without a face nothing is simulated, so `isBold` and
  // `isItalic` report false.
  simulateBold_ = f && bold && !faceBold;
  simulateItalic_ = f && italic && !faceItalic;
  bold_ = faceBold || simulateBold_;
  italic_ = faceItalic || simulateItalic_;

  // Escapement in tenths of a degree, counter-clockwise.
  const int32_t tenths = int32_t(int64_t(record.escapement) % 3600);
  if (tenths != 0) {
    const double a = tenths / 10.0 * std::numbers::pi / 180;
    rotated_ = true;
    cos_ = std::cos(a);
    sin_ = std::sin(a);
  }

  if (f) {
    FT_Activate_Size(size_);
    // The size is set in 26.6 units at 72 dpi, so points equal pixels. The horizontal em is emX
    // and the vertical em is emPixels. On failure the face is dropped, but the metrics already
    // derived from it stay.
    if (FT_Set_Char_Size(f, FT_F26Dot6(std::lround(emX * 64)), FT_F26Dot6(emPixels_) * 64, 72, 72) != 0) {
      FT_Done_Size(size_);
      size_ = nullptr;
      face_.reset();
    } else {
      loadGlyphIndices();
    }
  }
}

Font::~Font() {
  if (size_) FT_Done_Size(size_);
}

// Only called with a face. A glyph index of 0 means the face has no glyph for that byte.
void Font::loadGlyphIndices() {
  FT_Face f = face_->get();
  bool unicode = false;
  FT_CharMap symbol = nullptr;
  for (FT_Int i = 0; i < f->num_charmaps; ++i) {
    if (f->charmaps[i]->encoding == FT_ENCODING_UNICODE) unicode = true;
    if (f->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) symbol = f->charmaps[i];
  }
  // Symbol faces, and the symbol character set, index glyphs by the bytes themselves.
  constexpr uint8_t kSymbolCharset = 2;
  const bool keepBytes = record_.charSet == kSymbolCharset;
  // The symbol map is used when the face has no Unicode map or the record asks for the symbol
  // charset. It is tried in the 0xF000 private range first, then at the raw byte.
  if (symbol && (!unicode || keepBytes)) {
    FT_Set_Charmap(f, symbol);
    for (uint32_t b = 0; b < 256; ++b) {
      glyphIndex_[b] = FT_Get_Char_Index(f, 0xF000 | b);
      if (glyphIndex_[b] == 0) glyphIndex_[b] = FT_Get_Char_Index(f, b);
    }
    // Leaves the Unicode map selected on the shared face whenever one exists.
    if (unicode) FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    return;
  }
  if (unicode) FT_Select_Charmap(f, FT_ENCODING_UNICODE);
  for (uint32_t b = 0; b < 256; ++b) {
    // Each byte goes through the ANSI conversion to its UTF-16 unit. An empty result, or the
    // symbol charset, looks the byte up as is.
    const std::u16string u = AnsiToUtf16(std::string(1, char(b)));
    const FT_ULong code = keepBytes || u.empty() ? b : u[0];
    glyphIndex_[b] = FT_Get_Char_Index(f, code);
  }
}

std::string Font::familyName() const {
  return face_ && face_->get()->family_name ? face_->get()->family_name : "";
}

std::string Font::styleName() const {
  return face_ && face_->get()->style_name ? face_->get()->style_name : "";
}

TextRendering Font::defaultRendering() const {
  constexpr uint8_t kAntialiasedQuality = 4;
  constexpr uint8_t kClearTypeQuality = 5;
  constexpr uint8_t kClearTypeNaturalQuality = 6;
  const uint8_t q = record_.quality;
  return q == kAntialiasedQuality || q == kClearTypeQuality || q == kClearTypeNaturalQuality
             ? TextRendering::Smooth
             : TextRendering::Mono;
}

// Control characters the face has no glyph for (line feeds left in a line, tabs) show
// nothing and take no room, rather than the face's missing-glyph box.
bool Font::Unprintable(uint8_t c) const { return c < 0x20 && glyphIndex_[c] == 0; }

// If the glyph fails to load, the advance is 0. Without a face, every printable byte takes the
// average width.
int32_t Font::advance(uint8_t c) const {
  if (advanceKnown_[c]) return advances_[c];
  int32_t a = averageWidth_;
  if (Unprintable(c)) {
    a = 0;
  } else if (face_) {
    // Hinted whole-pixel advances, the same for both renderings, as GDI lays out text.
    FT_Face f = face_->get();
    FT_Activate_Size(size_);
    // Clears any rotation or shear `glyph` may have set, so the advance stays the unturned 26.6
    // value divided by 64.
    FT_Set_Transform(f, nullptr, nullptr);
    a = FT_Load_Glyph(f, glyphIndex_[c], FT_LOAD_TARGET_MONO) == 0 ? Round(f->glyph->advance.x / 64.0) : 0;
    if (simulateBold_ && a > 0) ++a;  // the overstrike widens every glyph by a pixel
  }
  advances_[c] = a;
  advanceKnown_[c] = true;
  return a;
}

TextSize Font::measure(std::string_view text) const {
  int64_t width = 0;
  // The sum is built in 64 bits and saturated, so long runs cannot wrap.
  for (char c : text) width += advance(uint8_t(c));
  return {SaturateTo<int32_t>(width), height()};
}

Point Font::rotate(int64_t along, int64_t down) const {
  if (!rotated_) return {SaturateTo<int32_t>(along), SaturateTo<int32_t>(down)};
  const double a = double(along);
  const double d = double(down);
  // The turn is counter-clockwise with y pointing down. At 90°, 10 along and 0 down lands at (0,
  // −10), straight up.
  return {Round(a * cos_ + d * sin_), Round(-a * sin_ + d * cos_)};
}

const Font::Glyph& Font::glyph(uint8_t c, TextRendering mode) const {
  const bool mono = mode == TextRendering::Mono;
  // The first 256 slots hold mono glyphs and the next 256 hold smooth ones, indexed by byte.
  std::unique_ptr<Glyph>& slot = glyphs_[(mono ? 0 : 256) + c];
  if (slot) return *slot;
  // The slot is filled before any early return, so a failed or blank glyph is cached empty and
  // never reloaded.
  slot = std::make_unique<Glyph>();
  if (!face_ || Unprintable(c)) return *slot;

  FT_Face f = face_->get();
  FT_Activate_Size(size_);
  FT_Matrix m{};
  const bool transform = rotated_ || simulateItalic_;
  if (transform) {
    const double k = simulateItalic_ ? kObliqueShear : 0;  // shear first, then turn
    // This is the rotation times the shear, in FreeType's y-up space. With no escapement it is {1,
    // 0.2, 0, 1}: x gains 0.2·y, so tops lean right.
    m = {Fixed(cos_), Fixed(k * cos_ - sin_), Fixed(sin_), Fixed(k * sin_ + cos_)};
  }
  FT_Set_Transform(f, transform ? &m : nullptr, nullptr);
  const bool ok = FT_Load_Glyph(f, glyphIndex_[c], mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL) == 0 &&
                  FT_Render_Glyph(f->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
  FT_Set_Transform(f, nullptr, nullptr);  // the face is shared with other sizes
  if (!ok) return *slot;

  const FT_Bitmap& b = f->glyph->bitmap;
  Glyph& g = *slot;
  g.left = f->glyph->bitmap_left;
  g.top = f->glyph->bitmap_top;
  const bool known = b.pixel_mode == FT_PIXEL_MODE_MONO || b.pixel_mode == FT_PIXEL_MODE_GRAY;
  // Other pixel modes, bottom-up bitmaps and blank glyphs keep an empty coverage. Such a glyph
  // draws nothing but still advances.
  if (!known || b.pitch < 0 || b.width == 0 || b.rows == 0 || !b.buffer) return g;
  const int32_t extra = simulateBold_ ? 1 : 0;
  g.width = int32_t(b.width) + extra;
  g.rows = int32_t(b.rows);
  g.coverage.assign(size_t(g.width) * size_t(g.rows), 0);
  // An 8-bit gray bitmap has 256 levels, so dividing by 255 maps it onto 0..255. Mono bits are
  // read most significant first and become 0 or 255.
  const unsigned levels = b.num_grays > 1 ? b.num_grays - 1 : 255;
  for (int32_t y = 0; y < g.rows; ++y) {
    const uint8_t* src = b.buffer + size_t(y) * size_t(b.pitch);
    uint8_t* dst = g.coverage.data() + size_t(y) * size_t(g.width);
    for (int32_t x = 0; x < int32_t(b.width); ++x) {
      const unsigned v = b.pixel_mode == FT_PIXEL_MODE_MONO ? (src[x >> 3] >> (7 - (x & 7)) & 1) * 255u
                                                            : std::min(255u, src[x] * 255u / levels);
      dst[x] = uint8_t(v);
    }
    // GDI's simulated bold: the glyph drawn again one pixel to the right.
    for (int32_t x = g.width - 1; x > 0 && extra; --x) dst[x] = std::max(dst[x], dst[x - 1]);
  }
  return g;
}

TextMask Font::render(std::string_view text, TextRendering mode) const {
  struct Placed {
    const Glyph* glyph;
    int64_t x, y;  // the bitmap's top-left from the cell's top-left
  };
  struct Line {
    int32_t top, thickness;
  };
  std::vector<Placed> placed;
  placed.reserve(text.size());
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  auto include = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
  };

  int64_t pen = 0;
  for (char ch : text) {
    const uint8_t c = uint8_t(ch);
    const Glyph& g = glyph(c, mode);
    if (!g.coverage.empty()) {
      // The pen is turned with the ascent, giving the baseline point. The glyph's `top` is
      // measured upward, so it is subtracted in y-down mask space.
      const Point p = rotate(pen, ascent_);
      const int64_t x = int64_t(p.x) + g.left;
      const int64_t y = int64_t(p.y) - g.top;
      placed.push_back({&g, x, y});
      include(x, y, x + g.width, y + g.rows);
    }
    pen += advance(c);
  }

  std::vector<Line> lines;
  // Lines are drawn only with a face and a run of non-zero advance.
  if (face_ && pen > 0) {
    if (record_.underline) lines.push_back({underlineTop_, underlineThickness_});
    if (record_.strikeOut) lines.push_back({strikeOutTop_, strikeOutThickness_});
  }
  for (const Line& l : lines) {
    if (!rotated_) {
      include(0, l.top, pen, int64_t(l.top) + l.thickness);
      continue;
    }
    for (int64_t along : {int64_t(0), pen}) {
      for (int64_t down : {int64_t(l.top), int64_t(l.top) + l.thickness}) {
        const Point p = rotate(along, down);
        // A turned line is bounded by its four turned corners, padded by a pixel for rounding.
        include(int64_t(p.x) - 1, int64_t(p.y) - 1, int64_t(p.x) + 1, int64_t(p.y) + 1);
      }
    }
  }

  TextMask mask;
  // Nothing is inked, so the mask stays empty.
  if (minX >= maxX || minY >= maxY) return mask;
  const auto bytes = PixelBlockBytes(maxX - minX, maxY - minY, 1);
  // The origin is stored as int32_t, so bounds below that range also give an empty mask.
  if (!bytes || minX < INT32_MIN || minY < INT32_MIN) return mask;
  mask.width = int32_t(maxX - minX);
  mask.height = int32_t(maxY - minY);
  mask.origin = {int32_t(minX), int32_t(minY)};
  mask.coverage.assign(size_t(*bytes), 0);

  for (const Placed& p : placed) {
    const Glyph& g = *p.glyph;
    for (int32_t y = 0; y < g.rows; ++y) {
      uint8_t* dst = mask.coverage.data() + size_t(p.y - minY + y) * size_t(mask.width) + size_t(p.x - minX);
      const uint8_t* src = g.coverage.data() + size_t(y) * size_t(g.width);
      // Overlapping glyphs combine by maximum, not by sum, so coverage never overflows.
      for (int32_t x = 0; x < g.width; ++x) dst[x] = std::max(dst[x], src[x]);
    }
  }
  for (const Line& l : lines) {
    if (!rotated_) {
      for (int64_t y = l.top; y < int64_t(l.top) + l.thickness; ++y) {
        uint8_t* row = mask.coverage.data() + size_t(y - minY) * size_t(mask.width);
        // The expression `row - minX` is the cell's column 0. The line spans the pen's travel,
        // which `include` already put inside the mask.
        std::fill(row - minX, row - minX + pen, uint8_t(255));
      }
      continue;
    }
    // Pixels whose centres fall inside the line once turned back onto the baseline.
    for (int32_t y = 0; y < mask.height; ++y) {
      for (int32_t x = 0; x < mask.width; ++x) {
        const double dx = double(minX + x) + 0.5;
        const double dy = double(minY + y) + 0.5;
        const double along = dx * cos_ - dy * sin_;
        const double down = dx * sin_ + dy * cos_;
        if (along >= 0 && along < double(pen) && down >= l.top && down < double(l.top) + l.thickness)
          mask.coverage[size_t(y) * size_t(mask.width) + size_t(x)] = 255;
      }
    }
  }
  return mask;
}

}  // namespace ksx
