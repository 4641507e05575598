/*
 * Plays enhanced metafiles built in memory onto a 100 × 100 white canvas and checks the pixels
 * that come out. Emf appends records made by libuemf's *_set functions to a byte buffer and takes
 * ownership of each malloc'd record. block() wraps a copy of that buffer in a MetafileBlock with a
 * 24-byte placeable-style header and a closing end record, so records can still be added after a
 * block is taken. MetafileTest::play hands the block to PlayMetafile with a target rectangle, and
 * at and count read the result back.
 */
#include "render/metafile_player.h"

#include <gtest/gtest.h>
#include <uemf.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "render/canvas.h"
#include "render/fonts/font_cache.h"
#include "render/metafile_draw.h"
#include "render/metafile_frame.h"

namespace ksx {
namespace {

// Colours are packed with red in the low byte, green in the next and blue in the third, the order
// in which C below unpacks them.
constexpr ColorRef kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// The reference device of every test picture: 4 pixels per millimetre, so one pixel
// is 25 hundredths of a millimetre.
constexpr int32_t kFramePerPixel = 25;

U_RECTL R(int32_t l, int32_t t, int32_t r, int32_t b) { return rectl_set(point32_set(l, t), point32_set(r, b)); }
U_COLORREF C(ColorRef c) { return colorref3_set(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)); }

// An enhanced metafile put together from libuemf's records: a header whose frame is
// width × height pixels, the records added, an end record.
class Emf {
 public:
  // The bounds are inclusive pixel edges (0 to width − 1), and the frame is in hundredths of a
  // millimetre, width × 25. The reference device is 1000 × 1000 pixels over 250 × 250 mm. The
  // header lands at byte 0, so offsetof of nHandles is also its position in bits_, and the count
  // is patched there after the record is copied in. With the default of 8, the malformed-record
  // test relies on index 8 being out of range.
  Emf(int32_t width, int32_t height, uint16_t handles = 8) : width_(width), height_(height) {
    add(U_EMRHEADER_set(R(0, 0, width - 1, height - 1),
                        R(0, 0, width * kFramePerPixel, height * kFramePerPixel), nullptr, 0, nullptr,
                        sizel_set(1000, 1000), sizel_set(250, 250), 0));
    put16(offsetof(U_EMRHEADER, nHandles), handles);
  }
  // Reads the record's byte size from the field after its 4-byte type and appends exactly that
  // many bytes. It then frees the buffer, so record must be a malloc'd libuemf record that is not
  // touched afterwards.
  Emf& add(char* record) {
    uint32_t size;
    std::memcpy(&size, record + 4, 4);
    bits_.insert(bits_.end(), record, record + size);
    std::free(record);
    return *this;
  }
  // Appends each word as four little-endian bytes with no checks, for records whose type, size or
  // fields are deliberately wrong.
  Emf& raw(std::vector<uint32_t> words) {
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) bits_.push_back(uint8_t(w >> (8 * i)));
    return *this;
  }
  size_t size() const { return bits_.size(); }
  // Callers take size() before an add and add offsetof of a field to reach that field inside the
  // record just added.
  void put32(size_t at, uint32_t v) { std::memcpy(&bits_[at], &v, 4); }
  void put16(size_t at, uint16_t v) { std::memcpy(&bits_[at], &v, 2); }

  Emf& brush(uint32_t index, ColorRef c, uint32_t style = U_BS_SOLID) {
    return add(U_EMRCREATEBRUSHINDIRECT_set(index, logbrush_set(style, C(c), 0)));
  }
  Emf& pen(uint32_t index, ColorRef c, uint32_t style = U_PS_SOLID, int32_t width = 0) {
    return add(U_EMRCREATEPEN_set(index, logpen_set(style, point32_set(width, 0), C(c))));
  }
  Emf& select(uint32_t index) { return add(U_EMRSELECTOBJECT_set(index)); }
  Emf& rect(int32_t l, int32_t t, int32_t r, int32_t b) { return add(U_EMRRECTANGLE_set(R(l, t, r, b))); }
  // A rectangle of one colour, outline and inside.
  Emf& fill(ColorRef c, int32_t l, int32_t t, int32_t r, int32_t b) {
    // Always recreates brush slot 7 and pen slot 6. The malformed-record test fills red and then
    // green this way and expects green, so a create at an occupied index has to replace the old
    // object.
    return brush(7, c).select(7).pen(6, c).select(6).rect(l, t, r, b);
  }

