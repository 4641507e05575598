// Fonts: LOGFONT records realised on the installed Liberation and DejaVu faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/pixels.h"
#include "render/fonts/font_cache.h"
#include "render/renamed_font.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::RenamedFont;

// Builds a record for a face and height, with every other field left at its default.
FontRecord Record(std::string face, int32_t height = -20) {
  FontRecord r;
  r.faceName = std::move(face);
  r.height = height;
  return r;
}

TEST(FontCache, FacesResolveToTheirStandIns) {
  struct Case {
    std::string face;
    uint8_t pitchAndFamily;
    std::string family;
    std::string style;
  };
  // Case differences in the face name do not matter: "arial" resolves like "Arial".
  const Case cases[] = {
      {"Arial", 32, "Liberation Sans", "Regular"},
      {"arial", 32, "Liberation Sans", "Regular"},
      {"Times New Roman", 18, "Liberation Serif", "Regular"},
      {"Courier New", 49, "Liberation Mono", "Regular"},
      {"MS Sans Serif", 32, "DejaVu Sans", "Condensed"},
      {"Verdana", 32, "DejaVu Sans", "Book"},
      // Unknown faces follow the pitch and family: Roman, Modern, fixed pitch, Swiss.
      {"No Such Face", 0x12, "Liberation Serif", "Regular"},
      {"", 0x30, "Liberation Mono", "Regular"},
      {"No Such Face", 0x21, "Liberation Mono", "Regular"},
      {"No Such Face", 0x22, "Liberation Sans", "Regular"},
  };
  FontCache cache;
  for (const Case& c : cases) {
    FontRecord r = Record(c.face);
    r.pitchAndFamily = c.pitchAndFamily;
    const Font& f = cache.get(r);
    EXPECT_EQ(f.familyName(), c.family) << c.face;
    EXPECT_EQ(f.styleName(), c.style) << c.face;
  }
}

// A negative height asks for that em size: −20 gives em 20 and cell 22. A positive height asks for
// the cell: 20 gives cell 20 and em 18, and 0 gives em 14.
TEST(FontCache, HeightsFollowTheSignRule) {
  struct Case {
    std::string face;
    int32_t height;
    int32_t em, cell, ascent, internalLeading, average;
  };
  // Negative: the em; positive: the cell. Expected values are Arial's and Times New
  // Roman's own metrics, which the stand-ins share.
  const Case cases[] = {
      {"Arial", -20, 20, 22, 18, 2, 9},  {"Arial", 20, 18, 20, 16, 2, 8},
      {"Arial", -16, 16, 17, 14, 1, 7},  {"Arial", 0, 14, 16, 13, 2, 6},
      {"Times New Roman", -20, 20, 22, 18, 2, 8},
  };
  FontCache cache;
  for (const Case& c : cases) {
    const Font& f = cache.get(Record(c.face, c.height));
    SCOPED_TRACE(c.face + " " + std::to_string(c.height));
    EXPECT_EQ(f.emPixels(), c.em);
    EXPECT_EQ(f.height(), c.cell);
    EXPECT_EQ(f.ascent(), c.ascent);
    EXPECT_EQ(f.descent(), c.cell - c.ascent);
    EXPECT_EQ(f.internalLeading(), c.internalLeading);
    EXPECT_EQ(f.averageWidth(), c.average);
    // Measuring one line gives the cell height whatever the text's own ink, here a tall "M" and a
    // descending "j".
    EXPECT_EQ(f.measure("Mj").height, c.cell);
  }
}

// Cell heights of 13 and 16 come back for the small requests, while 60 is kept as asked.
TEST(FontCache, RasterDialogFaceComesInItsSizes) {
  FontCache cache;
  EXPECT_EQ(cache.get(Record("MS Sans Serif", 10)).height(), 13);
  EXPECT_EQ(cache.get(Record("MS Sans Serif", -15)).height(), 13);
  EXPECT_EQ(cache.get(Record("MS Sans Serif", 17)).height(), 16);
  EXPECT_EQ(cache.get(Record("MS Sans Serif", 60)).height(), 60);
}

