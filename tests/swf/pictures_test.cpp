// Movies made by our writer, drawn at LOW and HIGH quality, against reference pictures
// checked by eye. KSX_UPDATE_REFERENCES=1 writes this build's pictures as the new
// references (look at them before committing).
#include <cstdlib>
#include <filesystem>
#include <set>

#include "base/ansi.h"
#include "cli/png_file.h"
#include "platform/headless/png_writer.h"
#include "swf_test_support.h"

namespace ksx::swf {
namespace {

namespace fs = std::filesystem;
using test::Box;

// References live in the source tree, while drawn pictures go under the build directory, so a run
// changes the source only when asked to.
const fs::path kReferences = fs::path(KSX_SOURCE_DIR) / "tests" / "fixtures" / "swf";
// 80 × 60 pixels makes a 1600 × 1200 twip stage, the range every shape below is laid out in.
constexpr int32_t kWidth = 80, kHeight = 60;  // pixels; twips are 20 each
constexpr Rgba kPaper{255, 255, 240, 255};

// A 4 × 4 checkerboard of red and blue, premultiplied.
uint16_t Checker(SwfWriter& w) {
  std::vector<uint32_t> pixels;
  // Colours alternate on x + y, so neighbours along a row or a column always differ.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels.push_back((x + y) % 2 ? 0xFF2040E0u : 0xFFE02020u);
  return w.defineBitmap(4, 4, pixels);
}

// Solid, linear, radial and bitmap fills, an outlined box and a curved line alone.
std::vector<uint8_t> Fills() {
  SwfWriter w(6, kWidth, kHeight, 12, kPaper);
  ShapeBuilder s;
  s.use(s.addFill(SolidFill({220, 40, 40, 255})), s.addLine(60, {20, 20, 120, 255}));
  s.rect(100, 100, 700, 500);
  // Gradients are defined on a square 32768 units across; this scale brings it to 600 twips and
  // centres it at x 1100, the middle of the 800 to 1400 box, so the gradient spans the box's
  // width.
  const Matrix square{600 / 32768.0, 0, 0, 600 / 32768.0, 1100, 300};
  s.use(s.addFill(GradientFill(FillKind::Linear, {{0, {255, 255, 0, 255}}, {255, {0, 128, 0, 255}}}, square)));
  s.rect(800, 100, 1400, 500);
  // The same scale gives 500 twips, the diameter of the disc of radius 250 centred at the same
  // point.
  const Matrix disc{500 / 32768.0, 0, 0, 500 / 32768.0, 400, 850};
  s.use(s.addFill(GradientFill(FillKind::Radial, {{0, {255, 255, 255, 255}}, {255, {0, 0, 160, 255}}}, disc)));
  s.ellipse(400, 850, 250, 250);
  const uint16_t checker = Checker(w);
  // Each bitmap pixel becomes 100 twips, so the 4-pixel checker is 400 twips square, anchored at
  // the box's corner.
  s.use(s.addFill(BitmapFill(checker, {100, 0, 0, 100, 800, 600}, true)));
  s.rect(800, 600, 1400, 1000);
  // Fill 0 turns filling off, so the curve that follows is drawn as a line only.
  s.use(0, s.addLine(40, {0, 120, 0, 255}));
  s.moveTo(100, 1150).curveTo(800, 600, 1500, 1150);
  w.timeline().place(w.defineShape(s), 1).showFrame();
  return w.finish();
}

// Stripes seen only through a disc: the disc is the clip layer of the next two depths;
// a box above them is not clipped.
std::vector<uint8_t> Mask() {
  SwfWriter w(6, kWidth, kHeight, 12, kPaper);
  ShapeBuilder disc;
  disc.use(disc.addFill(SolidFill({0, 0, 0, 255})));
  disc.ellipse(800, 600, 500, 500);
  ShapeBuilder stripes;
  stripes.use(stripes.addFill(SolidFill({30, 30, 200, 255})));
  for (int x = 0; x < 1600; x += 200) stripes.rect(x, 0, x + 100, 1200);
  const uint16_t discId = w.defineShape(disc), stripesId = w.defineShape(stripes);
  const uint16_t back = w.defineShape(Box({250, 200, 0, 255}, 0, 300, 1600, 900));
  const uint16_t top = w.defineShape(Box({200, 0, 0, 255}, 1200, 800, 1550, 1150));
  w.timeline().place(discId, 1, {}, "", 3).place(back, 2).place(stripesId, 3).place(top, 4).showFrame();
  return w.finish();
}

// Words in an embedded font whose glyphs are outlines of our own.
std::vector<uint8_t> Text() {
  SwfWriter w(6, kWidth, kHeight, 12, kPaper);
  std::vector<GlyphSpec> glyphs(3);
  glyphs[0].code = 'K';
  glyphs[0].outline.use(glyphs[0].outline.addFill(SolidFill({0, 0, 0, 255})));
  // Glyph y runs downwards with the baseline at 0, so negative y is above it; the K is a stem
  // rectangle plus one closed outline for both arms.
  glyphs[0].outline.rect(100, -800, 250, 0);
  glyphs[0].outline.moveTo(250, -400).lineTo(650, -800).lineTo(800, -800).lineTo(400, -400).lineTo(800, 0)
      .lineTo(650, 0).lineTo(250, -400);
  glyphs[0].advance = 900;
  glyphs[1].code = 'S';
  glyphs[1].outline.use(glyphs[1].outline.addFill(SolidFill({0, 0, 0, 255})));
  glyphs[1].outline.moveTo(750, -800).lineTo(100, -800).lineTo(100, -350).lineTo(600, -350).lineTo(600, -150)
      .lineTo(100, -150).lineTo(100, 0).lineTo(750, 0).lineTo(750, -500).lineTo(250, -500).lineTo(250, -650)
      .lineTo(750, -650).lineTo(750, -800);
  glyphs[1].advance = 850;
  glyphs[2].code = 'O';
  glyphs[2].outline.use(glyphs[2].outline.addFill(SolidFill({0, 0, 0, 255})));
  glyphs[2].outline.ellipse(420, -400, 340, 400).ellipse(420, -400, 190, 260);
  glyphs[2].advance = 880;
  const uint16_t font = w.defineFont("Ours", glyphs);
  const uint16_t text = w.defineText(font, glyphs, "KOS", 520, {30, 60, 160, 255}, {0, 1600, 0, 700});
  const uint16_t small = w.defineText(font, glyphs, "SOK", 300, {160, 30, 30, 255}, {0, 900, 0, 350});
  w.timeline().place(text, 1, {1, 0, 0, 1, 120, 100}).place(small, 2, {1, 0, 0, 1, 600, 800}).showFrame();
  return w.finish();
}

// A button whose up, over and down states each show their own shape.
std::vector<uint8_t> Button() {
  SwfWriter w(6, kWidth, kHeight, 12, kPaper);
  ShapeBuilder round;
  round.use(round.addFill(SolidFill({40, 160, 40, 255})), round.addLine(40, {0, 60, 0, 255}));
  round.ellipse(0, 0, 500, 300);
  const uint16_t up = w.defineShape(round);
  ShapeBuilder lit;
  lit.use(lit.addFill(GradientFill(FillKind::Radial, {{0, {255, 255, 160, 255}}, {255, {40, 200, 40, 255}}},
                                   {500 / 32768.0, 0, 0, 300 / 32768.0, 0, 0})));
  lit.ellipse(0, 0, 500, 300);
  const uint16_t over = w.defineShape(lit);
  const uint16_t down = w.defineShape(Box({20, 80, 20, 255}, -450, -250, 450, 250));
  // Only the up shape is the hit area, so the pointer counts as over anywhere on that ellipse; the
  // down box is shifted 40 twips (2 pixels) right and down.
  const uint16_t button = w.defineButton({{kButtonUp | kButtonHit, up, 1, {}},
                                          {kButtonOver, over, 1, {}},
                                          {kButtonDown, down, 1, {1, 0, 0, 1, 40, 40}}},
                                         {});
  // Placed at the stage centre, 800 × 600 twips, which is pixel (40, 30), where Draw puts the
  // pointer.
  w.timeline().place(button, 1, {1, 0, 0, 1, 800, 600}).showFrame();
  return w.finish();
}

// The same shapes plain, then through colour transforms: tinted, and half transparent.
std::vector<uint8_t> Colour() {
  SwfWriter w(6, kWidth, kHeight, 12, kPaper);
  ShapeBuilder s;
  s.use(s.addFill(SolidFill({200, 40, 40, 255})));
  s.rect(0, 0, 400, 400);
  s.use(s.addFill(GradientFill(FillKind::Linear, {{0, {255, 255, 255, 255}}, {255, {0, 0, 200, 255}}},
                               {400 / 32768.0, 0, 0, 400 / 32768.0, 200, 600})));
  s.rect(0, 400, 400, 800);
  const uint16_t id = w.defineShape(s);
  ColourTransform tint;
  // rMult 0 removes red and gAdd 120 raises green; the fields left unset keep their defaults.
  tint.rMult = 0;
  tint.gAdd = 120;
  ColourTransform faint;
  faint.aMult = 128;
  // The calls to place pass no colour transform, so each tinted copy is placed and then moved to
  // the same matrix with its transform; the three copies sit 500 twips apart.
  w.timeline()
      .place(id, 1, {1, 0, 0, 1, 100, 200})
      .place(id, 2, {1, 0, 0, 1, 600, 200})
      .move(2, {1, 0, 0, 1, 600, 200}, tint)
      .place(id, 3, {1, 0, 0, 1, 1100, 200})
      .move(3, {1, 0, 0, 1, 1100, 200}, faint)
      .showFrame();
  return w.finish();
}

enum class Mouse { Away, Over, Down };

// A picture's name, used in the test name and as the reference file's stem, the function that
// writes its movie, and the pointer state to draw it in.
struct PictureCase {
  const char* name;
  std::vector<uint8_t> (*movie)();
  Mouse mouse = Mouse::Away;
};

// gtest prints parameters through this; without it a failing case would be shown as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

const PictureCase kPictures[] = {
    {"fills", Fills},
    {"mask", Mask},
    {"text", Text},
    {"button_up", Button, Mouse::Away},
    {"button_over", Button, Mouse::Over},
    {"button_down", Button, Mouse::Down},
    {"colour", Colour},
};

const char* const kQualities[] = {"LOW", "HIGH"};

// A failed load returns an empty surface, which the size checks in the test then reject. The
// pointer moves before it presses so the button goes through over to down, and both happen before
// render so the picture shows the final state.
Surface32 Draw(const PictureCase& c, const char* quality) {
  test::Recorded r;
  auto player = test::Play(c.movie(), r);
  Surface32 out;
  if (!player) return out;
  player->setQuality(quality);
  if (c.mouse != Mouse::Away) player->mouseMove(40, 30);
  if (c.mouse == Mouse::Down) player->mouseDown(40, 30);
  EXPECT_TRUE(player->render(out));
  EXPECT_TRUE(r.unsupported.empty()) << r.unsupported.front();
  return out;
}

class SwfPictures : public ::testing::TestWithParam<std::tuple<PictureCase, const char*>> {};

TEST_P(SwfPictures, DrawAsTheirReference) {
  const auto& [c, quality] = GetParam();
  // Test names keep the quality in capitals, while file names use lower case, as in fills_low.png.
  const std::string name = std::string(c.name) + "_" + AnsiLower(quality);
  const Surface32 drawn = Draw(c, quality);
  ASSERT_EQ(drawn.width, kWidth);
  ASSERT_EQ(drawn.height, kHeight);
  // The drawn picture is always written out, so a failing case leaves a file to look at.
  const fs::path shot = fs::path(KSX_BINARY_DIR) / "swf-pictures" / (name + ".png");
  fs::create_directories(shot.parent_path());
  ASSERT_TRUE(WritePng(drawn, shot.string()));
  const fs::path reference = kReferences / (name + ".png");
  // With the variable set, the fresh picture overwrites the reference before it is read back, so
  // the comparison below passes and the new file is the one to look at.
  if (std::getenv("KSX_UPDATE_REFERENCES")) fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);