  // Header bytes 10 to 15 carry the box's right and bottom and the units per inch, with left and
  // top left at 0, and width and height are cut to 16 bits. The end record (type, size 20, no
  // palette entries, palette offset 16, trailing size 20) goes on the copy only, which keeps bits_
  // open for more records.
  MetafileBlock block(uint16_t unitsPerInch = 96) const {
    MetafileBlock m;
    m.header.assign(24, 0);
    const uint16_t fields[] = {uint16_t(width_), uint16_t(height_), unitsPerInch};
    std::memcpy(&m.header[10], fields, sizeof fields);  // box right, bottom; units per inch
    m.bits = bits_;
    const uint32_t eof[] = {U_EMR_EOF, 20, 0, 16, 20};
    const auto* p = reinterpret_cast<const uint8_t*>(eof);
    m.bits.insert(m.bits.end(), p, p + sizeof eof);
    return m;
  }

 private:
  int32_t width_, height_;
  std::vector<uint8_t> bits_;
};

class MetafileTest : public ::testing::Test {
 protected:
  // surface_ is declared before canvas_, so it is built first and canvas_ can be made from it; the
  // pixels are filled in afterwards.
  MetafileTest() : canvas_(surface_) {
    surface_.width = 100;
    surface_.height = 100;
    surface_.pixels.assign(100 * 100, SurfaceColour(kWhite));
  }
  bool play(const Emf& emf, const Rect& target, uint16_t unitsPerInch = 96) {
    return PlayMetafile(canvas_, fonts_, emf.block(unitsPerInch), target);
  }
  // Dereferences the canvas's pixel lookup unchecked, so x and y must lie inside the 100 × 100
  // surface.
  ColorRef at(int32_t x, int32_t y) const { return *canvas_.pixel({x, y}); }
  int count(ColorRef c) const {
    int n = 0;
    for (uint32_t p : surface_.pixels) n += p == SurfaceColour(c);
    return n;
  }

  static FontCache fonts_;
  Surface32 surface_;
  Canvas canvas_;
};

FontCache MetafileTest::fonts_;

// A 10-pixel frame on a 40-pixel target scales by 4. The fill of (0, 0)–(10, 10) becomes (20,
// 20)–(60, 60) with the right and bottom edges exclusive, exactly 1600 pixels.
TEST_F(MetafileTest, TheFrameFillsTheTarget) {
  Emf emf(10, 10);
  emf.fill(kRed, 0, 0, 10, 10);
  ASSERT_TRUE(play(emf, {20, 20, 60, 60}));
  EXPECT_EQ(at(20, 20), kRed);
  EXPECT_EQ(at(59, 59), kRed);
  EXPECT_EQ(at(19, 20), kWhite);
  EXPECT_EQ(at(60, 59), kWhite);
  EXPECT_EQ(at(59, 60), kWhite);
  EXPECT_EQ(count(kRed), 40 * 40);
}

// Drawn as a 40 × 40 page object, each 5-pixel quarter becomes 20 × 20 with its centre at (10,
// 10). With param2 at 1 the square lands bottom-left (upside down), with 2 top-right (left-right)
// and with 3 bottom-right (both); 0 leaves it in place.
TEST_F(MetafileTest, MirrorValuesFlipTheObjectsPicture) {
  // A red square in the top-left quarter of the picture.
  Emf emf(10, 10);
  emf.fill(kRed, 0, 0, 5, 5);
  struct Case {
    int32_t mirror;
    Point red;  // the quarter's centre where the square lands
  } const cases[] = {{0, {10, 10}}, {1, {10, 30}}, {2, {30, 10}}, {3, {30, 30}}};
  for (const Case& c : cases) {
    surface_.pixels.assign(100 * 100, SurfaceColour(kWhite));
    PageObject object;
    object.kind = ObjectKind::Metafile;
    object.rect = {0, 0, 40, 40};
    object.param2 = c.mirror;
    object.metafile = emf.block();
    DrawContext context{canvas_, fonts_};
    DrawMetafile(context, object);
    EXPECT_EQ(at(c.red.x, c.red.y), kRed) << "mirror " << c.mirror;
    EXPECT_EQ(count(kRed), 20 * 20) << "mirror " << c.mirror;
  }
}