TEST(FontCache, WeightAndItalicPickTheStyle) {
  struct Case {
    int32_t weight;
    uint8_t italic;
    std::string style;
  };
  // Weight 600 is where Bold starts: 599 is still Regular, and 100 with italic is plain Italic.
  const Case cases[] = {{400, 0, "Regular"}, {599, 0, "Regular"}, {600, 0, "Bold"},
                        {700, 1, "Bold Italic"}, {100, 1, "Italic"}};
  FontCache cache;
  for (const Case& c : cases) {
    FontRecord r = Record("Arial");
    r.weight = c.weight;
    r.italic = c.italic;
    const Font& f = cache.get(r);
    EXPECT_EQ(f.styleName(), c.style) << c.weight;
    EXPECT_EQ(f.isBold(), c.weight >= 600);
    EXPECT_EQ(f.isItalic(), c.italic != 0);
  }
  // Arial Black only exists heavy.
  EXPECT_TRUE(cache.get(Record("Arial Black")).isBold());
}

TEST(FontCache, MeasuringAddsPlainAdvances) {
  FontCache cache;
  const Font& f = cache.get(Record("Arial"));
  const std::string text = "Mj AVATAR Wo";
  int32_t last = 0;
  // Every prefix, including the one ending in a space, must be strictly wider than the one before
  // it.
  for (size_t n = 1; n <= text.size(); ++n) {
    const int32_t w = f.measure(text.substr(0, n)).width;
    EXPECT_GT(w, last) << n;
    last = w;
  }
  // No kerning, as GDI's TextOut: a pair measures as its two letters.
  EXPECT_EQ(f.measure("AV").width, f.advance('A') + f.advance('V'));
  // Measuring adds advances, so repeating a string doubles its width and an empty string measures
  // 0.
  EXPECT_EQ(f.measure("MjMj").width, 2 * f.measure("Mj").width);
  EXPECT_EQ(f.measure("").width, 0);
  // Arial's advances at 20 pixels: M 17, j 4.
  EXPECT_EQ(f.measure("Mj").width, 21);
}

TEST(FontCache, ControlCharactersShowNothing) {
  FontCache cache;
  const Font& f = cache.get(Record("Arial"));
  // Line feed, carriage return and tab have zero advance.
  EXPECT_EQ(f.measure("a\nb\r\t").width, f.measure("ab").width);
  const TextMask feed = f.render("\n");
  // Rendering a line feed alone must leave no fully covered pixel.
  EXPECT_EQ(std::count(feed.coverage.begin(), feed.coverage.end(), 255), 0) << "no missing-glyph box";
}

TEST(FontCache, WidthStretchesTheGlyphs) {
  FontCache cache;
  const Font& natural = cache.get(Record("Arial"));
  FontRecord wide = Record("Arial");
  // Asking for twice the natural average width keeps the height and doubles the measure within 1.8
  // to 2.2.
  wide.width = 2 * natural.averageWidth();
  const Font& stretched = cache.get(wide);
  EXPECT_EQ(stretched.averageWidth(), wide.width);
  EXPECT_EQ(stretched.height(), natural.height());
  const double ratio = double(stretched.measure("Hello world").width) / natural.measure("Hello world").width;
  EXPECT_GT(ratio, 1.8);
  EXPECT_LT(ratio, 2.2);
  wide.width = -wide.width;  // the sign of a width does not matter
  // A negative width is treated as its magnitude, so both records measure the same.
  EXPECT_EQ(cache.get(wide).measure("Hello world"), stretched.measure("Hello world"));
}

