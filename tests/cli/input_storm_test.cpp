// Seeded storms of random input over every showcase page through the packed player:
// whatever lands where, the run ends normally, writes what was asked, and the pages
// keep changing under the clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "player_run.h"

namespace ksx::test {
namespace {

namespace fs = std::filesystem;

// FNV-1a of the page name: std::hash differs between standard libraries.
uint32_t SeedOf(std::string_view page) {
  uint32_t hash = 2166136261u;
  for (const unsigned char c : page) hash = (hash ^ c) * 16777619u;
  return hash;
}

// Random pointer and key events, `count` of them spread over `spanMs`; the pointer
// stays off the Exit button and the keys leave out Esc, either of which ends the run.
// mt19937's numbers are the same everywhere, the standard distributions' are not.
std::string StormEvents(uint32_t seed, int count, int spanMs) {
  std::mt19937 random(seed);
  auto pick = [&](int from, int to) { return from + int(random() % uint32_t(to - from + 1)); };
  static const char* const kKeys[] = {"TAB", "ENTER", "SPACE", "BACK", "DELETE", "LEFT", "RIGHT", "UP",
                                      "DOWN", "HOME", "END", "PAGEUP", "PAGEDOWN", "A", "7", "F1", "shift+TAB",
                                      "ctrl+C", "ctrl+V", "ctrl+X", "alt+F5", "ctrl+shift+Z"};
  std::string events;
  for (int i = 0; i < count; ++i) {
    const int t = int(int64_t(i) * spanMs / count);
    int x = pick(-20, 660), y = pick(-20, 500);
    if (x >= 270 && x <= 370 && y >= 425 && y <= 465) y -= 60;
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    static const char* const kPointer[] = {"move", "down", "up", "click", "dblclick", "rdown", "rup"};
    const int kind = pick(0, 12);
    if (kind < 7) {
      events += std::to_string(t) + " " + kPointer[kind] + at;
    } else if (kind < 10) {
      events += std::to_string(t) + " key " + kKeys[pick(0, int(std::size(kKeys)) - 1)] + "\n";
    } else if (kind < 12) {
      events += std::to_string(t) + " click" + at;
    } else {
      events += std::to_string(t) + " type Ab1 é\n";
    }
  }
  return events;
}

class InputStorm : public ::testing::TestWithParam<const char*> {};

TEST_P(InputStorm, EndsNormallyAndKeepsTheDocumentAlive) {
  const std::string page = GetParam();
  const fs::path dir = ScratchFolder("input-storm");
  const fs::path events = dir / "events.txt", trace = dir / "trace.jsonl", vars = dir / "vars.json";
  std::ofstream(events) << StormEvents(SeedOf(page), 4000, 20000);
  const ProgramRun run = Player({"--headless", "--run-for", "20500", "--events", events.string(), "--trace",
                                 trace.string(), "--vars", vars.string(), "--screenshot", (dir / "end.png").string(),
                                 (fs::path(KSX_BINARY_DIR) / "showcase.ksd").string(), "VEDI|SA:," + page},
                                dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(vars) && fs::exists(dir / "end.png"));
  std::ifstream in(trace);
  int pages = 0;
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.front(), '{') << line;
    pages += line.find("\"ev\":\"page\"") != std::string::npos;
  }
  EXPECT_GT(pages, 3) << "random clicks on the page buttons move through the document";
}

INSTANTIATE_TEST_SUITE_P(Pages, InputStorm, ::testing::Values("Welcome", "Menu", "Slides", "Form"));

}  // namespace
}  // namespace ksx::test