// A 30-pixel frame on a 30-pixel target makes logical units pixels. The red pen outlasts the
// switch to the green brush, and selecting the deleted slot 2 changes nothing. The stock null pen
// then drops the outline, so the third rectangle's corner (20, 0) shows fill, not red.
TEST_F(MetafileTest, ObjectsAreCreatedSelectedAndDeletedByIndex) {
  Emf emf(30, 10);
  emf.brush(1, kBlue).brush(2, kGreen).pen(3, kRed);
  emf.select(1).select(3).rect(0, 0, 10, 10);   // blue with a red outline
  emf.select(2).rect(10, 0, 20, 10);            // green, same pen
  emf.add(U_EMRDELETEOBJECT_set(2)).select(2);  // a deleted object selects nothing...
  emf.select(U_NULL_PEN).rect(20, 0, 30, 10);   // ...so the fill stays green
  play(emf, {0, 0, 30, 10});
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(9, 9), kRed);
  EXPECT_EQ(at(5, 5), kBlue);
  EXPECT_EQ(at(15, 5), kGreen);
  EXPECT_EQ(at(20, 0), kGreen);
  EXPECT_EQ(at(25, 5), kGreen);
}

// The first RestoreDC undoes everything set after SaveDC: the blue brush, the window origin of −10
// and the 2 × 2 clip. A kept origin would shift the rectangle by 10, a kept clip would leave at
// most 4 pixels, and a kept brush would show blue. With pen and brush both red, the count is
// exactly 100.
TEST_F(MetafileTest, RestoreDcBringsBackObjectsMappingAndClip) {
  Emf emf(20, 20);
  emf.brush(1, kRed).brush(2, kBlue).pen(3, kRed).select(1).select(3);
  emf.add(U_EMRSAVEDC_set());
  emf.select(2).add(U_EMRSETWINDOWORGEX_set(point32_set(-10, -10)));
  emf.add(U_EMRINTERSECTCLIPRECT_set(R(0, 0, 2, 2)));
  emf.add(U_EMRRESTOREDC_set(-1));
  emf.rect(0, 0, 10, 10);
  emf.add(U_EMRRESTOREDC_set(-1));  // nothing saved any more: ignored
  play(emf, {0, 0, 20, 20});
  EXPECT_EQ(count(kRed), 100);
  EXPECT_EQ(at(9, 9), kRed);
  EXPECT_EQ(count(kBlue), 0);
  EXPECT_FALSE(canvas_.clip().has_value());  // the canvas is given back as it was
}

// The intersect leaves 5 to 15 in both directions, 100 pixels, and the exclude then cuts its 5 to
// 10 corner of 25 pixels, leaving 75 red.
TEST_F(MetafileTest, ClipRectanglesLimitLaterDrawing) {
  Emf emf(20, 20);
  emf.add(U_EMRINTERSECTCLIPRECT_set(R(5, 5, 15, 15)));
  emf.add(U_EMREXCLUDECLIPRECT_set(R(5, 5, 10, 10)));
  emf.fill(kRed, 0, 0, 20, 20);
  play(emf, {0, 0, 20, 20});
  EXPECT_EQ(count(kRed), 100 - 25);
  EXPECT_EQ(at(12, 12), kRed);
  EXPECT_EQ(at(7, 7), kWhite);
}

