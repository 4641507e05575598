// Printing through the real player: the print dialog answered by the events file,
// each job written by --print-to as a PDF that poppler reads back, and a print event
// in the trace for each job, none for a cancelled dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/project/project_json.h"
#include "pdf_pages.h"
#include "player_run.h"
#include "required_tool.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// Red on the left half of a white page, and a text of three lines.
constexpr const char* kProject = R"j({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [
    {"name": "A", "enterScript": {"source": ["PrintPage(\"50\")", "PrintPage(\"\")", "PrintRect(\"Box\", \"\")",
                                             "PrintText(\"Words\", \"FONT_FROM_OBJECT\")", "PrintText(\"Words\", \"\")",
                                             "PrintRect(\"Nobody\", \"100\")"]},
     "objects": [
       {"kind": "Rectangle", "name": "Box", "rect": [0, 0, 100, 100], "colourA": "#FF0000", "colourB": "#FF0000"},
       {"kind": "Text", "name": "Words", "rect": [120, 10, 190, 30], "caption": "one\r\ntwo\r\nthree",
        "hidden": 1, "initiallyHidden": 1}]}]})j";

// Whether the colour is near `want` (the PDF is drawn with smoothing at the edges).
bool Near(uint32_t got, uint32_t want) {
  for (int shift : {0, 8, 16}) {
    const int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
    if (std::abs(a - b) > 40) return false;
  }
  return true;
}

uint32_t At(const test::Ppm& page, double x, double y) {
  return page.at(int(x * page.width), int(y * page.height));
}

TEST(PrintRuns, JobsChosenInTheDialogAreWrittenAsPdfsAndTraced) {
  KSX_REQUIRE(test::HaveProgram("pdftoppm") && test::HaveProgram("pdftotext"), "pdftoppm and pdftotext (poppler-utils)");
  const fs::path dir = test::ScratchFolder("print");
  test::WriteDocument(dir / "doc.ksd", kProject);
  std::ofstream(dir / "events.txt") << "0 answer printer Office\n0 answer printer Office\n0 answer printer Office\n"
                                        "0 answer printer file\n0 answer file "
                                     << (dir / "chosen.pdf").string() << "\n";
  const test::ProgramRun run = test::Player({"--headless", "--run-for", "100", "--events", "events.txt", "--trace",
                                             "trace.jsonl", "--print-to", "jobs", "doc.ksd"},
                                            dir);
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<Json> prints;
  for (const std::string& line : test::Lines(test::ReadTextFile(dir / "trace.jsonl"))) {
    Json event = Json::parse(line);
    if (event["ev"] == "print") prints.push_back(event);
  }
  // The last PrintText finds no answer: its dialog is cancelled and nothing prints.
  ASSERT_EQ(prints.size(), 4u);
  const char* kinds[] = {"page", "page", "rect", "text"};
  for (size_t i = 0; i < prints.size(); ++i) {
    EXPECT_EQ(prints[i]["kind"], kinds[i]);
    EXPECT_EQ(prints[i]["printer"], i < 3 ? "Office" : "file");
    EXPECT_EQ(prints[i]["file"], "jobs/job-" + std::to_string(i + 1) + ".pdf") << "as --print-to spells it";
  }
  EXPECT_FALSE(fs::exists(dir / "chosen.pdf")) << "--print-to takes every job";
  EXPECT_FALSE(fs::exists(dir / "jobs" / "job-5.pdf"));

  // Half the paper's width, centred, at the top; the picture keeps the page's shape.
  const test::Ppm half = test::Rendered(dir / "jobs" / "job-1.pdf", 20);
  ASSERT_GT(half.width, 0);
  EXPECT_TRUE(Near(At(half, 0.35, 0.05), kRed));
  EXPECT_TRUE(Near(At(half, 0.65, 0.05), kWhite));
  EXPECT_TRUE(Near(At(half, 0.15, 0.05), kWhite));
  EXPECT_TRUE(Near(At(half, 0.35, 0.30), kWhite));

  const test::Ppm whole = test::Rendered(dir / "jobs" / "job-2.pdf", 20);
  EXPECT_TRUE(Near(At(whole, 0.05, 0.05), kRed));
  EXPECT_TRUE(Near(At(whole, 0.45, 0.30), kRed));
  EXPECT_TRUE(Near(At(whole, 0.55, 0.05), kWhite));
  EXPECT_TRUE(Near(At(whole, 0.45, 0.45), kWhite));

  // The box alone, stretched to the window's proportions across the paper.
  const test::Ppm box = test::Rendered(dir / "jobs" / "job-3.pdf", 20);
  EXPECT_TRUE(Near(At(box, 0.9, 0.05), kRed));
  EXPECT_TRUE(Near(At(box, 0.9, 0.45), kWhite));

  EXPECT_EQ(test::PageCount(dir / "jobs" / "job-4.pdf"), 1);
  const std::string text = test::Output("pdftotext '" + (dir / "jobs" / "job-4.pdf").string() + "' -");
  for (const char* word : {"one", "two", "three", "1"}) EXPECT_NE(text.find(word), std::string::npos) << word;
}

TEST(PrintRuns, APrintFolderThatCannotBeMadeIsAUsageError) {
  const fs::path dir = test::ScratchFolder("print-folder");
  std::ofstream(dir / "file") << "x";
  const test::ProgramRun run = test::Player({"--headless", "--print-to", "file/jobs"}, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot make the print folder file/jobs"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ksx
