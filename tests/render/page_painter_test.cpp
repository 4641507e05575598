/*
 * Paints a one-page document with PaintPage and checks background colours and tiling, and the
 * stacking of master page, page and master layer. It also covers references to hidden objects, the
 * window border, effect renderers, the reporting of unknown object kinds, and the region
 * ChildViewRegion leaves to a child view. Scene owns the document, a 20 × 10 surface prefilled
 * with Rgb(9, 9, 9), and a draw context whose report callback collects strings in unsupported. Add
 * appends borderless objects of one colour.
 */
#include "render/page_painter.h"

#include <gtest/gtest.h>

#include "render/canvas_test_support.h"
#include "render/child_view_region.h"
#include "render/effects/effect_renderer.h"
#include "render/fonts/font_cache.h"

namespace ksx {
namespace {

using testing::At;
using testing::Blank;

constexpr ColorRef kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);

// Returns a reference to the object the page now owns through a unique_ptr, so it stays valid as
// more objects are added.
PageObject& Add(Page& page, ObjectKind kind, Rect r, ColorRef fill, std::string name = "") {
  auto object = std::make_unique<PageObject>();
  object->kind = kind;
  object->rect = r;
  object->colourA = fill;
  object->colourB = fill;
  object->param1 = 3;  // no border
  object->name = std::move(name);
  page.objects.push_back(std::move(object));
  return *page.objects.back();
}

struct Scene {
  Document doc;
  Surface32 surface = Blank(20, 10, Rgb(9, 9, 9));
  Canvas canvas{surface};
  FontCache fonts;
  std::vector<std::string> unsupported;
  // The callback captures this, so a Scene must stay where it was built.
  DrawContext context{canvas, fonts, [this](std::string_view w) { unsupported.emplace_back(w); }};
  Page* page;

  Scene() {
    doc.settings.pageWidth = 20;
    doc.settings.pageHeight = 10;
    doc.pages.pages.push_back(std::make_unique<Page>());
    page = doc.pages.pages.back().get();
    page->name = "One";
    doc.pages.currentPage = page;
  }
  void paint() { PaintPage(doc, context, {0, 0, 20, 10}); }
};

// Only the first byte of each pixel is set, 200 in column 0 and 100 elsewhere, so tile starts show
// in the low byte.
PixelBuffer Stripes(int32_t w, int32_t h) {
  PixelBuffer p = *PixelBuffer::Make(w, h);
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) p.row(y)[x * 3] = uint8_t(x == 0 ? 200 : 100);  // column 0 marks each tile
  return p;
}

TEST(PagePainter, TiledBackgroundStartsAColumnEveryImageWidthAndWhitensTheOverrun) {
  Scene scene;
  scene.doc.settings.pageWidth = 10;
  scene.doc.settings.pageHeight = 4;
  scene.page->backgroundImageOn = 1;
  scene.page->tileBackground = 1;
  scene.page->backgroundImage = PictureBlock{};
  scene.page->backgroundImage->pixels = Stripes(3, 2);
  scene.paint();
  // columns = (3 + 10 + 1) / 3 = 4: tiles at 0, 3, 6, 9.
  for (int32_t x = 0; x < 11; ++x)
    EXPECT_EQ(At(scene.surface, x, 0) & 0xFF, x % 3 == 0 && x <= 9 ? 200u : x < 11 ? 100u : 255u) << x;
  // Tiles reach one pixel past the page's width and height (columns 0 to 10, rows 0 to 4). The
  // tile started at column 9 is cut after column 10, and the rest of the surface becomes white.
  for (int32_t x = 11; x < 20; ++x) EXPECT_EQ(At(scene.surface, x, 0), Rgb(255, 255, 255)) << x;
  EXPECT_EQ(At(scene.surface, 0, 5), Rgb(255, 255, 255)) << "below the page";
  EXPECT_EQ(At(scene.surface, 0, 4) & 0xFF, 200u) << "row 4 is still a tile";
}

