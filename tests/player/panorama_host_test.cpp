// A `Panorama` on a page: its viewer paints the core's view over the object's rectangle,
// a drag pans it on the pan timer at fixed virtual times, the cursor follows the drag,
// the link runs its object's script, and a picture that does not load says so once.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/jpeg_decoder.h"
#include "input/cursors.h"
#include "player_fixture.h"
#include "render/panorama/panorama_view.h"

namespace ksx::test {
namespace {

const Rect kView{10, 10, 90, 70};  // 80 × 60 over a 200 × 150 picture

std::string Project(const std::string& file = "<SrcDir>\\\\photo.JPG", const std::string& link = "Door") {
  return R"j({
  "settings": {"pageWidth": 120, "pageHeight": 80},
  "pages": [
    {"name": "One", "objects": [
      {"kind": "Rectangle", "name": "Back", "rect": [0, 0, 120, 80], "colourA": "#FF0000", "colourB": "#FF0000"},
      {"kind": "Panorama", "name": "Pano", "rect": [10, 10, 90, 70], "caption": ")j" + file +
         R"j(", "param1": 70, "hoverTarget": ")j" + link + R"j(", "option3": 150, "option4": 30},
      {"kind": "Script", "name": "Door", "scripts": [[], "opened = opened + 1"]}
    ]},
    {"name": "Two", "objects": []}
  ]
})j";
}

