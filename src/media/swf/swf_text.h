#pragma once
// Embedded fonts (glyph outlines, codes, advances), static text records and dynamic
// text field definitions.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/swf/swf_shape.h"

namespace ksx::swf {

struct Font {
  std::string name;
  bool bold = false, italic = false;
  double emSquare = 1024;  // glyph units per em: 1024, or 20480 for DefineFont3
  std::vector<ShapeGeometry> glyphs;
  std::vector<uint16_t> codes;    // character code of each glyph (from the font or its info)
  std::vector<double> advances;   // glyph units; empty without layout
  double ascent = 0, descent = 0, leading = 0;

  // The glyph for a character code, if the font has one.
  std::optional<size_t> glyphFor(uint16_t code) const;
};

// A DefineFont body after its id.
Font ReadFont1(std::span<const uint8_t> body);
// A DefineFont2 (version 2) or DefineFont3 (3) body after its id.
Font ReadFont2(std::span<const uint8_t> body, int version);
// Adds a DefineFontInfo (1) or DefineFontInfo2 (2) body after the font id to `font`.
void ReadFontInfo(std::span<const uint8_t> body, int version, Font& font);

struct TextGlyph {
  uint16_t index = 0;
  double x = 0;  // twips from the text's origin
};

struct TextRun {
  uint16_t fontId = 0;
  Rgba colour;
  double y = 0;
  double height = 0;  // twips
  std::vector<TextGlyph> glyphs;
};

struct StaticText {
  TwipsRect bounds;
  Matrix matrix;
  std::vector<TextRun> runs;
};

// A DefineText (version 1) or DefineText2 (2) body after its id.
StaticText ReadStaticText(std::span<const uint8_t> body, int version);

enum class TextAlign : uint8_t { Left, Right, Center, Justify };

struct EditTextDefinition {
  TwipsRect bounds;
  bool wordWrap = false, multiline = false, password = false, readOnly = true;
  bool border = false, html = false, useOutlines = false, noSelect = false, autoSize = false;
  uint16_t fontId = 0;  // 0: no font named
  uint16_t height = 240;
  Rgba colour;
  uint16_t maxLength = 0;  // 0: no limit
  TextAlign align = TextAlign::Left;
  uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
  int16_t leading = 0;
  std::string variable;
  std::string initialText;
};

EditTextDefinition ReadEditText(std::span<const uint8_t> body);

}  // namespace ksx::swf