TEST(FontCache, MonoMasksHoldOnlyFullCoverage) {
  FontCache cache;
  const Font& f = cache.get(Record("Arial"));
  ASSERT_EQ(f.defaultRendering(), TextRendering::Mono);
  const TextMask mono = f.render("Mj");
  ASSERT_GT(mono.width, 0);
  // Each mask holds one coverage byte per pixel, width by height, row-major.
  ASSERT_EQ(mono.coverage.size(), size_t(mono.width) * size_t(mono.height));
  // In mono rendering every byte is 0 or 255, and at least 21 are full.
  EXPECT_TRUE(std::all_of(mono.coverage.begin(), mono.coverage.end(), [](uint8_t v) { return v == 0 || v == 255; }));
  EXPECT_GT(std::count(mono.coverage.begin(), mono.coverage.end(), 255), 20);
  // The glyphs sit inside the cell: M on the baseline, j's tail in the descent.
  EXPECT_GE(mono.origin.y, 0);
  // The mask sits inside the cell vertically and reaches below the ascent because of the tail of
  // "j"; horizontally it may overhang the advance by one pixel.
  EXPECT_LE(mono.origin.y + mono.height, f.height());
  EXPECT_GT(mono.origin.y + mono.height, f.ascent());
  EXPECT_LE(mono.origin.x + mono.width, f.measure("Mj").width + 1);

  const TextMask smooth = f.render("Mj", TextRendering::Smooth);
  EXPECT_TRUE(std::any_of(smooth.coverage.begin(), smooth.coverage.end(), [](uint8_t v) { return v > 0 && v < 255; }));
  FontRecord quality = Record("Arial");
  quality.quality = 4;  // antialiased
  // Quality 4 on the record switches the default rendering to Smooth.
  EXPECT_EQ(cache.get(quality).defaultRendering(), TextRendering::Smooth);
}

TEST(FontCache, UnderlineAndStrikeOutAreFullRows) {
  FontCache cache;
  for (bool strike : {false, true}) {
    FontRecord r = Record("Arial");
    (strike ? r.strikeOut : r.underline) = 1;
    const Font& f = cache.get(r);
    const TextMask m = f.render("a b");
    // The line's row inside the mask is its top in cell coordinates minus the mask's y origin.
    const int32_t row = (strike ? f.strikeOutTop() : f.underlineTop()) - m.origin.y;
    ASSERT_GE(row, 0);
    ASSERT_LT(row, m.height);
    const int32_t width = f.measure("a b").width;
    // Starting at −origin.x covers the whole advance of "a b" in mask coordinates, the space
    // included, so the line must run across gaps between glyphs.
    for (int32_t x = -m.origin.x; x < width - m.origin.x; ++x)
      ASSERT_EQ(m.coverage[size_t(row) * size_t(m.width) + size_t(x)], 255) << strike << " " << x;
    EXPECT_GT(f.strikeOutTop(), 0);
    EXPECT_LT(f.strikeOutTop(), f.ascent());
    EXPECT_GE(f.underlineTop(), f.ascent());
    EXPECT_LE(f.underlineTop() + f.underlineThickness(), f.height());
  }
}

TEST(FontCache, EscapementTurnsTheRun) {
  FontCache cache;
  FontRecord r = Record("Arial");
  r.escapement = 900;  // a quarter turn counter-clockwise: the text reads upwards
  const Font& f = cache.get(r);
  const TextMask m = f.render("Hello");
  ASSERT_GT(m.width, 0);
  // Turned upright, the run's mask is taller than twice its width and ends above the reference
  // point.
  EXPECT_GT(m.height, 2 * m.width);
  EXPECT_LT(m.origin.y + m.height, 2);  // above the reference point
  EXPECT_GE(m.origin.x, -1);
  EXPECT_LE(m.origin.x + m.width, f.height() + 1);
  // rotate maps a step along the run: 10 pixels forward becomes 10 pixels up, since y grows
  // downward.
  EXPECT_EQ(f.rotate(10, 0), (Point{0, -10}));
  // Measuring ignores the escapement and gives the unrotated width.
  EXPECT_EQ(f.measure("Hello"), cache.get(Record("Arial")).measure("Hello"));
}

