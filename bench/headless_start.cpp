// Start-up of a headless player to its first paint of the showcase, against a
// process that only reads the same document, both started the same way in one run.
//
// Target: the player costs at most 3 × the reading process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_main.h"
#include "document/document_reader.h"

extern char** environ;

namespace {

std::string gSelf, gPlayer, gShowcase;

// Wall time of one process run to its end.
double RunProcess(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) std::fprintf(stderr, "%s ended with status %d\n", args[0], status);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PlayerStart() { return RunProcess({gPlayer, "--headless", "--run-for", "0", gShowcase}); }
double ReadOnly() { return RunProcess({gSelf, "--read-only", gShowcase}); }

void BM_PlayerToFirstPaint(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(PlayerStart());
}
void BM_ProcessThatOnlyReads(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(ReadOnly());
}
BENCHMARK(BM_PlayerToFirstPaint)->UseManualTime()->Iterations(40);
BENCHMARK(BM_ProcessThatOnlyReads)->UseManualTime()->Iterations(40);

// The peer: read the document, nothing else.
int ReadOnlyMain(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ksx::Document doc;
  return ksx::ReadDocument(bytes, doc).loadFailed ? 1 : 0;
}

double Best(double (*run)(), int times) {
  double best = 1e9;
  for (int i = 0; i < times; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read-only") == 0) return ReadOnlyMain(argv[2]);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  gSelf = n > 0 ? std::string(self, size_t(n)) : argv[0];
  const std::string dir = gSelf.substr(0, gSelf.rfind('/'));
  gPlayer = dir + "/ksxplayer";
  gShowcase = dir + "/showcase.ksd";

  return ksx::RunThenReport(argc, argv, [] {
    // Alternate the two so that machine load falls on both alike; compare the best runs.
    double player = 1e9, reader = 1e9;
    for (int i = 0; i < 15; ++i) {
      player = std::min(player, Best(PlayerStart, 1));
      reader = std::min(reader, Best(ReadOnly, 1));
    }
    const double ratio = player / reader;
    std::printf("player to first paint %.2f ms, reading process %.2f ms: %.2f x (target <= 3)\n", player * 1e3,
                reader * 1e3, ratio);
    return ratio <= 3.0;
  });
}
