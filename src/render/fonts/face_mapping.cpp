#include "render/fonts/face_mapping.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "base/ansi.h"

namespace ksx {
namespace {

struct FaceAlias {
  std::string_view face;  // lower case
  const char* family;
  bool forceBold;    // faces that only exist heavy
  bool rasterSizes;  // bitmap faces that come in a few sizes only
};

// Liberation matches Arial, Times New Roman and Courier New glyph for glyph in advance
// widths, so layouts keep their line breaks. The dialog faces are narrower than Arial
// at the same cell height: at a 13-pixel cell DejaVu Sans Condensed sets the 52 letters
// in 318 pixels where the 8-point raster sans took about 300 and Liberation Sans takes
// 361, and its large x-height is closer too. Verdana is drawn wide, like DejaVu Sans.
constexpr std::array<FaceAlias, 17> kAliases = {{
    {"arial", "Liberation Sans", false, false},
    {"arial black", "Liberation Sans", true, false},
    {"arial narrow", "Liberation Sans Narrow", false, false},
    {"helvetica", "Liberation Sans", false, false},
    {"microsoft sans serif", "Liberation Sans", false, false},
    {"ms shell dlg", "Liberation Sans", false, false},
    {"times new roman", "Liberation Serif", false, false},
    {"times", "Liberation Serif", false, false},
    {"ms serif", "Liberation Serif", false, true},
    {"courier new", "Liberation Mono", false, false},
    {"courier", "Liberation Mono", false, true},
    {"lucida console", "Liberation Mono", false, false},
    {"fixedsys", "Liberation Mono", false, false},
    {"ms sans serif", "DejaVu Sans Condensed", false, true},
    {"ms shell dlg 2", "DejaVu Sans Condensed", false, false},
    {"tahoma", "DejaVu Sans Condensed", false, false},
    {"verdana", "DejaVu Sans", false, false},
}};

// Cell heights of the raster faces (8 to 24 points at 96 dots per inch). Windows takes
// the largest not above the request, or the smallest; so a 10-pixel "MS Sans Serif"
// shows 13-pixel text. Larger requests scale freely here.
constexpr std::array<int32_t, 6> kRasterCells = {13, 16, 20, 23, 29, 37};

int32_t RasterHeight(int32_t height) {
  if (height == 0) return height;
  const int64_t want = std::llabs(int64_t(height));
  if (want > kRasterCells.back()) return height;
  int32_t cell = kRasterCells.front();
  for (int32_t c : kRasterCells)
    if (c <= want) cell = c;
  return cell;
}

}  // namespace

const char* GenericFamily(uint8_t pitchAndFamily) {
  constexpr uint8_t kFixedPitch = 1;
  if ((pitchAndFamily & 3) == kFixedPitch) return "Liberation Mono";
  switch (pitchAndFamily >> 4) {
    case 1: return "Liberation Serif";  // Roman
    case 3: return "Liberation Mono";   // Modern
    default: return kDefaultSansFamily; // Swiss, Script, Decorative, don't care
  }
}

FaceRequest MapFontRecord(const FontRecord& record) {
  FaceRequest r;
  r.fallbackFamily = GenericFamily(record.pitchAndFamily);
  r.bold = record.weight >= 600;
  r.italic = record.italic != 0;
  r.height = record.height;
  const std::string lower = AnsiLower(Trim(record.faceName));
  for (const FaceAlias& a : kAliases) {
    if (a.face != lower) continue;
    r.family = a.family;
    r.bold = r.bold || a.forceBold;
    if (a.rasterSizes) r.height = RasterHeight(record.height);
    return r;
  }
  r.family = lower.empty() ? r.fallbackFamily : AnsiToUtf8(Trim(record.faceName));
  return r;
}

}  // namespace ksx
