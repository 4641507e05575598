// 200 MB from a server on the loopback address: the download dialog's worker (sizes
// asked, file written under a temporary name and renamed) against libcurl alone
// writing the same answer to a file, in the same run. Files go to /tmp and are removed.
//
// Target: at least 0.8 × the peer's speed.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench_main.h"
#include "services/download_dialog.h"
#include "services/http_test_server.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kBytes = 200'000'000;

BestTimes gBest;

test::HttpTestServer& Server() {
  static test::HttpTestServer server([](const test::HttpRequest&) {
    test::HttpReply reply;
    reply.generatedBytes = kBytes;
    return reply;
  });
  return server;
}

const fs::path kFile = fs::temp_directory_path() / "ksx-bench-download.bin";

void BM_CurlAlone(benchmark::State& state) {
  const std::string url = Server().url("/file");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FILE* out = std::fopen(kFile.c_str(), "wb");
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    std::fclose(out);
    const double s = SecondsSince(start);
    state.SetIterationTime(s);
    gBest.peer = std::min(gBest.peer, s);
    fs::remove(kFile);
  }
}

void BM_DownloadDialog(benchmark::State& state) {
  const NetModule* net = LoadNetModule();
  if (!net) return state.SkipWithError("no net module");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    DownloadQueue queue;
    queue.add(Server().url("/file"), kFile.string());
    UnattendedDownloadUi ui;
    const DownloadReport report = RunDownloadDialog(queue, *net, ui);
    const double s = SecondsSince(start);
    if (report.end != DownloadEnd::Done) state.SkipWithError(report.error.c_str());
    state.SetIterationTime(s);
    gBest.ours = std::min(gBest.ours, s);
    fs::remove(kFile);
  }
}

BENCHMARK(BM_CurlAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DownloadDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  return ksx::RunThenReport(argc, argv, [] {
    const double ratio = ksx::gBest.peer / ksx::gBest.ours;  // speed: ours against the peer's
    std::printf("200 MB over loopback, speed against libcurl alone: %.0f ms vs %.0f ms: %.2f x (target >= 0.8)\n",
                ksx::gBest.ours * 1e3, ksx::gBest.peer * 1e3, ratio);
    return ratio >= 0.8;
  });
}
