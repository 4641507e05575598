// Every showcase page, painted headless, against the reference pictures checked by eye.
// KSX_UPDATE_REFERENCES=1 writes the pictures of this build as the new references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "png_file.h"
#include "run_program.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

const fs::path kPlayer = fs::path(KSX_BINARY_DIR) / "ksxplayer";
const fs::path kShowcase = fs::path(KSX_BINARY_DIR) / "showcase.ksd";
const fs::path kReferences = fs::path(KSX_SOURCE_DIR) / "tests" / "fixtures" / "showcase";

class ShowcasePage : public ::testing::TestWithParam<const char*> {};

TEST_P(ShowcasePage, PaintsAsItsReference) {
  const std::string page = GetParam();
  const fs::path dir = test::ScratchFolder("showcase-pages");
  const fs::path shot = dir / (page + ".png");
  // The start parameter opens the document on the named page.
  const test::ProgramRun run = test::RunProgram(
      kPlayer, {"--headless", "--run-for", "200", "--screenshot", shot.string(), kShowcase.string(), "VEDI|SA:," + page},
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path reference = kReferences / (page + ".png");
  if (std::getenv("KSX_UPDATE_REFERENCES")) fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);

  const auto actual = test::ReadPng(shot);
  const auto expected = test::ReadPng(reference);
  ASSERT_TRUE(actual);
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

INSTANTIATE_TEST_SUITE_P(Pages, ShowcasePage,
                         ::testing::Values("Welcome", "Text", "Pictures", "Buttons", "Shapes", "Drawings",
                                           "Backgrounds", "Menu", "Slides", "Form"));

}  // namespace
}  // namespace ksx