// Each setup runs before a red fill of logical (0, 0)–(10, 10) in a 20 × 20 frame drawn 1:1.
// Anisotropic with a 10 × 20 window and a 20 × 20 viewport scales x by 2 and y by 1, giving 20 ×
// 10; isotropic takes the smaller scale, 1, for both axes. In high metric, logical 10 becomes 250
// units (10 pixels), and y = 0 sits 500 units (20 rows) down, so rows 10 to 20 fill. The quarter
// turn maps (x, y) to (20 − y, x), and the two translations compose to (4, 6).
TEST_F(MetafileTest, MappingModesAndWorldTransforms) {
  struct Case {
    const char* name;
    std::function<void(Emf&)> setup;
    Rect red;  // where the fill of logical (0, 0, 10, 10) lands
  } const cases[] = {
      {"window origin", [](Emf& e) { e.add(U_EMRSETWINDOWORGEX_set(point32_set(-5, 0))); }, {5, 0, 15, 10}},
      {"anisotropic",
       [](Emf& e) {
         e.add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
         e.add(U_EMRSETWINDOWEXTEX_set(sizel_set(10, 20)));
         e.add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(20, 20)));
       },
       {0, 0, 20, 10}},
      {"isotropic keeps the smaller scale",
       [](Emf& e) {
         e.add(U_EMRSETMAPMODE_set(U_MM_ISOTROPIC));
         e.add(U_EMRSETWINDOWEXTEX_set(sizel_set(10, 20)));
         e.add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(20, 20)));
       },
       {0, 0, 10, 10}},
      {"extents need a scaled mode", [](Emf& e) { e.add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(20, 20))); },
       {0, 0, 10, 10}},
      {"high metric counts up",
       [](Emf& e) {
         e.add(U_EMRSETMAPMODE_set(U_MM_HIMETRIC));  // 0.01 mm: 25 units a pixel
         e.add(U_EMRSETWINDOWORGEX_set(point32_set(0, 500)));
         e.add(U_EMRSCALEWINDOWEXTEX_set(1, 1, 1, 1));  // left out
         e.add(U_EMRSETWORLDTRANSFORM_set(xform_set(25, 0, 0, 25, 0, 0)));
       },
       {0, 10, 10, 20}},
      // A turned rectangle is a polygon, whose outline takes in its far edges.
      {"a quarter turn",
       [](Emf& e) { e.add(U_EMRSETWORLDTRANSFORM_set(xform_set(0, 1, -1, 0, 20, 0))); }, {10, 0, 21, 11}},
      {"modified twice",
       [](Emf& e) {
         e.add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 4, 0), U_MWT_LEFTMULTIPLY));
         e.add(U_EMRMODIFYWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 6), U_MWT_RIGHTMULTIPLY));
       },
       {4, 6, 14, 16}},
  };
  for (const Case& c : cases) {
    surface_.pixels.assign(100 * 100, SurfaceColour(kWhite));
    Emf emf(20, 20);
    c.setup(emf);
    emf.fill(kRed, 0, 0, 10, 10);
    play(emf, {0, 0, 20, 20});
    EXPECT_EQ(count(kRed), c.red.width() * c.red.height()) << c.name;
    EXPECT_EQ(at(c.red.left, c.red.top), kRed) << c.name;
    EXPECT_EQ(at(c.red.right - 1, c.red.bottom - 1), kRed) << c.name;
  }
}

