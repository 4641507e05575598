// The picture commands in a running player: what each does to an image in view mode,
// in transform mode and to a hot spot, the pictures ReplaceImage loads and the box it
// shows when it cannot, and the area each command repaints.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "player/player_fixture.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

using test::PlayerTest;
using test::WriteFile;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kMagenta = 0xFF00FF;

// `w` × `h` pixels of one colour, written as the JSON form's hex.
std::string Picture(int w, int h, const char* hex) {
  std::string rgb;
  for (int i = 0; i < w * h; ++i) rgb += hex;
  return R"({"width": )" + std::to_string(w) + R"(, "height": )" + std::to_string(h) + R"(, "rgb": ")" + rgb + "\"}";
}

// A red page; View shows a 12 × 12 green picture through an 8 × 8 view, Small a 4 × 4
// green picture in an 8 × 8 view, Turn is a 4 × 2 blue picture in transform mode, and
// Spot a hot spot.
std::string Project() {
  return R"({"settings": {"pageWidth": 120, "pageHeight": 60}, "pages": [{"name": "One", "objects": [
      {"kind": "Rectangle", "name": "Back", "rect": [0, 0, 120, 60], "colourA": "#FF0000", "colourB": "#FF0000"},
      {"kind": "Image", "name": "View", "rect": [10, 10, 18, 18], "picture1": )" +
         Picture(12, 12, "00FF00") + R"(},
      {"kind": "Image", "name": "Small", "rect": [10, 30, 18, 38], "picture1": )" +
         Picture(4, 4, "00FF00") + R"(},
      {"kind": "Image", "name": "Turn", "rect": [40, 10, 44, 12], "settingsV": {"v1": 1}, "picture1": )" +
         Picture(4, 2, "0000FF") + R"(},
      {"kind": "HotSpot", "name": "Spot", "rect": [70, 10, 78, 18]}]}]})";
}

