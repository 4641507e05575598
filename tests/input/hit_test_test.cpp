/*
 * Checks hit testing of page objects. HitShapeContains decides, per object kind, whether a point
 * lies on an object's shape. IsMouseCandidate decides which objects may take the mouse at all.
 * ObjectUnderPointer searches the manager's pages from top to bottom for the first candidate whose
 * shape holds the point. Shape cases are table-driven: each row builds a fresh object through a
 * factory and names a point and the expected answer, while the PointerSearch fixture adds
 * clickable rectangles by name so results compare by the hit object's name.
 */
#include "input/hit_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "render/image_test_support.h"
#include "render/object_pictures.h"

namespace ksx {
namespace {

using testing::Filled;

// Writes one pixel, taking three bytes per pixel stored red, green, blue from the start of row y;
// x and y must lie inside the buffer.
void SetPixel(PixelBuffer& p, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* px = p.row(y) + size_t(x) * 3;
  px[0] = r;
  px[1] = g;
  px[2] = b;
}

// Builds a clickable object of the given kind and rectangle with every other field at its default;
// tests clear clickable where they need an inactive object.
PageObject Object(ObjectKind kind, Rect rect) {
  PageObject o;
  o.kind = kind;
  o.rect = rect;
  o.clickable = 1;
  return o;
}

// An 8 × 8 shaped-button sheet: quarters of 4 × 4, coverage in the bottom-right one.
PixelBuffer ButtonSheet() {
  // Starts all black so only the four pixels set below give coverage; with the button at 0..8,
  // point (1, 0) reads sheet pixel (5, 4) in the bottom-right quarter.
  PixelBuffer sheet = Filled(8, 8, 0, 0, 0);
  SetPixel(sheet, 4 + 1, 4 + 0, 11, 0, 0);    // state 0 covers (1, 0) just enough
  SetPixel(sheet, 4 + 2, 4 + 0, 10, 0, 0);    // ... but not (2, 0)
  SetPixel(sheet, 4 + 0, 4 + 0, 0, 255, 0);   // state 1 covers (0, 0)
  SetPixel(sheet, 4 + 3, 4 + 3, 0, 0, 200);   // state 2 covers (3, 3)
  return sheet;
}

// A five-pointed star in a 21 × 21 box; the even-odd rule leaves its centre empty.
const std::vector<Point> kStar = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};

// One row of the shape table: make builds the object afresh, p is the point in page coordinates
// and hit is the expected answer.
struct ShapeCase {
  std::string name;
  std::function<PageObject()> make;
  Point p;
  bool hit;
};

std::vector<ShapeCase> ShapeCases() {
  // Rectangles include their left and top edges and exclude the right and bottom ones: (19, 19)
  // hits, (20, 15) and (15, 20) do not.
  auto rectangle = [] { return Object(ObjectKind::Rectangle, {10, 10, 20, 20}); };
  // Left and top exceed right and bottom; the cases expect the sides swapped into 10..20, so (10,
  // 10) hits and (20, 20) still lies on an excluded far edge.
  auto reversed = [] { return Object(ObjectKind::Text, {20, 20, 10, 10}); };
  auto star = [] {
    // Polygon points are relative to the rectangle's top-left corner: page point (110, 102) is
    // star point (10, 2), just below the tip at (10, 0).
    PageObject o = Object(ObjectKind::Polygon, {100, 100, 121, 121});
    o.points = kStar;
    return o;
  };
  auto shapedButton = [](int32_t state) {
    return [state] {
      PageObject o = Object(ObjectKind::BitmapButton, {0, 0, 8, 8});
      // option2 makes the button shaped, and mouseState picks the sheet channel read: red for 0,
      // green for 1, blue for 2, per the cases; on red, 11 counts as covered and 10 does not.
      o.option2 = 1;
      o.picture1 = BlockOf(ButtonSheet());
      o.run.mouseState = state;
      return o;
    };
  };
  auto sheetlessButton = [] {
    // With no sheet a shaped button falls back to its whole rectangle, so (7, 7) hits.
    PageObject o = Object(ObjectKind::BitmapButton, {0, 0, 8, 8});
    o.option2 = 1;
    return o;
  };
  // A 4 × 4 red picture at view origin (2, 2) of a 10 × 10 view; pixel (1, 1) is the key.
  auto keyedImage = [](ObjectKind kind, int32_t keyed) {
    return [kind, keyed] {
      PageObject o = Object(kind, {0, 0, 10, 10});
      PixelBuffer p = Filled(4, 4, 255, 0, 0);
      SetPixel(p, 1, 1, 1, 2, 3);
      o.picture1 = BlockOf(std::move(p));
      // With origin (2, 2) the picture covers view points 2..5 on each axis, and its key pixel (1,
      // 1) lands on view point (3, 3).
      o.settingsV.originX = o.settingsV.originY = 2;
      // style1 turns colour keying on; colourA equals the key pixel's colour, so only that pixel
      // stops hitting.
      o.style1 = keyed;
      o.colourA = Rgb(1, 2, 3);
      return o;
    };
  };
  auto background = [=] {
    PageObject o = keyedImage(ObjectKind::Image, 1)();
    // settingsV.v7 makes the whole view hit even past the picture, as the case at (9, 9) expects.
    o.settingsV.v7 = 1;
    return o;
  };
  // Blended through a 2 × 2 mask tiled over a 4 × 4 picture: a checkerboard.
  auto masked = [](int32_t blended) {
    return [blended] {
      PageObject o = Object(ObjectKind::Image, {0, 0, 10, 10});
      o.picture1 = BlockOf(Filled(4, 4, 9, 9, 9));
      // Red 127 at (0, 0) and (1, 1), 128 at (1, 0) and (0, 1): 128 counts as covered, 127 does
      // not; tiled every 2 pixels, point (3, 0) reads mask (1, 0) and (3, 3) reads (1, 1).
      PixelBuffer mask = Filled(2, 2, 127, 0, 0);
      SetPixel(mask, 1, 0, 128, 0, 0);
      SetPixel(mask, 0, 1, 128, 0, 0);
      o.picture3 = BlockOf(std::move(mask));
      // option7 turns blending on; with it off the mask is ignored and (0, 0) hits.
      o.option7 = blended;
      return o;
    };
  };
  // With no picture the whole 10 × 10 rectangle hits.
  auto pictureless = [] { return Object(ObjectKind::Image, {0, 0, 10, 10}); };
  auto shapedHotSpot = [] {
    PageObject o = Object(ObjectKind::ShapedHotSpot, {50, 50, 60, 60});
    // Relative to (50, 50), point (51, 51) is (1, 1) inside the triangle, while (58, 58) is (8,
    // 8), whose x + y of 16 lies past the hypotenuse at 10.
    o.points = {{0, 0}, {10, 0}, {0, 10}};
    return o;
  };
  // After a transform the current outline replaces the stored one.
  auto turnedImage = [] {
    PageObject o = Object(ObjectKind::Image, {0, 0, 10, 10});
    o.points = {{0, 0}, {10, 0}, {0, 10}};
    // With param1 set and a transform polygon present, (8, 8) lies only in the current triangle
    // and hits, and (1, 1) lies only in the stored one and misses.
    o.param1 = 1;
    o.run.transform.polygon = {{10, 0}, {10, 10}, {0, 10}};
    return o;
  };
  return {
      {"rectangle inside top-left", rectangle, {10, 10}, true},
      {"rectangle inside bottom-right", rectangle, {19, 19}, true},
      {"rectangle right edge excluded", rectangle, {20, 15}, false},
      {"rectangle bottom edge excluded", rectangle, {15, 20}, false},
      {"rectangle left of it", rectangle, {9, 15}, false},
      {"sides put in order", reversed, {10, 10}, true},
      {"sides put in order, far edge", reversed, {20, 20}, false},
      {"star tip", star, {110, 102}, true},
      {"star arm", star, {103, 108}, true},
      {"star centre is a hole", star, {110, 111}, false},
      {"star between arms", star, {101, 101}, false},
      {"shaped button state 0, coverage 11", shapedButton(0), {1, 0}, true},
      {"shaped button state 0, coverage 10", shapedButton(0), {2, 0}, false},
      {"shaped button state 0, coverage 0", shapedButton(0), {0, 0}, false},
      {"shaped button state 1 uses green", shapedButton(1), {0, 0}, true},
      {"shaped button state 1 ignores red", shapedButton(1), {1, 0}, false},
      {"shaped button state 2 uses blue", shapedButton(2), {3, 3}, true},
      {"shaped button outside the quarter", shapedButton(2), {5, 5}, false},
      {"shaped button without a sheet", sheetlessButton, {7, 7}, true},
      {"image before its picture", keyedImage(ObjectKind::Image, 0), {1, 1}, false},
      {"image on its picture", keyedImage(ObjectKind::Image, 0), {2, 2}, true},
      {"image past its picture", keyedImage(ObjectKind::Image, 0), {6, 6}, false},
      {"image key pixel unkeyed", keyedImage(ObjectKind::Image, 0), {3, 3}, true},
      {"image key pixel keyed", keyedImage(ObjectKind::Image, 1), {3, 3}, false},
      {"image other pixel keyed", keyedImage(ObjectKind::Image, 1), {4, 3}, true},
      {"hot spot key pixel keyed", keyedImage(ObjectKind::HotSpot, 1), {3, 3}, false},
      {"hot spot past its picture", keyedImage(ObjectKind::HotSpot, 1), {9, 9}, false},
      {"use-background fills the view", background, {9, 9}, true},
      {"mask 127", masked(1), {0, 0}, false},
      {"mask 128", masked(1), {1, 0}, true},
      {"mask tiled across", masked(1), {3, 0}, true},
      {"mask tiled down", masked(1), {2, 3}, true},
      {"mask tiled, 127 again", masked(1), {3, 3}, false},
      {"mask past the picture", masked(1), {5, 0}, false},
      {"mask unused without blending", masked(0), {0, 0}, true},
      {"image without a picture", pictureless, {9, 9}, true},
      {"shaped hot spot polygon inside", shapedHotSpot, {51, 51}, true},
      {"shaped hot spot polygon outside", shapedHotSpot, {58, 58}, false},
      {"turned image, current outline", turnedImage, {8, 8}, true},
      {"turned image, stored outline unused", turnedImage, {1, 1}, false},
  };
}

// Each case builds its object once and names itself in the failure message.
TEST(HitShape, EachShapeDecidesItsPixels) {
  for (const ShapeCase& c : ShapeCases()) {
    const PageObject o = c.make();
    EXPECT_EQ(HitShapeContains(o, c.p), c.hit) << c.name;
  }
}

// The third argument shifts the shape where it is shown: the star stored at 0..21 is tested at
// 100..121, and its unshifted tip point (10, 2) no longer hits.
TEST(HitShape, ShownOffsetMovesTheWholeShape) {
  PageObject o = Object(ObjectKind::Polygon, {0, 0, 21, 21});
  o.points = kStar;
  EXPECT_TRUE(HitShapeContains(o, {110, 102}, {100, 100}));
  EXPECT_FALSE(HitShapeContains(o, {110, 111}, {100, 100}));
  EXPECT_FALSE(HitShapeContains(o, {10, 2}, {100, 100}));
}

// Offsets from a corner at INT32_MIN need more than 32 bits: (INT32_MIN + 5, INT32_MIN + 5) is (5,
// 5), inside the triangle, while (INT32_MAX − 1, INT32_MAX − 1) lies 2^32 − 2 from the corner on
// each axis, far past the hypotenuse.
TEST(HitShape, FarOffRectanglesDoNotWrap) {
  PageObject o = Object(ObjectKind::Polygon, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  o.points = {{0, 0}, {INT32_MAX, 0}, {0, INT32_MAX}};
  EXPECT_TRUE(HitShapeContains(o, {INT32_MIN + 5, INT32_MIN + 5}));
  EXPECT_FALSE(HitShapeContains(o, {INT32_MAX - 1, INT32_MAX - 1}));
}

// From an image with clickable at its default, the cases expect only shown clickable objects to
// count, groups never, paragraphs without being clickable, and the drag flag settingsV.v3 to
// qualify an image unless v9 or v1 is also set, but not a hot spot.
TEST(MouseCandidate, ActiveParagraphsAndDraggableViews) {
  struct Case {
    std::string name;
    std::function<void(PageObject&)> change;
    bool candidate;
  };
  // Each change uses the comma operator to set two fields in one expression.
  const Case cases[] = {
      {"inactive image", [](PageObject&) {}, false},
      {"active", [](PageObject& o) { o.clickable = 1; }, true},
      {"active but hidden", [](PageObject& o) { o.clickable = 1, o.hidden = 1; }, false},
      {"group", [](PageObject& o) { o.kind = ObjectKind::Group, o.clickable = 1; }, false},
      {"paragraph", [](PageObject& o) { o.kind = ObjectKind::Paragraph; }, true},
      {"draggable view", [](PageObject& o) { o.settingsV.v3 = 1; }, true},
      {"draggable but centred", [](PageObject& o) { o.settingsV.v3 = 1, o.settingsV.v9 = 1; }, false},
      {"draggable but transform mode", [](PageObject& o) { o.settingsV.v3 = 1, o.settingsV.v1 = 1; }, false},
      {"drag flag on a hot spot", [](PageObject& o) { o.kind = ObjectKind::HotSpot, o.settingsV.v3 = 1; }, false},
  };
  for (const Case& c : cases) {
    PageObject o;
    o.kind = ObjectKind::Image;
    c.change(o);
    EXPECT_EQ(IsMouseCandidate(o), c.candidate) << c.name;
  }
}

// Pages of one manager with objects added by name.
class PointerSearch : public ::testing::Test {
 protected:
  // Creates one named page and makes it current; tests put objects on the manager's master page
  // and master layer directly.
  void SetUp() override {
    auto page = std::make_unique<Page>();
    page->name = "Page 1";
    pages.pages.push_back(std::move(page));
    pages.currentPage = pages.pages[0].get();
  }
  // Objects are appended, so each one lies above those added before it; the returned reference
  // stays valid as the vector grows because each object lives behind its own unique_ptr.
  PageObject& add(Page& page, std::string name, Rect rect, int32_t clickable = 1) {
    auto o = std::make_unique<PageObject>(Object(ObjectKind::Rectangle, rect));
    o->name = std::move(name);
    o->clickable = clickable;
    page.objects.push_back(std::move(o));
    return *page.objects.back();
  }
  // Gives the hit object's name, or "none" when ObjectUnderPointer finds nothing.
  std::string under(Point p) {
    const PointerHit hit = ObjectUnderPointer(pages, p);
    return hit.object ? hit.object->name : std::string("none");
  }
  Page& current() { return *pages.currentPage; }
  CPageManager pages;
};

// The inactive object is topmost and covers every point yet never hits; once high is hidden, low
// takes (30, 30).
TEST_F(PointerSearch, LaterObjectsAreOnTop) {
  add(current(), "low", {0, 0, 50, 50});
  PageObject& high = add(current(), "high", {20, 20, 70, 70});
  add(current(), "inactive", {0, 0, 100, 100}, 0);
  EXPECT_EQ(under({30, 30}), "high");
  EXPECT_EQ(under({10, 10}), "low");
  EXPECT_EQ(under({90, 90}), "none");
  high.hidden = 1;
  EXPECT_EQ(under({30, 30}), "low");
}

// (10, 10) lies in all three and the master layer wins, (40, 40) misses the layer so the page
// wins, and (80, 80) lies only on the master page, which the hit reports as its page.
TEST_F(PointerSearch, MasterLayerThenPageThenMasterPage) {
  add(*pages.masterPage, "master page", {0, 0, 100, 100});
  add(current(), "page", {0, 0, 60, 60});
  add(*pages.masterLayer, "master layer", {0, 0, 30, 30});
  EXPECT_EQ(under({10, 10}), "master layer");
  EXPECT_EQ(under({40, 40}), "page");
  EXPECT_EQ(under({80, 80}), "master page");
  const PointerHit hit = ObjectUnderPointer(pages, {80, 80});
  EXPECT_EQ(hit.page, pages.masterPage.get());
}

// With the master page current the master layer is not searched, so its object at (10, 10) loses;
// with no current page nothing hits.
TEST_F(PointerSearch, ACurrentMasterIsConsultedAlone) {
  add(*pages.masterPage, "master page", {0, 0, 100, 100});
  add(*pages.masterLayer, "master layer", {0, 0, 30, 30});
  pages.currentPage = pages.masterPage.get();
  EXPECT_EQ(under({10, 10}), "master page");
  EXPECT_EQ(PagesUnderPointer(pages).count, 1u);
  pages.currentPage = nullptr;
  EXPECT_EQ(under({10, 10}), "none");
}

TEST_F(PointerSearch, ReferencesHitThroughTheirTarget) {
  // The target: a star, hidden itself, shown at (200, 200) by the reference.
  PageObject& star = add(current(), "star", {0, 0, 21, 21}, 0);
  star.kind = ObjectKind::Polygon;
  star.points = kStar;
  star.hidden = 1;
  // Drawing gives a reference its target's size.
  PageObject& reference = add(current(), "ref", {200, 200, 221, 221});
  reference.isReference = 1;
  reference.caption = "STAR";  // names compare without case
  // The reference hits where its target's shape would be drawn at the reference's top-left: (210,
  // 202) is star point (10, 2), while (210, 211) falls in the star's hole.
  EXPECT_EQ(under({210, 202}), "ref");
  EXPECT_EQ(under({210, 211}), "none");  // the star's hole
  EXPECT_EQ(under({10, 2}), "none");     // the target itself is hidden and inactive
  // With no object of that name the reference falls back to its own rectangle, so the hole point
  // now hits.
  reference.caption = "missing";
  EXPECT_EQ(under({210, 211}), "ref");   // its own rectangle
}

// outer names middle, which names star, and the shape is drawn at middle's place (300, 300): (310,
// 302) is star point (10, 2) and hits through outer, while (210, 202) at outer's own corner does
// not.
TEST_F(PointerSearch, ReferenceChainsEndAtTheLastPlaceAndLoopsStop) {
  PageObject& star = add(current(), "star", {0, 0, 21, 21}, 0);
  star.kind = ObjectKind::Polygon;
  star.points = kStar;
  PageObject& middle = add(current(), "middle", {300, 300, 301, 301}, 0);
  middle.isReference = 1;
  middle.caption = "star";
  PageObject& outer = add(current(), "outer", {200, 200, 400, 400});
  outer.isReference = 1;
  outer.caption = "middle";
  EXPECT_EQ(under({310, 302}), "outer");  // drawn where the middle reference stands
  EXPECT_EQ(under({310, 311}), "none");
  EXPECT_EQ(under({210, 202}), "none");
  // middle now names outer, closing a loop; the search stops and outer falls back to its own
  // rectangle, so (210, 211) hits.
  middle.caption = "outer";  // a loop
  EXPECT_EQ(under({210, 211}), "outer");
}

}  // namespace
}  // namespace ksx