// Both forms must fill even-odd. The 20 × 20 square less its 10 × 10 hole is 300 pixels, and the
// separate 10 × 10 square adds 100, giving 400.
TEST_F(MetafileTest, PathsAndPolyPolygonsFillEvenOdd) {
  // A square with a square hole, and a square apart from both.
  const std::vector<U_POINTL> figures[] = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}},
                                           {{5, 5}, {15, 5}, {15, 15}, {5, 15}},
                                           {{30, 0}, {40, 0}, {40, 10}, {30, 10}}};
  std::vector<U_POINTL> all;
  for (const auto& f : figures) all.insert(all.end(), f.begin(), f.end());
  const uint32_t counts[] = {4, 4, 4};
  for (bool path : {true, false}) {
    surface_.pixels.assign(100 * 100, SurfaceColour(kWhite));
    Emf emf(40, 40);
    emf.brush(1, kRed).select(1).select(U_NULL_PEN);
    if (path) {
      emf.add(U_EMRBEGINPATH_set());
      // Between BeginPath and EndPath the polygons only collect figures; FillPath then fills them
      // together with the red brush and the null pen.
      for (const auto& f : figures) emf.add(U_EMRPOLYGON_set(R(0, 0, 40, 40), 4, f.data()));
      emf.add(U_EMRENDPATH_set()).add(U_EMRFILLPATH_set(R(0, 0, 40, 40)));
    } else {
      emf.add(U_EMRPOLYPOLYGON_set(R(0, 0, 40, 40), 3, counts, 12, all.data()));
    }
    play(emf, {0, 0, 40, 40});
    const char* name = path ? "path" : "poly-polygon";
    EXPECT_EQ(count(kRed), 400 - 100 + 100) << name;
    EXPECT_EQ(at(10, 10), kWhite) << name;
    EXPECT_EQ(at(2, 10), kRed) << name;
    EXPECT_EQ(at(35, 5), kRed) << name;
    EXPECT_EQ(at(22, 1), kWhite) << name;  // between the figures' first corners
  }
}

// The pie uses the null pen, so only its red inside shows. The blue pen is selected afterwards for
// the Bézier, which is stroked but not filled, so a point below its arc stays white.
TEST_F(MetafileTest, CurvesAndArcsAreFlattened) {
  Emf emf(40, 40);
  emf.brush(1, kRed).select(1).select(U_NULL_PEN);
  // A pie from the right-hand end to the top of the circle runs counter-clockwise
  // through the top-right quarter only.
  emf.add(U_EMRPIE_set(R(0, 0, 40, 40), point32_set(40, 20), point32_set(20, 0)));
  emf.pen(2, kBlue).select(2);
  const U_POINTL bezier[] = {{0, 38}, {0, 22}, {40, 22}, {40, 38}};
  emf.add(U_EMRPOLYBEZIER_set(R(0, 0, 40, 40), 4, bezier));
  play(emf, {0, 0, 40, 40});
  EXPECT_EQ(at(28, 12), kRed);
  EXPECT_EQ(at(12, 12), kWhite);
  EXPECT_EQ(at(28, 28), kWhite);
  EXPECT_EQ(at(12, 28), kWhite);
  EXPECT_EQ(at(20, 26), kBlue);  // the curve's middle: 38 − 0.75 × 16
  EXPECT_EQ(at(20, 35), kWhite);
}

// Each 24-bit row holds two pixels in blue, green, red byte order, plus two padding bytes to reach
// a multiple of 4.
TEST_F(MetafileTest, BitmapsAreStretchedUpright) {
  // A 2 × 2 bitmap, bottom-up: the first row in the data is the picture's bottom row.
  std::vector<uint8_t> rows = {0, 255, 0, 255, 0, 0, 0, 0,        // bottom: green, blue
                               0, 0, 255, 255, 255, 255, 0, 0};  // top: red, white
  const U_BITMAPINFOHEADER header = bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 0, 0, 0, 0, 0);
  PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
  for (bool blt : {false, true}) {
    surface_.pixels.assign(100 * 100, SurfaceColour(kWhite));
    Emf emf(20, 20);
    char* px = reinterpret_cast<char*>(rows.data());
    if (blt) {
      emf.add(U_EMRSTRETCHBLT_set(R(0, 0, 20, 20), point32_set(0, 0), point32_set(20, 20), point32_set(0, 0),
                                  point32_set(2, 2), xform_set(1, 0, 0, 1, 0, 0), C(0), U_DIB_RGB_COLORS,
                                  U_SRCCOPY, info, uint32_t(rows.size()), px));
    } else {
      emf.add(U_EMRSTRETCHDIBITS_set(R(0, 0, 20, 20), point32_set(0, 0), point32_set(20, 20), point32_set(0, 0),
                                     point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY, info,
                                     uint32_t(rows.size()), px));
    }
    // The 20 × 20 frame on a 40 × 40 target doubles the destination, so each source pixel covers
    // 20 × 20 target pixels: 400 red. Red at the top-left and green at the bottom-left show the
    // rows were turned upright.
    play(emf, {0, 0, 40, 40});
    EXPECT_EQ(at(5, 5), kRed) << blt;
    EXPECT_EQ(at(35, 5), kWhite) << blt;
    EXPECT_EQ(at(5, 35), kGreen) << blt;
    EXPECT_EQ(at(35, 35), kBlue) << blt;
    EXPECT_EQ(count(kRed), 400) << blt;
  }
  // info serves both iterations and is freed once here.
  std::free(info);
}