class ImageCommandsTest : public PlayerTest {
 protected:
  void Open() {
    Package(Project());
    WriteFile(dir_ + "/pic.Bmp", testing::BmpFile(6, 6, Rgb(255, 0, 255)));
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
  }
  Rect RectOf(const std::string& name) { return Find(name)->rect; }
  // The page's document form of a file in the test folder.
  std::string DocumentPath(const std::string& file) {
    std::string path = "C:" + dir_ + "/" + file;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
};

TEST_F(ImageCommandsTest, EachCommandActsOnItsMode) {
  struct Case {
    const char* script;
    std::function<void()> check;
  };
  const Case cases[] = {
      {R"(ResizeImage("Turn","8,4"))",  // about the picture's centre (42, 11)
       [this] {
         EXPECT_EQ(RectOf("Turn"), (Rect{38, 9, 46, 13}));
         EXPECT_EQ(Pixel(38, 9), kBlue);
         EXPECT_EQ(Pixel(45, 12), kBlue);
         EXPECT_EQ(Pixel(37, 9), kRed);
       }},
      {"SetImageOrigin(\"Turn\",\"0,0\")\r\nResizeImage(\"Turn\",\"8,4\")",  // about the top-left
       [this] { EXPECT_EQ(RectOf("Turn"), (Rect{40, 10, 48, 14})); }},
      {R"(ResizeImage("View","4,4"))",  // only the view changes
       [this] {
         EXPECT_EQ(RectOf("View").width(), 4);
         EXPECT_EQ(Find("View")->picture1->pixels.width, 12);
       }},
      {R"(RotateImageTo("Turn","90"))",
       [this] {
         EXPECT_EQ(RectOf("Turn"), (Rect{41, 9, 43, 13}));
         EXPECT_EQ(Pixel(41, 9), kBlue);
         EXPECT_EQ(Pixel(40, 10), kRed);
       }},
      {"RotateImageRel(\"Turn\",\"45\")\r\nRotateImageRel(\"Turn\",\"-135\")",  // -90 is 270
       [this] { EXPECT_EQ(RectOf("Turn"), (Rect{41, 9, 43, 13})); }},
      {"RotateImageTo(\"View\",\"90\")\r\nRotateImageRel(\"View\",\"90\")",  // transform mode only
       [this] { EXPECT_EQ(RectOf("View"), (Rect{10, 10, 18, 18})); }},
      {"ResizeImage(\"Turn\",\"8,4\")\r\nRestoreImage(\"Turn\")",
       [this] { EXPECT_EQ(RectOf("Turn"), (Rect{40, 10, 44, 12})); }},
      {R"(ScrollImageView("View","-2,-3"))",
       [this] {
         EXPECT_EQ(Find("View")->settingsV.originX, -2);
         EXPECT_EQ(Find("View")->settingsV.originY, -3);
       }},
      {R"(ScrollImageView("View","-9,1"))",  // a larger picture leaves no gap
       [this] {
         EXPECT_EQ(Find("View")->settingsV.originX, -4);
         EXPECT_EQ(Find("View")->settingsV.originY, 0);
       }},
      {R"(ScrollImageView("Turn","-2,-3"))",  // view mode only
       [this] { EXPECT_EQ(Find("Turn")->settingsV.originX, 0); }},
      {"ScrollImageView(\"View\",\"-2,-3\")\r\nZoomImageView(\"View\",\"200\")",
       [this] {
         const PageObject& view = *Find("View");
         EXPECT_EQ(view.picture2->pixels.width, 24);
         EXPECT_EQ(view.settingsV.originX, -4);
         EXPECT_EQ(view.settingsV.originY, -6);
         EXPECT_EQ(view.rect, (Rect{10, 10, 18, 18}));
       }},
      {R"(ZoomImageView("Turn","200"))",  // in transform mode a resize
       [this] { EXPECT_EQ(RectOf("Turn"), (Rect{38, 9, 46, 13})); }},
      {R"(ZoomImageView("View","0"))",
       [this] { EXPECT_FALSE(Find("View")->picture2); }},
      {R"(ImageOpacity("Turn","50"))",
       [this] {
         EXPECT_EQ(Find("Turn")->opacity, 0.5);
         EXPECT_EQ(Pixel(40, 10), 0x7F007Fu);
       }},
      {"UseImageBkgColor(\"Small\",\"1\")\r\nSetImageBkgColor(\"Small\",\"0, 0, 128+127\")",
       [this] {
         EXPECT_EQ(Pixel(17, 37), kBlue);
         EXPECT_EQ(Pixel(10, 30), kGreen);
       }},
      {"SetImageBkgColor(\"Small\",\"0,0,255\")",  // the colour alone is not shown
       [this] { EXPECT_EQ(Pixel(17, 37), kRed); }},
      {"UseImageBkgColor(\"Small\",\"1\")\r\nSetImageBkgColor(\"Small\",\" CBK_SelColor\")",
       [this] { EXPECT_EQ(Pixel(17, 37), 0x10203u); }},
      {"ResizeImage(\"Back\",\"8,8\")\r\nImageOpacity(\"Back\",\"50\")",  // images only
       [this] {
         EXPECT_EQ(RectOf("Back"), (Rect{0, 0, 120, 60}));
         EXPECT_EQ(Find("Back")->option7, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Open();
    window_->variables().setText("CBK_SelColor", "1,2,3");
    RunText(c.script);
    c.check();
    EXPECT_EQ(trace_.lines, std::vector<std::string>{});
  }
}

TEST_F(ImageCommandsTest, ReplaceImageLoadsByTheNamesEnding) {
  struct Case {
    const char* script;
    std::function<void()> check;
  };
  const Case cases[] = {
      // A hot spot becomes an image, its rectangle a view onto the picture.
      {R"(ReplaceImage("Spot","<SrcDir>\pic.Bmp"))",
       [this] {
         EXPECT_EQ(Find("Spot")->kind, ObjectKind::Image);
         EXPECT_EQ(RectOf("Spot"), (Rect{70, 10, 78, 18}));
         EXPECT_EQ(Pixel(70, 10), kMagenta);
         EXPECT_EQ(Pixel(75, 15), kMagenta);
         EXPECT_EQ(Pixel(77, 17), kRed);
       }},
      // In transform mode the picture fills the rectangle.
      {R"(ReplaceImage("Turn","<SrcDir>\pic.Bmp"))",
       [this] {
         EXPECT_EQ(RectOf("Turn"), (Rect{40, 10, 44, 12}));
         EXPECT_EQ(Pixel(40, 10), kMagenta);
         EXPECT_EQ(Pixel(43, 11), kMagenta);
       }},
      // A view keeps its zoom for the new picture.
      {"ZoomImageView(\"Small\",\"50\")\r\nReplaceImage(\"Small\",\"<SrcDir>\\pic.Bmp\")",
       [this] {
         EXPECT_EQ(Find("Small")->picture2->pixels.width, 3);
         EXPECT_EQ(Pixel(12, 32), kMagenta);
         EXPECT_EQ(Pixel(13, 33), kRed);
       }},
      {R"(ReplaceImage("View",""))",
       [this] {
         EXPECT_EQ(Find("View")->kind, ObjectKind::HotSpot);
         EXPECT_EQ(Pixel(12, 12), kRed);
       }},
      {"name$ = '<SrcDir>\\pic.Bmp'\r\nReplaceImage(\"Back\",\"name$\")",  // no picture kind
       [this] { EXPECT_EQ(Find("Back")->kind, ObjectKind::Rectangle); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Open();
    RunText(c.script);
    c.check();
    EXPECT_EQ(trace_.lines, std::vector<std::string>{});
  }
}

TEST_F(ImageCommandsTest, APictureThatDoesNotLoadLeavesTheImageAndSaysSo) {
  Open();
  // A bitmap named as a JPEG goes to the JPEG decoder.
  WriteFile(dir_ + "/pic.jpg", testing::BmpFile(6, 6, Rgb(255, 0, 255)));
  RunText("ReplaceImage(\"View\",\"<SrcDir>\\pic.jpg\")\r\nReplaceImage(\"Spot\",\"<SrcDir>\\missing.bmp\")");
  EXPECT_EQ(trace_.lines, (std::vector<std::string>{
                              "message:title=player,text=Cannot load image:\n" + DocumentPath("pic.jpg"),
                              "message:title=player,text=Cannot load image:\n" + DocumentPath("missing.bmp")}));
  EXPECT_EQ(Find("Spot")->kind, ObjectKind::HotSpot);
  EXPECT_EQ(Pixel(12, 12), kGreen);
}

TEST_F(ImageCommandsTest, AJpegFileLoads) {
  Open();
  std::ifstream photo(std::string(KSX_SOURCE_DIR) + "/examples/showcase/photo.jpg", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(photo), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty());
  WriteFile(dir_ + "/photo.JPG", bytes);
  RunText(R"(ReplaceImage("Turn","<SrcDir>\photo.JPG"))");
  const PageObject& turn = *Find("Turn");
  EXPECT_GT(turn.picture1->pixels.width, 4);
  EXPECT_EQ(turn.rect, (Rect{40, 10, 44, 12}));
  EXPECT_EQ(trace_.lines, std::vector<std::string>{});
}

// The page under the images turns blue in the model only: what a command repaints
// shows blue, everything else keeps its red.
TEST_F(ImageCommandsTest, ACommandRepaintsTheImageBeforeAndAfterAndNothingElse) {
  struct Case {
    const char* script;
    Rect repainted;  // the areas before and after together
  };
  const Case cases[] = {
      {R"(ResizeImage("Turn","8,4"))", {38, 9, 46, 13}},
      {"ResizeImage(\"Turn\",\"2,2\")", {40, 10, 44, 12}},
      {R"(RotateImageTo("Turn","90"))", {40, 9, 44, 13}},
      {R"(ScrollImageView("View","-2,-3"))", {10, 10, 18, 18}},
      {R"(ImageOpacity("Small","50"))", {10, 30, 18, 38}},
      {R"(ReplaceImage("Spot","<SrcDir>\pic.Bmp"))", {70, 10, 78, 18}},
      {R"(ReplaceImage("View",""))", {10, 10, 18, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Open();
    Find("Back")->colourA = Find("Back")->colourB = Rgb(0, 0, 255);
    RunText(c.script);
    const Rect& r = c.repainted;
    // The run repaints its area grown by one pixel.
    EXPECT_EQ(Pixel(r.left - 1, r.top - 1), kBlue);
    EXPECT_EQ(Pixel(r.right, r.bottom), kBlue);
    EXPECT_EQ(Pixel(r.left - 2, r.top), kRed);
    EXPECT_EQ(Pixel(r.right + 1, r.top), kRed);
    EXPECT_EQ(Pixel(r.left, r.top - 2), kRed);
    EXPECT_EQ(Pixel(r.left, r.bottom + 1), kRed);
  }
}

}  // namespace
}  // namespace ksx
