#pragma once
// Writing movies of our own: shapes with solid, gradient and bitmap fills, bitmaps,
// fonts, static and dynamic text, sounds, buttons with actions, sprites, and the main
// timeline, packed plain, with zlib or with LZMA.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/swf/swf_bit_writer.h"
#include "media/swf/swf_file.h"
#include "media/swf/swf_shape.h"
#include "media/swf/swf_sound.h"

namespace ksx::swf {

// Outlines in twips, each filled with the fill and drawn with the line last chosen.
class ShapeBuilder {
 public:
  uint16_t addFill(const FillStyle& fill);  // the fill's number, from 1
  uint16_t addLine(uint16_t width, Rgba colour);
  ShapeBuilder& use(uint16_t fill, uint16_t line = 0);
  ShapeBuilder& moveTo(int32_t x, int32_t y);
  ShapeBuilder& lineTo(int32_t x, int32_t y);
  ShapeBuilder& curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
  ShapeBuilder& rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  ShapeBuilder& ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry);

  // The records of a DefineShape body (after id and bounds): styles, then edges.
  void write(BitWriter& out, int shapeVersion, bool withStyles) const;
  TwipsRect bounds() const;

 private:
  struct Step {
    ShapeRecord::Kind kind;
    int32_t cx, cy, x, y;
    uint16_t fill, line;
    bool move;
  };
  std::vector<FillStyle> fills_;
  std::vector<std::pair<uint16_t, Rgba>> lines_;
  std::vector<Step> steps_;
  uint16_t fill_ = 0, line_ = 0;
};

FillStyle SolidFill(Rgba c);
FillStyle GradientFill(FillKind kind, std::vector<GradientStop> stops, const Matrix& m);
FillStyle BitmapFill(uint16_t bitmap, const Matrix& m, bool repeat = false);

struct ClipActionSpec {
  uint32_t events;
  std::vector<uint8_t> actions;
};

// The control tags of one timeline.
class TimelineWriter {
 public:
  TimelineWriter& place(uint16_t character, uint16_t depth, const Matrix& m = {}, const std::string& name = "",
                        uint16_t clipDepth = 0, const std::vector<ClipActionSpec>& clipActions = {});
  TimelineWriter& move(uint16_t depth, const Matrix& m, std::optional<ColourTransform> colour = std::nullopt,
                       std::optional<uint16_t> ratio = std::nullopt);
  TimelineWriter& remove(uint16_t depth);
  TimelineWriter& actions(const std::vector<uint8_t>& code);
  TimelineWriter& label(const std::string& name);
  TimelineWriter& startSound(uint16_t sound, uint16_t loops = 1);
  TimelineWriter& showFrame();

  std::vector<uint8_t> tags;
  uint16_t frames = 0;
  int version = 7;
};

struct ButtonRecordSpec {
  uint8_t states;  // ButtonState bits
  uint16_t character;
  uint16_t depth;
  Matrix matrix;
};

struct ButtonActionSpec {
  uint16_t conditions;  // ButtonCondition bits
  std::vector<uint8_t> actions;
  uint8_t keyCode = 0;
};

struct GlyphSpec {
  uint16_t code;
  ShapeBuilder outline;  // in a 1024-unit em square, baseline at 0
  int16_t advance;
};

class SwfWriter {
 public:
  SwfWriter(int version, int32_t widthPixels, int32_t heightPixels, double frameRate, Rgba background);

  uint16_t defineShape(const ShapeBuilder& shape, int shapeVersion = 3);
  uint16_t defineBitmap(int32_t width, int32_t height, const std::vector<uint32_t>& premultipliedArgb);
  uint16_t defineJpeg(const std::vector<uint8_t>& jpeg);  // a whole JPEG file
  uint16_t defineFont(const std::string& name, const std::vector<GlyphSpec>& glyphs);
  // One line of static text in a font from defineFont, at its origin.
  uint16_t defineText(uint16_t font, const std::vector<GlyphSpec>& glyphs, const std::string& text, uint16_t height,
                      Rgba colour, TwipsRect bounds);
  uint16_t defineEditText(TwipsRect bounds, uint16_t font, uint16_t height, Rgba colour, const std::string& variable,
                          const std::string& initial, bool useOutlines, bool readOnly = true);
  uint16_t defineSound(const PcmSound& sound, bool adpcm);
  uint16_t defineButton(const std::vector<ButtonRecordSpec>& records, const std::vector<ButtonActionSpec>& actions);
  uint16_t defineSprite(const TimelineWriter& timeline);
  uint16_t defineMorph(const ShapeBuilder& start, const ShapeBuilder& end);
  void exportAs(uint16_t character, const std::string& name);
  // Any tag, for movies a test builds by hand.
  void rawTag(uint16_t code, const std::vector<uint8_t>& body);

  TimelineWriter& timeline() { return main_; }
  std::vector<uint8_t> finish(Compression compression = Compression::None) const;

 private:
  uint16_t nextId() { return nextId_++; }
  int version_;
  TwipsRect frame_;
  double frameRate_;
  Rgba background_;
  std::vector<uint8_t> definitions_;
  TimelineWriter main_;
  uint16_t nextId_ = 1;
};

// Tag bytes: the code and length header, then the body.
void AppendTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body);
// ADPCM of 4-bit codes, as movies store sounds; the decoder's own steps are simulated.
std::vector<uint8_t> EncodeAdpcm(const PcmSound& sound);

}  // namespace ksx::swf