class PanoramaHostTest : public PlayerTest {
 protected:
  void Open(const std::string& project = Project()) {
    std::ifstream photo(std::string(KSX_SOURCE_DIR) + "/examples/showcase/photo.jpg", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(photo), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    WriteFile(dir_ + "/photo.JPG", bytes);
    Package(project);
    ASSERT_TRUE(StartAndShow());
  }
  // The core's own view of the same picture and fields.
  PanoramaView Reference() {
    const auto picture = LoadJpegFile(dir_ + "/photo.JPG");
    EXPECT_TRUE(picture);
    return *PanoramaView::Make(*picture, PanoramaSettingsOf(*Find("Pano")));
  }
  std::vector<uint32_t> Presented() {
    loop_->paintNow();
    const Surface32& s = display_->presented();
    std::vector<uint32_t> pixels;
    for (int32_t y = kView.top; y < kView.bottom; ++y)
      for (int32_t x = kView.left; x < kView.right; ++x)
        pixels.push_back(s.pixels[size_t(y) * size_t(s.width) + size_t(x)] & 0xFFFFFFu);
    return pixels;
  }
  static std::vector<uint32_t> Pixels(const PanoramaView& view) {
    Surface32 frame;
    view.paint(frame);
    for (uint32_t& p : frame.pixels) p &= 0xFFFFFFu;
    return frame.pixels;
  }
  // A left-button event at client (x, y), `ms` from now.
  void Mouse(InputKind kind, int64_t ms, int32_t x, int32_t y) {
    InputEvent e;
    e.kind = kind;
    e.button = kind == InputKind::MouseMove ? MouseButton::None : MouseButton::Left;
    e.x = x;
    e.y = y;
    loop_->scheduleInput(clock_->nowMs() + ms, e);
  }
  // The built-in cursor shown now, told by its hot spot.
  int32_t ShownCursor() {
    const auto hot = display_->cursorHotSpot(display_->customCursor());
    for (int32_t id : kPanCursorIds)
      if (hot && *hot == BuiltInCursor(id)->hotSpot) return id;
    return 0;
  }
};

TEST_F(PanoramaHostTest, TheViewerShowsTheCoresViewOverTheObject) {
  Open();
  EXPECT_EQ(Presented(), Pixels(Reference()));
  EXPECT_EQ(Pixel(5, 5), 0xFF0000u);  // the page around it
  EXPECT_EQ(Pixel(95, 75), 0xFF0000u);
  const bool unsupported = std::any_of(trace_.lines.begin(), trace_.lines.end(),
                                       [](const std::string& l) { return l.starts_with("unsupported:"); });
  EXPECT_FALSE(unsupported);
}

TEST_F(PanoramaHostTest, DraggingPansOnThePanTimerAndTheCursorFollows) {
  Open();
  PanoramaView reference = Reference();
  // Pressed at view (40, 30) and moved 20 to the right: every 50 ms pans 20 columns.
  reference.press({40, 30});
  reference.move({60, 30});
  Mouse(InputKind::MouseDown, 0, 50, 40);
  RunFor(1);
  EXPECT_EQ(ShownCursor(), 18004);
  EXPECT_TRUE(display_->mouseCaptured());
  Mouse(InputKind::MouseMove, 5, 70, 40);
  RunFor(10);
  EXPECT_EQ(ShownCursor(), 18021);
  EXPECT_EQ(Presented(), Pixels(Reference()));  // nothing panned before the first tick
  RunFor(50);
  reference.tick();
  EXPECT_EQ(reference.panX(), 20);
  EXPECT_EQ(Presented(), Pixels(reference));
  // Past the picture's end the pan starts again from column 0; the pointer may leave the
  // viewer meanwhile and still drives it.
  Mouse(InputKind::MouseMove, 1, 115, 78);
  reference.move({105, 68});
  RunFor(50 * 4);
  for (int i = 0; i < 4; ++i) reference.tick();
  EXPECT_EQ(ShownCursor(), 18023);  // 38 pixels down
  EXPECT_EQ(Presented(), Pixels(reference));
  Mouse(InputKind::MouseUp, 1, 115, 78);
  RunFor(200);
  EXPECT_FALSE(display_->mouseCaptured());
  EXPECT_EQ(Presented(), Pixels(reference));  // released: no more panning
}

TEST_F(PanoramaHostTest, TheLinkRunsItsObjectsScriptInsteadOfPanning) {
  Open();
  // The link covers view columns 150 < x < 180 of the unpanned view: past its 80 pixels.
  // Dragged by 130 columns it comes to 20 … 50.
  Mouse(InputKind::MouseDown, 0, 50, 40);
  Mouse(InputKind::MouseMove, 1, 180, 40);
  RunFor(52);
  Mouse(InputKind::MouseUp, 0, 180, 40);
  RunFor(1);
  const std::vector<uint32_t> panned = Presented();
  Mouse(InputKind::MouseMove, 0, kView.left + 35, 40);
  RunFor(1);
  EXPECT_EQ(ShownCursor(), 18024);
  ClickAfter(0, kView.left + 35, 40);
  RunFor(120);
  EXPECT_EQ(Number("opened"), 1);
  EXPECT_FALSE(display_->mouseCaptured());
  EXPECT_EQ(Presented(), panned);
  // Off the link a move shows the arrow and a press pans.
  Mouse(InputKind::MouseMove, 0, kView.left + 70, 40);
  RunFor(1);
  EXPECT_EQ(display_->systemCursor(), SystemCursor::Arrow);
  ClickAfter(0, kView.left + 70, 40);
  RunFor(120);
  EXPECT_EQ(Number("opened"), 1);
}

TEST_F(PanoramaHostTest, HidingAndPageChangesHideTheViewerAndKeepItsPan) {
  Open();
  Mouse(InputKind::MouseDown, 0, 50, 40);
  Mouse(InputKind::MouseMove, 1, 60, 40);
  RunFor(55);
  const std::vector<uint32_t> panned = Presented();
  ASSERT_NE(panned, Pixels(Reference()));
  // A page change while dragging ends the drag.
  RunText("Page(\"Two\")", 10);
  EXPECT_FALSE(display_->mouseCaptured());
  EXPECT_EQ(Pixel(50, 40), 0xFFFFFFu);
  RunText("Page(\"One\")", 200);
  EXPECT_EQ(Presented(), panned);
  RunText("Hide(\"Pano\")", 10);
  EXPECT_EQ(Pixel(50, 40), 0xFF0000u);
  RunText("Show(\"Pano\")", 10);
  EXPECT_EQ(Presented(), panned);
}

TEST_F(PanoramaHostTest, APictureThatDoesNotLoadSaysSoOnceAndShowsNothing) {
  Open(Project("<SrcDir>\\\\photo.png"));
  RunText("Page(\"Two\")", 10);
  RunText("Page(\"One\")", 10);
  // The name as the document's macros expand it, in the document's own form.
  std::string name = "C:" + dir_ + "/photo.png";
  std::replace(name.begin(), name.end(), '/', '\\');
  const std::string message = "message:title=player,text=Cannot open image " + name;
  EXPECT_EQ(std::count(trace_.lines.begin(), trace_.lines.end(), message), 1) << ::testing::PrintToString(trace_.lines);
  EXPECT_EQ(Pixel(50, 40), 0xFF0000u);
  ClickAfter(0, 50, 40);
  RunFor(100);
  EXPECT_FALSE(display_->mouseCaptured());
}

}  // namespace
}  // namespace ksx::test