// useMasterBackground takes the master page's colour and wins over useFirstPageBackground, which
// takes the colour of the page inserted in front. With neither flag, the page keeps its own red.
TEST(PagePainter, BackgroundSources) {
  Scene scene;
  scene.page->backgroundColour = kRed;
  scene.doc.pages.masterPage->backgroundColour = kGreen;
  scene.doc.pages.pages.insert(scene.doc.pages.pages.begin(), std::make_unique<Page>());
  scene.doc.pages.pages.front()->backgroundColour = kBlue;
  struct Case {
    int32_t fromMaster, firstPage;
    ColorRef expected;
  } cases[] = {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {1, 1, kGreen}};
  for (const Case& c : cases) {
    scene.page->useMasterBackground = c.fromMaster;
    scene.page->useFirstPageBackground = c.firstPage;
    scene.paint();
    EXPECT_EQ(At(scene.surface, 5, 5), c.expected) << c.fromMaster << c.firstPage;
  }
  scene.doc.pages.currentPage = scene.doc.pages.pages.front().get();
  scene.doc.pages.currentPage->useFirstPageBackground = 1;
  scene.paint();
  EXPECT_EQ(At(scene.surface, 5, 5), kBlue) << "the first page uses its own";
}

// Master-page objects are drawn first, then the page's, then the master layer's on top, as the
// overlapping squares show at (1, 1), (3, 3) and (5, 5). Painting the master page itself draws
// neither the master layer nor the other page's objects.
TEST(PagePainter, LayersAndTheMasterPageItself) {
  Scene scene;
  Add(*scene.doc.pages.masterPage, ObjectKind::Rectangle, {0, 0, 6, 6}, kRed);
  Add(*scene.page, ObjectKind::Rectangle, {2, 2, 8, 8}, kGreen);
  Add(*scene.doc.pages.masterLayer, ObjectKind::Rectangle, {4, 4, 10, 10}, kBlue);
  scene.paint();
  EXPECT_EQ(At(scene.surface, 1, 1), kRed);
  EXPECT_EQ(At(scene.surface, 3, 3), kGreen);
  EXPECT_EQ(At(scene.surface, 5, 5), kBlue);

  scene.doc.pages.currentPage = scene.doc.pages.masterPage.get();
  scene.surface = Blank(20, 10, Rgb(9, 9, 9));
  scene.paint();
  EXPECT_EQ(At(scene.surface, 5, 5), kRed) << "the master layer is not drawn over the master page";
  EXPECT_EQ(At(scene.surface, 7, 7), Rgb(255, 255, 255));
}

// The hidden target is drawn not at its own place but at the reference's, and the reference's
// rectangle grows to the target's 3 × 3. The target's hidden flag and display offset are left as
// they were.
TEST(PagePainter, HiddenObjectsShowThroughReferencesAtTheReferencePlace) {
  Scene scene;
  PageObject& target = Add(*scene.page, ObjectKind::Rectangle, {0, 0, 3, 3}, kRed, "Target");
  target.hidden = 1;
  PageObject& reference = Add(*scene.page, ObjectKind::Rectangle, {10, 5, 11, 6}, kGreen, "Ref");
  reference.isReference = 1;
  reference.caption = "Target";
  scene.paint();
  EXPECT_EQ(At(scene.surface, 1, 1), Rgb(255, 255, 255)) << "hidden";
  EXPECT_EQ(At(scene.surface, 12, 7), kRed) << "shown through the reference";
  EXPECT_EQ(reference.rect, (Rect{10, 5, 13, 8})) << "the reference takes the target's size";
  EXPECT_EQ(target.hidden, 1);
  EXPECT_EQ(target.run.displayOffset, (Point{0, 0}));
}

// A two-step cycle and a self-reference must still let painting end, and none of them draws
// anything.
TEST(PagePainter, ReferenceCyclesEnd) {
  Scene scene;
  for (auto [name, to] : {std::pair{"A", "B"}, {"B", "A"}, {"C", "C"}}) {
    PageObject& r = Add(*scene.page, ObjectKind::Rectangle, {0, 0, 2, 2}, kRed, name);
    r.isReference = 1;
    r.caption = to;
  }
  scene.paint();
  EXPECT_EQ(At(scene.surface, 0, 0), Rgb(255, 255, 255));
}

