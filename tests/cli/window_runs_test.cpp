// The screenshot event naming another window of the player: the viewer's client area
// once ViewImage made it (nothing before), the backdrop of a document that has one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "player_run.h"
#include "png_file.h"
#include "render/image_test_support.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

TEST(WindowRuns, AScreenshotOfTheViewerIsWrittenOnceItExists) {
  const fs::path dir = test::ScratchFolder("viewer");
  // A 7 × 5 picture of one colour, so the viewer's client area should come out exactly 7 × 5 and
  // any pixel should show that colour.
  ASSERT_TRUE(WriteBinaryFile(dir / "pic.bmp", testing::BmpFile(7, 5, Rgb(0, 128, 255))));
  test::WriteDocument(dir / "doc.ksd", R"j({"pages": [{"name": "One", "objects": [
      {"kind": "TextBTN", "name": "View", "rect": [0, 0, 60, 20], "caption": "view", "clickable": 1,
       "scripts": [[], "ViewImage(\"<SrcDir>\\pic.bmp\",\"CENTER\")"]}]}]})j", dir);
  // The first screenshot comes before the click opens the viewer, so it must write nothing; the
  // second comes after the click, inside the 200 run time.
  const char* events = "50 screenshot before.png viewer\n100 click 10 10\n150 screenshot after.png Viewer\n";
  // Writes the event lines as raw bytes, without the string's terminating zero.
  ASSERT_TRUE(WriteBinaryFile(dir / "events.txt", std::vector<uint8_t>(events, events + std::strlen(events))));
  const test::ProgramRun run = test::Player({"--headless", "--run-for", "200", "--events", "events.txt", "doc.ksd"}, dir);
  // On failure, prints what the player wrote to its error stream.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir / "before.png"));
  const auto shot = test::ReadPng(dir / "after.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 7u);
  EXPECT_EQ(shot->height, 5u);
  // The first three bytes are the top-left pixel's red, green and blue.
  EXPECT_EQ(std::vector<uint8_t>(shot->rgb.begin(), shot->rgb.begin() + 3), (std::vector<uint8_t>{0, 128, 255}));
}

TEST(WindowRuns, AScreenshotOfTheBackdropShowsItOverTheScreen) {
  const fs::path dir = test::ScratchFolder("backdrop");
  // The page holds no objects, so the whole backdrop should show its colour.
  test::WriteDocument(dir / "doc.ksd", R"j({"settings": {"backdropEnabled": 1, "backdropColour": "#336699"},
      "pages": [{"name": "One", "objects": []}]})j", dir);
  const char* events = "10 screenshot back.png backdrop\n";
  ASSERT_TRUE(WriteBinaryFile(dir / "events.txt", std::vector<uint8_t>(events, events + std::strlen(events))));
  const test::ProgramRun run = test::Player({"--headless", "--run-for", "20", "--events", "events.txt", "doc.ksd"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto shot = test::ReadPng(dir / "back.png");
  ASSERT_TRUE(shot);
  // Wider than 100 means the whole backdrop was captured, not a tiny window.
  EXPECT_GT(shot->width, 100u);
  // The last pixel, bottom-right, should be the backdrop colour #336699, split into 0x33, 0x66 and
  // 0x99.
  EXPECT_EQ(std::vector<uint8_t>(shot->rgb.end() - 3, shot->rgb.end()), (std::vector<uint8_t>{0x33, 0x66, 0x99}));
}

}  // namespace
}  // namespace ksx
