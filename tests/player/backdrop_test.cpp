// The backdrop window in a running player: made when the document asks for it, over
// the screen or the work area, and repainted when its settings change.
#include <string>

#include "app/backdrop.h"
#include "player_fixture.h"
#include "render/backdrop_paint.h"

namespace ksx::test {
namespace {

// Builds the project JSON with the backdrop switched on or off and over the full screen or not,
// with a colour and a 2×1 image given as six hex RGB bytes.
std::string Project(int enabled, int fullScreen) {
  return R"j({"settings": {"pageWidth": 60, "pageHeight": 40, "backdropEnabled": )j" + std::to_string(enabled) +
         R"j(, "backdropFullScreen": )j" + std::to_string(fullScreen) + R"j(, "backdropColour": "#204060",
     "backdropDisplay": 1, "backdropImage": {"width": 2, "height": 1, "rgb": "FF000000FF00"}},
   "pages": [{"name": "One", "objects": []}]})j";
}

using BackdropTest = PlayerTest;

TEST_F(BackdropTest, ADocumentThatAsksForOneShowsItsBackdrop) {
  for (int fullScreen : {0, 1}) {
    Package(Project(1, fullScreen));
    ASSERT_TRUE(StartAndShow({}, {320, 200}));
    ASSERT_TRUE(display_->backdrop()) << fullScreen;
    const DocumentSettings& s = window_->document().settings;
    EXPECT_EQ(display_->backdrop()->pixels, PaintBackdrop(s, 320, 200)->pixels);
    // Index 3 is column 3 of the first row; the 2-pixel-wide image is tiled, so 3 mod 2 = 1 picks
    // its second pixel.
    EXPECT_EQ(display_->backdrop()->pixels[3] & 0xFFFFFFu, 0x00FF00u);  // tiled
    EXPECT_TRUE(window_->context().backdrop.exists());
  }
  Package(Project(0, 0));
  ASSERT_TRUE(StartAndShow({}, {320, 200}));
  EXPECT_FALSE(display_->backdrop());
  EXPECT_FALSE(window_->context().backdrop.exists());
  // Repainting while the document has the backdrop switched off still creates none.
  window_->context().backdrop.repaint();
  EXPECT_FALSE(display_->backdrop());
}

TEST_F(BackdropTest, ChangedSettingsShowOnRepaint) {
  Package(Project(1, 0));
  ASSERT_TRUE(StartAndShow({}, {320, 200}));
  DocumentSettings& s = window_->document().settings;
  // Settings are edited in place; with the image removed, the repaint fills every one of the 320 ×
  // 200 pixels with the colour as 0xFF, then red, green and blue.
  s.backdropImage.reset();
  s.backdropColour = Rgb(1, 2, 3);
  window_->context().backdrop.repaint();
  EXPECT_EQ(display_->backdrop()->pixels, std::vector<uint32_t>(320 * 200, 0xFF010203u));
}

}  // namespace
}  // namespace ksx::test