TEST(PagePainter, ClipTestHiddenFlagsAndTheWindowBorder) {
  Scene scene;
  PageObject& hidden = Add(*scene.page, ObjectKind::Rectangle, {0, 0, 3, 3}, kRed);
  hidden.hidden = 1;
  PageObject& undrawable = Add(*scene.page, ObjectKind::Rectangle, {4, 0, 7, 3}, kRed);
  undrawable.drawable = 0;
  PageObject& plugIn = Add(*scene.page, ObjectKind::PlugIn, {8, 0, 19, 9}, 0);
  plugIn.hidden = 1;
  scene.doc.settings.windowBorder = 1;
  scene.paint();
  EXPECT_EQ(At(scene.surface, 1, 1), Rgb(255, 255, 255));
  EXPECT_EQ(At(scene.surface, 5, 1), Rgb(255, 255, 255));
  int pink = 0;
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 8; x < 19; ++x) pink += At(scene.surface, x, y) == Rgb(255, 200, 255);
  EXPECT_GT(pink, 20) << "a plug-in draws even when hidden";
  // The window border paints black along the surface's outer edge.
  EXPECT_EQ(At(scene.surface, 0, 5), 0u) << "border";
  EXPECT_EQ(At(scene.surface, 19, 9), 0u) << "border";

  // With a null name list hidden objects stay hidden. A list holding the empty name, which every
  // object here has, draws them anyway.
  DrawPageObjects(scene.doc.pages, *scene.page, scene.context, nullptr);
  std::vector<std::string> names = {""};
  DrawPageObjects(scene.doc.pages, *scene.page, scene.context, &names);
  EXPECT_EQ(At(scene.surface, 1, 1), kRed) << "chosen objects draw even when hidden";
}

// The first paint creates the renderer and the second keeps the same one; the hot spot in the same
// place reports nothing.
TEST(PagePainter, AnEffectMakesItsRendererOnTheFirstPaintAndKeepsIt) {
  Scene scene;
  PageObject& effect = Add(*scene.page, ObjectKind::Effect, {0, 0, 5, 5}, 0);
  effect.option3 = effect.option4 = 100;  // the largest size it may take
  Add(*scene.page, ObjectKind::HotSpot, {0, 0, 5, 5}, 0);
  scene.paint();
  EXPECT_TRUE(scene.unsupported.empty());
  ASSERT_TRUE(effect.run.effect);
  const EffectRenderer* made = effect.run.effect.get();
  scene.paint();
  EXPECT_EQ(effect.run.effect.get(), made);
  // Too small to show anything: no renderer, and nothing reported either.
  PageObject& none = Add(*scene.page, ObjectKind::Effect, {6, 0, 9, 3}, 0);
  scene.paint();
  EXPECT_FALSE(none.run.effect);
  EXPECT_TRUE(scene.unsupported.empty());
}

// Kinds 8 and 31 are each reported once as "object kind N", in object order. The second-timer kind
// draws nothing and is not reported.
TEST(PagePainter, TheSecondTimerNumberDrawsNothingAndNumbersNoKindHasAreReported) {
  Scene scene;
  Add(*scene.page, ObjectKind::SecondTimerObject, {0, 0, 5, 5}, 0);
  Add(*scene.page, ObjectKind(8), {0, 0, 5, 5}, 0);
  Add(*scene.page, ObjectKind(31), {0, 0, 5, 5}, 0);
  scene.paint();
  EXPECT_EQ(scene.unsupported, (std::vector<std::string>{"object kind 8", "object kind 31"}));
}

// The region is the list box's rectangle less what lies above it: the page's text, the rectangle
// enlarged to 6 to 9, and the master layer's text. The master page's rectangle lies below, and the
// script and the hidden text cut nothing.
TEST(ChildViewRegion, ObjectsAboveCutHoles) {
  Scene scene;
  Add(*scene.doc.pages.masterPage, ObjectKind::Rectangle, {0, 0, 4, 4}, kRed);
  PageObject& list = Add(*scene.page, ObjectKind::ListBox, {0, 0, 10, 10}, 0);
  Add(*scene.page, ObjectKind::Text, {2, 2, 4, 4}, 0);
  Add(*scene.page, ObjectKind::Rectangle, {6, 6, 8, 8}, 0);  // counts one pixel larger
  Add(*scene.page, ObjectKind::Script, {0, 0, 10, 10}, 0);
  PageObject& hidden = Add(*scene.page, ObjectKind::Text, {0, 8, 10, 10}, 0);
  hidden.hidden = 1;
  Add(*scene.doc.pages.masterLayer, ObjectKind::Text, {9, 0, 10, 1}, 0);
  const Region region = ChildViewRegion(scene.doc.pages, *scene.page, list);
  const Region expected = Region(Rect{0, 0, 10, 10})
                              .subtract(Region(Rect{2, 2, 4, 4}))
                              .subtract(Region(Rect{6, 6, 9, 9}))
                              .subtract(Region(Rect{9, 0, 10, 1}));
  EXPECT_EQ(region, expected);
}

}  // namespace
}  // namespace ksx