// A font height of −10 asks for a character height of 10 logical units, about 20 pixels on a
// target twice the frame's size. Transparent mode draws no background, and opaque mode paints
// green behind the glyphs. ETO_OPAQUE fills the whole 40 × 20 option rectangle, 80 × 40 pixels
// after scaling, so green and blue together cover it.
TEST_F(MetafileTest, TextTakesTheFontAtTheMappedSize) {
  uint16_t face[U_LF_FACESIZE] = {'A', 'r', 'i', 'a', 'l'};
  U_LOGFONT lf = logfont_set(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face);
  uint16_t hi[] = {'H', 'H'};
  uint32_t dx[] = {8, 8};
  struct Case {
    uint32_t backgroundMode;
    uint32_t options;
    int background;  // green pixels expected: none, some, the whole box
  } const cases[] = {{U_TRANSPARENT, 0, 0}, {U_OPAQUE, 0, 1}, {U_TRANSPARENT, U_ETO_OPAQUE, 2}};
  for (const Case& c : cases) {
    surface_.pixels.assign(100 * 100, SurfaceColour(kWhite));
    Emf emf(50, 50);
    emf.add(U_EMREXTCREATEFONTINDIRECTW_set(1, reinterpret_cast<const char*>(&lf), nullptr)).select(1);
    emf.add(U_EMRSETTEXTCOLOR_set(C(kBlue))).add(U_EMRSETBKCOLOR_set(C(kGreen)));
    emf.add(U_EMRSETBKMODE_set(c.backgroundMode));
    // The text starts at logical (5, 5), which lands at (10, 10). The advances of 8 units place
    // the second letter 16 units, 32 pixels, after the first.
    char* text = emrtext_set(point32_set(5, 5), 2, 2, hi, c.options, R(0, 0, 40, 20), dx);
    emf.add(U_EMREXTTEXTOUTW_set(R(0, 0, 40, 20), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(text)));
    std::free(text);
    play(emf, {0, 0, 100, 100});  // twice the size
    Rect ink;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 100; ++x)
        if (at(x, y) == kBlue) ink = ink.unite({x, y, x + 1, y + 1});
    // Two letters 20 pixels high at (10, 10): their strokes lie inside the first cell.
    EXPECT_GE(ink.left, 10) << c.backgroundMode;
    EXPECT_GE(ink.top, 10) << c.backgroundMode;
    EXPECT_LE(ink.bottom, 30) << c.backgroundMode;
    EXPECT_GE(ink.height(), 12) << c.backgroundMode;  // not the unscaled 10-pixel font
    EXPECT_LE(ink.right, 50) << c.backgroundMode;
    const int green = count(kGreen);
    switch (c.background) {
      case 0: EXPECT_EQ(green, 0); break;
      case 1: EXPECT_GT(green, 0); break;
      default: EXPECT_EQ(green + count(kBlue), 80 * 40); break;
    }
  }
}

