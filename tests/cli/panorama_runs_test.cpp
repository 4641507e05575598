// A panorama driven through the whole headless program by an events file: a drag pans
// it at fixed virtual times, as the screenshots show pixel for pixel, and a click on
// the link runs its object's script.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/project/project_json.h"
#include "codecs/jpeg_decoder.h"
#include "player_run.h"
#include "png_file.h"
#include "render/panorama/panorama_view.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProject = R"j({"settings": {"pageWidth": 120, "pageHeight": 80}, "pages": [
    {"name": "One", "objects": [
      {"kind": "Panorama", "name": "Pano", "rect": [10, 10, 90, 70], "caption": "<SrcDir>\\photo.jpg",
       "param1": 70, "hoverTarget": "Door", "option3": 100, "option4": 30},
      {"kind": "Script", "name": "Door", "scripts": [[], "Message(\"Door\",\"open\")"]}]}]})j";

// Pressed at view (40, 30) and held 20 pixels to the right from 105 ms: the pan timer
// started at 100 ms has panned three times by 260 ms, by 20 columns each.
constexpr const char* kEvents =
    "100 down 50 40\n"
    "105 move 70 40\n"
    "260 screenshot mid.png\n"
    "270 up 70 40\n"
    "300 screenshot still.png\n"
    "400 click 65 40\n";

std::vector<uint8_t> ViewPixels(const test::RgbPicture& shot) {
  std::vector<uint8_t> rgb;
  for (uint32_t y = 10; y < 70; ++y)
    for (uint32_t x = 10; x < 90; ++x)
      for (uint32_t c = 0; c < 3; ++c) rgb.push_back(shot.rgb[(size_t(y) * shot.width + x) * 3 + c]);
  return rgb;
}

std::vector<uint8_t> CorePixels(const PanoramaView& view) {
  Surface32 frame;
  view.paint(frame);
  std::vector<uint8_t> rgb;
  for (uint32_t p : frame.pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return rgb;
}

TEST(PanoramaRuns, AnEventsFileDragPansAndTheLinkRunsItsScript) {
  const fs::path dir = test::ScratchFolder("panorama");
  fs::copy_file(fs::path(KSX_SOURCE_DIR) / "examples/showcase/photo.jpg", dir / "photo.jpg");
  test::WriteDocument(dir / "doc.ksd", kProject, dir);
  ASSERT_TRUE(WriteBinaryFile(dir / "events.txt", std::vector<uint8_t>(kEvents, kEvents + std::strlen(kEvents))));
  const test::ProgramRun run = test::Player(
      {"--headless", "--run-for", "500", "--events", "events.txt", "--trace", "trace.jsonl", "doc.ksd"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;

  PanoramaSettings settings;
  settings.width = 80;
  settings.height = 60;
  settings.fieldOfView = 70;
  settings.linkTarget = "Door";
  settings.linkColumn = 100;
  settings.linkWidth = 30;
  auto view = PanoramaView::Make(*LoadJpegFile(dir / "photo.jpg"), settings);
  ASSERT_TRUE(view);
  view->press({40, 30});
  view->move({60, 30});
  for (int i = 0; i < 3; ++i) view->tick();
  for (const char* shot : {"mid.png", "still.png"}) {
    const auto picture = test::ReadPng(dir / shot);
    ASSERT_TRUE(picture) << shot;
    EXPECT_EQ(ViewPixels(*picture), CorePixels(*view)) << shot;
  }
  // Panned by 60 the link covers view columns 40 … 70; unpanned it lay beyond the view.
  std::vector<Json> trace;
  for (const std::string& line : test::Lines(test::ReadTextFile(dir / "trace.jsonl"))) trace.push_back(Json::parse(line));
  EXPECT_EQ(trace, (std::vector<Json>{{{"t", 0}, {"ev", "page"}, {"name", "One"}},
                                      {{"t", 400}, {"ev", "message"}, {"title", "Untitled"}, {"text", "Door\nopen : 0 "}}}));
}

}  // namespace
}  // namespace ksx
