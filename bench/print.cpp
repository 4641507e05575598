// A full page printed to a PDF file (dialog answered, picture placed, job written and
// renamed) against cairo alone writing the same picture into a PDF, in the same run.
//
// Target: at most 2 × the peer.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bench_main.h"
#include "platform/headless/headless_dialogs.h"
#include "services/printing/print_service.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Fastest iteration of each side: BM_CairoAlone lowers peer and BM_PrintPage lowers ours with
// std::min, and main divides ours by peer once both have run.
BestTimes gBest;

// Both sides write their PDFs under this temporary folder; main creates it before any benchmark
// runs and removes it, with everything in it, after the report.
const fs::path kFolder = fs::temp_directory_path() / "ksx-bench-print";

// An 800 × 600 page with some variety for the PDF's compression.
const Surface32& Page() {
  // Built on the first call only and shared by both benchmarks; later calls just return the
  // reference.
  static const Surface32 page = [] {
    Surface32 s{800, 600, std::vector<uint32_t>(800 * 600)};
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = 0; x < 800; ++x) s.pixels[size_t(y) * 800 + size_t(x)] = uint32_t(x * 0x010203 ^ y * 0x030201);
    return s;
  }();
  return page;
}

void BM_CairoAlone(benchmark::State& state) {
  const PaperSpec paper;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    cairo_surface_t* pdf = cairo_pdf_surface_create((kFolder / "peer.pdf").c_str(), paper.widthPoints, paper.heightPoints);
    cairo_t* cr = cairo_create(pdf);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
    for (int y = 0; y < 600; ++y)
      std::memcpy(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image),
                  Page().pixels.data() + y * 800, 800 * 4);
    cairo_surface_mark_dirty(image);
    // One factor on both axes keeps the picture's proportions, with its 800 pixels filling the
    // paper's width.
    cairo_scale(cr, paper.widthPoints / 800, paper.widthPoints / 800);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    // Destroying the PDF surface finishes the file, so the write lands inside the timed span.
    cairo_surface_destroy(pdf);
    const double s = SecondsSince(start);
    state.SetIterationTime(s);
    gBest.peer = std::min(gBest.peer, s);
  }
}

void BM_PrintPage(benchmark::State& state) {
  NullTraceSink trace;
  HeadlessDialogs dialogs(trace);
  FontCache fonts;
  PrintService service(dialogs, fonts, {PrintRouting::Mode::Folder, kFolder.string()});
  if (!LoadPrintModule()) return state.SkipWithError("no print module");
  for (auto _ : state) {
    // Queued each iteration before the clock starts, so only the print itself is timed.
    dialogs.queueAnswer(AnswerKind::Printer, "bench");
    const auto start = std::chrono::steady_clock::now();
    const PrintOutcome outcome = service.printPicture(Page(), std::nullopt, 100);
    const double s = SecondsSince(start);
    if (outcome.result != PrintResult::Printed) state.SkipWithError(outcome.error.c_str());
    state.SetIterationTime(s);
    gBest.ours = std::min(gBest.ours, s);
  }
}

BENCHMARK(BM_CairoAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrintPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  std::filesystem::create_directories(ksx::kFolder);
  const int status = ksx::RunThenReport(argc, argv, [] {
    const double ratio = ksx::gBest.ours / ksx::gBest.peer;
    std::printf("a full page printed to PDF, against cairo writing the picture alone: %.1f ms vs %.1f ms: %.2f x (target <= 2.0)\n",
                ksx::gBest.ours * 1e3, ksx::gBest.peer * 1e3, ratio);
    return ratio <= 2.0;
  });
  // Removed after the report, whatever the status.
  std::filesystem::remove_all(ksx::kFolder);
  return status;
}
