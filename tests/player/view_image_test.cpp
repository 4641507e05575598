// ViewImage in a running player: the picture in the viewer window (kept in memory
// headless), centred when asked, and the box for a file it cannot show.
#include <algorithm>
#include <string>

#include "codecs/bmp_decoder.h"
#include "player_fixture.h"
#include "render/image_test_support.h"
#include "render/picture_viewer.h"

namespace ksx::test {
namespace {

class ViewImageTest : public PlayerTest {
 protected:
  // ASSERT_TRUE inside this void helper only returns from Open, so a failed start does not by
  // itself end the calling test.
  void Open() {
    Package(R"({"settings": {"pageWidth": 60, "pageHeight": 40}, "pages": [{"name": "One", "objects": []}]})");
    ASSERT_TRUE(StartAndShow({}, {300, 200}));
  }
};

TEST_F(ViewImageTest, ThePictureShowsInTheViewerFittedToTheScreen) {
  Open();
  // The file is written as wide.BMP but the script names wide.bmp, so the test relies on the
  // player finding it whatever the case of the name.
  WriteFile(dir_ + "/wide.BMP", testing::BmpFile(600, 50, Rgb(200, 100, 0)));
  EXPECT_FALSE(display_->viewer());
  // Each pass opens the viewer again; only the exact upper-case CENTER counts as centred, so the
  // empty string and lower-case center both expect false.
  for (const char* where : {"", "CENTER", "center"}) {
    RunText(std::string("f$ = '<SrcDir>\\wide.bmp'\r\nViewImage(\"f$\",\"") + where + "\")");
    ASSERT_TRUE(display_->viewer()) << where;
    // The 600 × 50 picture is expected fitted into the 300 × 200 screen passed to StartAndShow.
    const auto expected = ViewerClientArea(*LoadBmpFile(dir_ + "/wide.BMP"), 300, 200);
    EXPECT_EQ(display_->viewer()->pixels, expected->pixels);
    EXPECT_EQ(display_->viewer()->width, 300);
    EXPECT_EQ(display_->viewerCentred(), std::string(where) == "CENTER") << where;
  }
  EXPECT_EQ(trace_.lines, std::vector<std::string>{"page:name=One"});
}

TEST_F(ViewImageTest, AFileItCannotShowSaysSoAndLeavesTheViewer) {
  Open();
  // A .gif name holding BMP bytes fails just as the missing file does, each giving one message
  // box.
  WriteFile(dir_ + "/pic.gif", testing::BmpFile(6, 6, Rgb(255, 0, 255)));
  RunText(R"(ViewImage("<SrcDir>\pic.gif",""))");
  RunText(R"(ViewImage("<SrcDir>\missing.jpg",""))");
  EXPECT_FALSE(display_->viewer());
  // The message quotes the path Windows-style, with a C: prefix and a backslash for every slash.
  std::string dir = "C:" + dir_;
  std::replace(dir.begin(), dir.end(), '/', '\\');
  EXPECT_EQ(trace_.lines, (std::vector<std::string>{"page:name=One",
                                                    "message:title=player,text=Cannot open image " + dir + "\\pic.gif",
                                                    "message:title=player,text=Cannot open image " + dir + "\\missing.jpg"}));
}

}  // namespace
}  // namespace ksx::test