// Each case sits between a red fill that must draw and a green fill whose presence shows whether
// playback went past the bad record. A size that runs past the data, is 0 or is not a multiple of
// 4 ends playback, yet PlayMetafile still returns true. A record whose fields are merely wrong is
// skipped. No case may draw its blue brush or any colour besides red, green and white.
TEST_F(MetafileTest, MalformedRecordsNeverDrawMoreThanTheValidOnes) {
  struct Case {
    const char* name;
    std::function<void(Emf&)> bad;
    bool playGoesOn;  // the green square after the bad record is drawn
  } const cases[] = {
      {"size past the end", [](Emf& e) { e.raw({U_EMR_RECTANGLE, 0x7FFFFFF0, 0, 0, 10, 10}); }, false},
      {"size 0", [](Emf& e) { e.raw({U_EMR_RECTANGLE, 0, 0, 0, 10, 10}); }, false},
      {"size not a multiple of 4", [](Emf& e) { e.raw({U_EMR_SAVEDC, 10, 0}); }, false},
      {"record shorter than its fields", [](Emf& e) { e.raw({U_EMR_RECTANGLE, 12, 0}); }, true},
      {"huge point count",
       [](Emf& e) {
         const U_POINTL pts[] = {{0, 0}, {20, 0}, {20, 20}};
         e.brush(1, kBlue).select(1);
         const size_t at = e.size();
         e.add(U_EMRPOLYGON_set(R(0, 0, 20, 20), 3, pts));
         e.put32(at + offsetof(U_EMRPOLYGON, cptl), 0x20000001);  // × 8 bytes wraps to 8 in 32 bits
       },
       true},
      {"poly-polygon counts past the points",
       [](Emf& e) {
         const U_POINTL pts[] = {{0, 0}, {20, 0}, {20, 20}};
         const uint32_t counts[] = {3};
         e.brush(1, kBlue).select(1);
         const size_t at = e.size();
         e.add(U_EMRPOLYPOLYGON_set(R(0, 0, 20, 20), 1, counts, 3, pts));
         // The only polygon count is raised to 300, though the record carries just 3 points.
         e.put32(at + offsetof(U_EMRPOLYPOLYGON, aPolyCounts), 300);
       },
       true},
      {"object index out of range",
       [](Emf& e) { e.brush(8, kBlue).select(8).brush(0, kBlue).select(0).rect(0, 0, 10, 10); }, true},
      {"bitmap bits past the record",
       [](Emf& e) {
         std::vector<uint8_t> rows(16, 0xFF);
         const U_BITMAPINFOHEADER h = bitmapinfoheader_set(2, 2, 1, 24, U_BI_RGB, 0, 0, 0, 0, 0);
         PU_BITMAPINFO info = bitmapinfo_set(h, nullptr);
         const size_t at = e.size();
         e.add(U_EMRSTRETCHDIBITS_set(R(0, 0, 20, 20), point32_set(0, 0), point32_set(20, 20),
                                      point32_set(0, 0), point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY,
                                      info, 16, reinterpret_cast<char*>(rows.data())));
         std::free(info);
         // Points the bitmap bits far beyond the record's end while the record's size stays as
         // built.
         e.put32(at + offsetof(U_EMRSTRETCHDIBITS, offBitsSrc), 0x7FFFFFF0);
       },
       true},
  };
  for (const Case& c : cases) {
    surface_.pixels.assign(100 * 100, SurfaceColour(kWhite));
    Emf emf(20, 20);
    emf.fill(kRed, 0, 0, 10, 10);
    c.bad(emf);
    emf.fill(kGreen, 10, 10, 20, 20);
    EXPECT_TRUE(play(emf, {0, 0, 20, 20})) << c.name;
    EXPECT_EQ(at(5, 5), kRed) << c.name;
    EXPECT_EQ(count(kGreen), c.playGoesOn ? 100 : 0) << c.name;
    EXPECT_EQ(count(kBlue), 0) << c.name;
    EXPECT_EQ(count(kRed) + count(kGreen) + count(kWhite), 100 * 100) << c.name;
  }
}

// With 0 units per inch, one reference-device pixel becomes one target pixel from the target's
// top-left. The 10 × 10 frame therefore covers only (20, 20)–(30, 30) of the 40 × 40 target.
TEST_F(MetafileTest, ZeroUnitsPerInchDrawsUnscaled) {
  Emf emf(10, 10);
  emf.fill(kRed, 0, 0, 10, 10);
  play(emf, {20, 20, 60, 60}, 0);
  EXPECT_EQ(count(kRed), 100);
  EXPECT_EQ(at(20, 20), kRed);
  EXPECT_EQ(at(29, 29), kRed);
}

