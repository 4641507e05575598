// Every showcase page, painted headless, against the reference pictures checked by eye
// and a few pixels known from the document itself. KSX_UPDATE_REFERENCES=1 writes the
// pictures of this build as the new references (never under CI); the known pixels
// still have to hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "png_file.h"
#include "required_tool.h"
#include "run_program.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

const fs::path kPlayer = fs::path(KSX_BINARY_DIR) / "ksxplayer";
const fs::path kShowcase = fs::path(KSX_BINARY_DIR) / "showcase.ksd";
const fs::path kReferences = fs::path(KSX_SOURCE_DIR) / "tests" / "fixtures" / "showcase";

// A pixel's exact colour, as the document's colours and pictures make it.
struct Probe {
  int32_t x, y;
  uint32_t rgb;
};

struct Page {
  const char* name;
  std::vector<Probe> probes;
};

// The master layer's Next button, raised grey on every page.
constexpr Probe kNextFace{535, 445, 0xC0C0C0};

const Page kPages[] = {
    {"Welcome", {{5, 5, 0xF4F1E8}, {255, 346, 0xC0C0C0}, {531, 431, 0xFFFFFF}, kNextFace}},
    {"Text", {{5, 5, 0xFFFFFF}, {295, 100, 0xF2F2F2}, {195, 314, 0xC0C0C0}, kNextFace}},
    // The photo's pixels as djpeg decodes them, the logo's as its file holds them.
    {"Pictures", {{5, 5, 0xFFFFFF}, {61, 101, 0x86CDEB}, {160, 175, 0x5283BB}, {376, 142, 0xC0392B}, kNextFace}},
    {"Buttons", {{5, 5, 0xF7F9F9}, {161, 101, 0x1E3A8A}, {62, 202, 0x2E86C1}, kNextFace}},
    {"Shapes",
     {{5, 5, 0xEEF2F7}, {130, 150, 0xF39C12}, {60, 150, 0x7E5109}, {290, 150, 0xF1C40F}, {380, 199, 0x2C3E50},
      {530, 150, 0x27AE60}, kNextFace}},
    {"Drawings", {{5, 5, 0xFFFFFF}, {41, 271, 0xE0E0E0}, {100, 300, 0xC0C0C0}, {159, 339, 0x808080}, kNextFace}},
    // The tile repeats every 160 x 120 pixels.
    {"Backgrounds", {{5, 5, 0xFDEACE}, {165, 125, 0xFDEACE}, {240, 180, 0xF9DBBB}, kNextFace}},
    // The hover bars and the peeking logo stay hidden until the pointer comes.
    {"Menu", {{5, 5, 0xF4F6FB}, {65, 125, 0xF4F6FB}, {162, 302, 0xF4F6FB}, {61, 291, 0x1E3A8A}, kNextFace}},
    {"Slides", {{5, 5, 0xFFFFFF}, {210, 90, 0xF2F2F2}, {221, 101, 0x86CDEB}, {275, 315, 0xC0C0C0}, kNextFace}},
    {"Form", {{5, 5, 0xF7F9F9}, {215, 245, 0xC0C0C0}, kNextFace}},
    // The clip's still picture stands where it plays until Play is pressed.
    {"Media", {{5, 5, 0xEEF4F8}, {65, 260, 0xC0C0C0}, {61, 101, 0x010000}, kNextFace}},
    {"Transitions", {{5, 5, 0xFDF2E9}, {300, 300, 0xE67E22}, kNextFace}},
    // The effects' first frames; the grey above and below the panorama's picture.
    {"Effects", {{5, 5, 0x1B2631}, kNextFace}},
    {"Panorama", {{5, 5, 0xEBF5FB}, {150, 101, 0x808080}, {305, 125, 0xC0C0C0}, kNextFace}},
    // Made by the page's script: the band between the answers and the verdict.
    {"Quiz", {{5, 5, 0xEEF6F0}, {300, 211, 0x2E86C1}, {100, 160, 0xC0C0C0}, kNextFace}},
    {"Reader", {{5, 5, 0xFBF8F1}, {64, 94, 0xC0C0C0}, kNextFace}},
};

void PrintTo(const Page& page, std::ostream* out) { *out << page.name; }

class ShowcasePage : public ::testing::TestWithParam<Page> {};

TEST_P(ShowcasePage, PaintsAsItsReference) {
  const Page& page = GetParam();
  const bool update = std::getenv("KSX_UPDATE_REFERENCES") != nullptr;
  ASSERT_FALSE(update && test::UnderCi()) << "KSX_UPDATE_REFERENCES rewrites the references: not under CI";
  const fs::path dir = test::ScratchFolder("showcase-pages");
  const fs::path shot = dir / (std::string(page.name) + ".png");
  // The start parameter opens the document on the named page.
  const test::ProgramRun run =
      test::RunProgram(kPlayer,
                       {"--headless", "--run-for", "200", "--screenshot", shot.string(), kShowcase.string(),
                        std::string("VEDI|SA:,") + page.name},
                       dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto actual = test::ReadPng(shot);
  ASSERT_TRUE(actual);
  auto hex = [](uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(rgb));
    return std::string(text);
  };
  for (const Probe& p : page.probes) {
    const uint8_t* rgb = &actual->rgb[(size_t(p.y) * actual->width + size_t(p.x)) * 3];
    EXPECT_EQ(hex(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]), hex(p.rgb))
        << "at (" << p.x << ", " << p.y << ")";
  }

  const fs::path reference = kReferences / shot.filename();
  if (update) {
    fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "reference rewritten";
  }
  const auto expected = test::ReadPng(reference);
  ASSERT_TRUE(expected) << "no reference " << reference;
  ASSERT_EQ(actual->width, expected->width);
  ASSERT_EQ(actual->height, expected->height);
  size_t differing = 0, first = SIZE_MAX;
  for (size_t i = 0; i < actual->rgb.size(); i += 3) {
    if (std::equal(&actual->rgb[i], &actual->rgb[i] + 3, &expected->rgb[i])) continue;
    ++differing;
    first = std::min(first, i / 3);
  }
  EXPECT_EQ(differing, 0u) << "first at (" << first % actual->width << ", " << first / actual->width << "); see " << shot;
}

INSTANTIATE_TEST_SUITE_P(Pages, ShowcasePage, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ksx