TEST(FontCache, CodePageBytesReachTheirGlyphs) {
  FontCache cache;
  const Font& ansi = cache.get(Record("Arial"));
  // 0x80 is the euro sign in Windows-1252; 0x81 is unused and shows the missing glyph.
  EXPECT_NE(ansi.render("\x80").coverage, ansi.render("\x81").coverage);
  EXPECT_EQ(ansi.advance(0xE9), ansi.advance('e'));  // é
  FontRecord symbol = Record("Arial");
  symbol.charSet = 2;  // bytes kept as they are: 0x80 is a C1 control there
  const Font& kept = cache.get(symbol);
  // With charSet 2 the two bytes render alike.
  EXPECT_EQ(kept.render("\x80").coverage, kept.render("\x81").coverage);
}

TEST(FontCache, OddRecordsStayInBounds) {
  FontCache cache;
  std::vector<FontRecord> records;
  // Extreme heights, widths, escapements, weights and names must still give an em of 1 to 2000
  // pixels, a positive cell and masks within kMaxPixelBlockBytes.
  for (int32_t h : {INT_MIN, INT_MIN + 1, -1, 1, INT_MAX}) records.push_back(Record("Arial", h));
  for (int32_t w : {INT_MIN, 1, INT_MAX}) {
    records.push_back(Record("Courier New"));
    records.back().width = w;
  }
  for (int32_t e : {INT_MIN, -450, 3600, INT_MAX}) {
    records.push_back(Record("Times New Roman"));
    records.back().escapement = e;
    records.back().underline = 1;
  }
  records.push_back(Record(std::string(300, 'x')));
  records.push_back(Record("\xff\x01\x80"));
  records.push_back(Record("Arial"));
  records.back().weight = INT_MIN;
  for (const FontRecord& r : records) {
    const Font& f = cache.get(r);
    EXPECT_GE(f.emPixels(), 1);
    EXPECT_LE(f.emPixels(), 2000);
    EXPECT_GT(f.height(), 0);
    EXPECT_GE(f.measure("Abc").width, 0);
    const TextMask m = f.render("Abc");
    EXPECT_EQ(m.coverage.size(), size_t(m.width) * size_t(m.height));
    EXPECT_LE(m.coverage.size(), kMaxPixelBlockBytes);
  }
  // Even an empty face name resolves to a named family.
  EXPECT_FALSE(cache.get(Record("")).familyName().empty());
}

TEST(FontCache, ApplicationFontsResolveByFamily) {
  FontCache cache;
  const fs::path path = RenamedFont("app-font.ttf");
  FontRecord r = Record("KsxApp Sans Mono");
  // Before the file is added, the unknown face falls back by its pitch and family to Liberation
  // Serif.
  r.pitchAndFamily = 0x12;  // Roman: where an unknown face falls back to
  const Font& before = cache.get(r);
  EXPECT_EQ(before.familyName(), "Liberation Serif");

  // A path that does not exist is refused with false.
  EXPECT_FALSE(cache.addApplicationFont((path.parent_path() / "missing.ttf").string()));
  ASSERT_TRUE(cache.addApplicationFont(path.string()));
  const Font& after = cache.get(r);
  EXPECT_EQ(after.familyName(), "KsxApp Sans Mono");
  EXPECT_EQ(after.advance('i'), after.advance('W'));  // the monospaced face it came from
  // The cache keeps fonts it handed out alive across additions, so the earlier reference still
  // reads Liberation Serif.
  EXPECT_EQ(before.familyName(), "Liberation Serif");  // fonts handed out stay valid

  // The file has no bold face: bold is simulated, one pixel wider per letter.
  r.weight = 700;
  const Font& bold = cache.get(r);
  EXPECT_EQ(bold.familyName(), "KsxApp Sans Mono");
  EXPECT_TRUE(bold.isBold());
  // Simulated bold widens each advance by one pixel and covers more pixels fully, as the plain and
  // bold "l" show.
  EXPECT_EQ(bold.advance('i'), after.advance('i') + 1);
  const TextMask plain = after.render("l"), heavy = bold.render("l");
  EXPECT_GT(std::count(heavy.coverage.begin(), heavy.coverage.end(), 255),
            std::count(plain.coverage.begin(), plain.coverage.end(), 255));
}