  const auto expected = ksx::test::ReadPng(reference);
  ASSERT_TRUE(expected) << "no reference " << reference;
  ASSERT_EQ(expected->width, uint32_t(kWidth));
  ASSERT_EQ(expected->height, uint32_t(kHeight));
  // Without anti-aliasing every pixel is exact; with it, edge pixels may differ by a
  // few levels between cairo builds.
  const int tolerance = std::string_view(quality) == "LOW" ? 0 : 4;
  size_t differing = 0, first = SIZE_MAX;
  for (size_t i = 0; i < drawn.pixels.size(); ++i) {
    const uint32_t p = drawn.pixels[i];
    const uint8_t* q = &expected->rgb[i * 3];
    // Drawn pixels hold red, green and blue in bits 16 to 23, 8 to 15 and 0 to 7, and the
    // reference holds three bytes per pixel at i × 3; the largest channel difference decides the
    // pixel.
    const int d = std::max({std::abs(int(p >> 16 & 0xFF) - q[0]), std::abs(int(p >> 8 & 0xFF) - q[1]),
                            std::abs(int(p & 0xFF) - q[2])});
    if (d <= tolerance) continue;
    ++differing;
    // Pixels run row by row, so the lowest index is the first difference in reading order; the
    // message turns it into x and y.
    first = std::min(first, i);
  }
  EXPECT_EQ(differing, 0u) << "first at (" << first % kWidth << ", " << first / kWidth << "); see " << shot;
}

// Every picture is drawn at every quality: seven cases by two qualities make fourteen tests, named
// like fills_LOW.
INSTANTIATE_TEST_SUITE_P(Movies, SwfPictures, ::testing::Combine(::testing::ValuesIn(kPictures), ::testing::ValuesIn(kQualities)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// LOW draws every edge hard: only the colours the movie names appear. HIGH blends the
// edges of the same shapes into their surroundings.
TEST(SwfQuality, LowDrawsHardEdgesAndHighSmoothsThem) {
  SwfWriter w(6, kWidth, kHeight, 12, {255, 255, 255, 255});
  ShapeBuilder s;
  s.use(s.addFill(SolidFill({0, 0, 255, 255})));
  // An ellipse and a thin triangle, so both curved and slanted straight edges show the difference.
  s.ellipse(800, 600, 530, 410);
  s.moveTo(50, 50).lineTo(700, 90).lineTo(60, 400).lineTo(50, 50);
  w.timeline().place(w.defineShape(s), 1).showFrame();
  const auto movie = w.finish();
  auto colours = [&](const char* quality) {
    test::Recorded r;
    auto player = test::Play(movie, r);
    player->setQuality(quality);
    Surface32 out;
    EXPECT_TRUE(player->render(out));
    std::set<uint32_t> seen;
    // Only red, green and blue are collected, so pixels that differ just in the top byte count as
    // one colour.
    for (uint32_t p : out.pixels) seen.insert(p & 0xFFFFFF);
    return seen;
  };
  EXPECT_EQ(colours("LOW"), (std::set<uint32_t>{0xFFFFFF, 0x0000FF}));
  EXPECT_GT(colours("HIGH").size(), 10u);
  // MEDIUM only has to add some blended colour to the two.
  EXPECT_GT(colours("MEDIUM").size(), 2u);
}

}  // namespace
}  // namespace ksx::swf
