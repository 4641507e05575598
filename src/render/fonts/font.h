#pragma once
// One realised font: a face at a pixel size with a LOGFONT's style, its metrics in
// whole pixels as GDI reports them, and coverage masks of text runs. Texts are
// Windows-1252 byte strings.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "document/font_record.h"

struct FT_SizeRec_;

namespace ksx {

class FontFace;

enum class TextRendering { Mono, Smooth };

struct TextSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

struct TextMask {
  int32_t width = 0;
  int32_t height = 0;
  Point origin;                   // the mask's top-left relative to the text cell's top-left
  std::vector<uint8_t> coverage;  // width × height, rows top to bottom, 0..255
};

class Font {
 public:
  // `face` may be null (no font file could be opened): the font then measures with
  // Arial-like metrics and draws nothing. `logicalHeight` is the LOGFONT height to realise.
  Font(std::shared_ptr<FontFace> face, const FontRecord& record, int32_t logicalHeight, bool bold,
       bool italic);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontRecord& record() const { return record_; }
  // The face it was realised from (null without one): what a PDF writer draws with.
  FontFace* face() const { return face_.get(); }
  // The face's own names, empty without a face.
  std::string familyName() const;
  std::string styleName() const;
  bool isBold() const { return bold_; }      // by the face or simulated
  bool isItalic() const { return italic_; }  // by the face or simulated

  int32_t emPixels() const { return emPixels_; }
  int32_t ascent() const { return ascent_; }
  int32_t descent() const { return descent_; }
  int32_t height() const { return ascent_ + descent_; }  // the cell
  int32_t internalLeading() const { return internalLeading_; }
  int32_t averageWidth() const { return averageWidth_; }
  // Lines below the baseline and through the letters, as rows of the cell.
  int32_t underlineTop() const { return underlineTop_; }
  int32_t underlineThickness() const { return underlineThickness_; }
  int32_t strikeOutTop() const { return strikeOutTop_; }
  int32_t strikeOutThickness() const { return strikeOutThickness_; }

  // Anti-aliased when the record asks for antialiased or ClearType quality.
  TextRendering defaultRendering() const;

  int32_t advance(uint8_t c) const;
  // GetTextExtentPoint32: the sum of the advances, the cell height.
  TextSize measure(std::string_view text) const;
  // The glyphs of a run with its underline and strike-out, placed from the cell's
  // top-left along the escapement. Empty when nothing is drawn or the mask would pass
  // the pixel-block ceiling.
  TextMask render(std::string_view text, TextRendering mode) const;
  TextMask render(std::string_view text) const { return render(text, defaultRendering()); }

  // Where a point `along` the baseline and `down` from the cell's top lands relative to
  // the cell's top-left once the escapement turns the text.
  Point rotate(int64_t along, int64_t down) const;
  bool rotated() const { return rotated_; }

 private:
  struct Glyph {
    int32_t left = 0;  // from the pen position to the bitmap's left column
    int32_t top = 0;   // from the baseline up to the bitmap's top row
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> coverage;
  };

  const Glyph& glyph(uint8_t c, TextRendering mode) const;
  bool Unprintable(uint8_t c) const;
  void loadGlyphIndices();

  std::shared_ptr<FontFace> face_;
  FT_SizeRec_* size_ = nullptr;
  FontRecord record_;
  bool bold_ = false;
  bool italic_ = false;
  bool simulateBold_ = false;
  bool simulateItalic_ = false;
  bool rotated_ = false;
  double cos_ = 1;
  double sin_ = 0;
  int32_t emPixels_ = 0;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  int32_t internalLeading_ = 0;
  int32_t averageWidth_ = 0;
  int32_t underlineTop_ = 0;
  int32_t underlineThickness_ = 1;
  int32_t strikeOutTop_ = 0;
  int32_t strikeOutThickness_ = 1;
  std::array<uint32_t, 256> glyphIndex_{};
  mutable std::array<int32_t, 256> advances_{};
  mutable std::array<bool, 256> advanceKnown_{};
  mutable std::array<std::unique_ptr<Glyph>, 512> glyphs_;  // by mode, then byte
};

}  // namespace ksx
