// Extracting a 100 MB cabinet made by gcab, against `gcab -x` extracting the same
// cabinet, in the same run (wall time: gcab runs as its own process).
//
// Target: at most 1.2 × the peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench_main.h"
#include "services/cabinet.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;

// Builds an MSZIP cabinet of four text files with gcab once, kept in a folder under the temporary
// directory, then extracts it three times with `gcab -x` in its own process and three times with
// ExtractCabinet in this process. Each side keeps its best wall time in gBest. Both benchmarks
// call Cabinet first, so whichever runs first builds it. main compares the two best times after
// every run has finished, then removes the folder.
BestTimes gBest;

const fs::path kFolder = fs::temp_directory_path() / "ksx-bench-cabinet";

// Four 25 MB files of compressible text, stored with MSZIP.
fs::path Cabinet() {
  const fs::path cab = kFolder / "big.cab";
  // A cabinet left from an earlier run is reused as it is.
  if (fs::exists(cab)) return cab;
  fs::create_directories(kFolder / "src");
  // A fixed seed gives the same text, and so the same cabinet, on every run.
  std::mt19937 random(7);
  for (int f = 0; f < 4; ++f) {
    std::ofstream out(kFolder / "src" / ("part" + std::to_string(f) + ".txt"), std::ios::binary);
    std::string line;
    // Writes whole lines until at least 25,000,000 bytes, so the last line may go a little past.
    for (int64_t written = 0; written < 25'000'000; written += int64_t(line.size())) {
      line = "record " + std::to_string(random()) + " of the cabinet benchmark\n";
      out << line;
    }
  }
  std::system(("cd '" + (kFolder / "src").string() + "' && gcab -c -z ../big.cab part0.txt part1.txt part2.txt part3.txt").c_str());
  fs::remove_all(kFolder / "src");
  return cab;
}

void BM_GcabExtract(benchmark::State& state) {
  const fs::path cab = Cabinet();
  for (auto _ : state) {
    // Clearing and recreating the folder happens before the clock starts, so only the extraction
    // is timed.
    fs::remove_all(kFolder / "peer");
    fs::create_directories(kFolder / "peer");
    const auto start = std::chrono::steady_clock::now();
    std::system(("cd '" + (kFolder / "peer").string() + "' && gcab -x '" + cab.string() + "'").c_str());
    const double s = SecondsSince(start);
    // With UseManualTime this wall time, including gcab's process start, is what the library
    // reports.
    state.SetIterationTime(s);
    gBest.peer = std::min(gBest.peer, s);
  }
  fs::remove_all(kFolder / "peer");
}

void BM_ExtractCabinet(benchmark::State& state) {
  const fs::path cab = Cabinet();
  for (auto _ : state) {
    fs::remove_all(kFolder / "ours");
    const auto start = std::chrono::steady_clock::now();
    const CabinetExtraction x = ExtractCabinet(cab.string(), (kFolder / "ours").string());
    const double s = SecondsSince(start);
    // A failed extraction still records its time in gBest, so the ratio is printed either way.
    if (!x.ok()) state.SkipWithError(x.diagnostic.c_str());
    state.SetIterationTime(s);
    gBest.ours = std::min(gBest.ours, s);
  }
  fs::remove_all(kFolder / "ours");
}

BENCHMARK(BM_GcabExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExtractCabinet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  const int status = ksx::RunThenReport(argc, argv, [] {
    // A ratio above 1.2 makes RunThenReport return 1.
    const double ratio = ksx::gBest.ours / ksx::gBest.peer;
    std::printf("100 MB cabinet extracted, against gcab -x: %.0f ms vs %.0f ms: %.2f x (target <= 1.2)\n",
                ksx::gBest.ours * 1e3, ksx::gBest.peer * 1e3, ratio);
    return ratio <= 1.2;
  });
  std::filesystem::remove_all(ksx::kFolder);
  return status;
}