// Four inputs are refused without drawing: an empty block, a header whose signature at byte 40
// (after type, size, bounds and frame) is flipped, a first record of type 1 only 8 bytes long, and
// a target of zero width.
TEST_F(MetafileTest, WhatIsNoMetafileDrawsNothing) {
  Emf emf(10, 10);
  emf.fill(kRed, 0, 0, 10, 10);
  MetafileBlock bad = emf.block();
  bad.bits[40] ^= 0xFF;  // the signature
  MetafileBlock cases[] = {MetafileBlock{}, bad, MetafileBlock{emf.block().header, {1, 0, 0, 0, 8, 0, 0, 0}}};
  for (const MetafileBlock& m : cases) EXPECT_FALSE(PlayMetafile(canvas_, fonts_, m, {0, 0, 10, 10}));
  EXPECT_FALSE(PlayMetafile(canvas_, fonts_, emf.block(), {0, 0, 0, 10}));  // no room
  EXPECT_EQ(count(kRed), 0);
}

// At 4 pixels per mm, a 2500-hundredths frame is 100 pixels and halves onto a 50-pixel target. A
// target with left greater than right mirrors. A frame at 250 to 500 is pixels 10 to 20, moved to
// the origin. Without a frame, the one-inch placeable box fits 101.6 pixels to 100. Without
// either, the inclusive bounds 0 to 9 are 10 pixels, doubled onto 20. With 0 units per inch, (5,
// 5) only moves by the target's corner.
TEST(MetafileFrame, PicksTheFrameThenThePlaceableBoxThenTheBounds) {
  const PlaceableHeader inch{0, 0, 1016, 1016, 1016};  // one inch: 101.6 pixels at 4 per mm
  struct Case {
    const char* name;
    Rect frame, bounds;
    std::optional<PlaceableHeader> placeable;
    Rect target;
    DPoint from, to;  // a reference-device point and where it lands
  } const cases[] = {
      {"frame", {0, 0, 2500, 2500}, {}, inch, {0, 0, 50, 50}, {100, 100}, {50, 50}},
      {"mirrored", {0, 0, 2500, 2500}, {}, inch, {50, 0, 0, 50}, {100, 0}, {0, 0}},
      {"frame away from the origin", {250, 250, 500, 500}, {}, inch, {0, 0, 10, 10}, {15, 15}, {5, 5}},
      {"placeable box", {}, {}, inch, {0, 0, 100, 100}, {101.6, 50.8}, {100, 50}},
      {"bounds, inclusive", {}, {0, 0, 9, 9}, std::nullopt, {0, 0, 20, 20}, {10, 10}, {20, 20}},
      {"zero units per inch", {0, 0, 2500, 2500}, {}, PlaceableHeader{0, 0, 10, 10, 0}, {10, 10, 50, 50},
       {5, 5}, {15, 15}},
  };
  for (const Case& c : cases) {
    EmfHeaderInfo h;
    h.frame = c.frame;
    h.bounds = c.bounds;
    h.deviceWidth = h.deviceHeight = 1000;
    h.deviceWidthMm = h.deviceHeightMm = 250;
    const std::optional<Affine> a = FrameToTarget(c.placeable, h, c.target);
    ASSERT_TRUE(a) << c.name;
    EXPECT_NEAR(a->apply(c.from).x, c.to.x, 1e-9) << c.name;
    EXPECT_NEAR(a->apply(c.from).y, c.to.y, 1e-9) << c.name;
  }
  EmfHeaderInfo nothing;  // no frame, no bounds, no placeable box: nothing to fit
  // Bounds whose right and bottom lie below left and top count as empty, and a zero-size placeable
  // box gives nothing to fit either, so both calls return no transform.
  nothing.bounds = {0, 0, -1, -1};
  EXPECT_FALSE(FrameToTarget(std::nullopt, nothing, {0, 0, 10, 10}));
  EXPECT_FALSE(FrameToTarget(PlaceableHeader{0, 0, 0, 0, 96}, nothing, {0, 0, 10, 10}));
}

}  // namespace
}  // namespace ksx