TEST(FontCache, RemovedApplicationFontsNoLongerResolve) {
  FontCache cache;
  const std::string app = RenamedFont("removed-app.ttf").string();
  const std::string alt = RenamedFont("removed-alt.ttf", "KsxAlt").string();
  FontRecord appRecord = Record("KsxApp Sans Mono"), altRecord = Record("KsxAlt Sans Mono");
  appRecord.pitchAndFamily = altRecord.pitchAndFamily = 0x12;  // an unknown face falls back to Roman
  ASSERT_TRUE(cache.addApplicationFont(app));
  // Additions are counted per path, so a file added twice keeps resolving until it has been
  // removed twice.
  ASSERT_TRUE(cache.addApplicationFont(app));  // twice: it takes two removals
  ASSERT_TRUE(cache.addApplicationFont(alt));
  const Font& held = cache.get(appRecord);
  EXPECT_EQ(held.familyName(), "KsxApp Sans Mono");

  struct Step {
    std::vector<std::string> removed;
    const char* appFamily;
    const char* altFamily;
  };
  // Removing a path never added changes nothing; after app's two additions, its second removal is
  // what makes its face fall back, while alt resolves until its own removal.
  const Step steps[] = {
      {{"/nowhere/never-added.ttf"}, "KsxApp Sans Mono", "KsxAlt Sans Mono"},
      {{app}, "KsxApp Sans Mono", "KsxAlt Sans Mono"},
      {{app, app}, "Liberation Serif", "KsxAlt Sans Mono"},  // the second was one too many
      {{alt}, "Liberation Serif", "Liberation Serif"},
  };
  for (const Step& step : steps) {
    cache.removeApplicationFonts(step.removed);
    EXPECT_EQ(cache.get(appRecord).familyName(), step.appFamily) << step.removed.front();
    EXPECT_EQ(cache.get(altRecord).familyName(), step.altFamily) << step.removed.front();
  }
  // Removal only affects later lookups: the font obtained earlier still renders.
  EXPECT_EQ(held.familyName(), "KsxApp Sans Mono");  // fonts handed out stay valid
  EXPECT_GT(held.render("Mj").width, 0);
}

TEST(FontCache, AFaceThatFailsToOpenFallsBackToTheDefaultSans) {
  FontCache cache;
  const fs::path path = RenamedFont("vanishing-font.ttf");
  ASSERT_TRUE(cache.addApplicationFont(path.string()));
  // The file is still registered but can no longer be opened, so the lookup must fall back to
  // Liberation Sans rather than to Serif.
  fs::remove(path);  // fontconfig still names the file, FreeType cannot open it
  FontRecord r = Record("KsxApp Sans Mono");
  r.pitchAndFamily = 0x12;
  const Font& f = cache.get(r);
  EXPECT_EQ(f.familyName(), "Liberation Sans");
  EXPECT_GT(f.render("Mj").width, 0);
}

TEST(FontCache, WorksWithoutAFontconfigSetUp) {
  const char* old = std::getenv("FONTCONFIG_FILE");
  const std::string saved = old ? old : "";
  // Points the variable at a configuration that does not exist; the cache must still resolve,
  // measure and render.
  setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
  {
    // The inner scope destroys the cache before the variable is restored.
    FontCache cache;
    const Font& f = cache.get(Record("Arial"));
    EXPECT_FALSE(f.familyName().empty());
    EXPECT_GT(f.measure("Mj").width, 0);
    EXPECT_GT(f.render("Mj").width, 0);
  }
  // Restores the saved value, or unsets the variable if it was unset, so later tests see the
  // original setup.
  if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
}

}  // namespace
}  // namespace ksx
