// Start-up of a headless player to its first paint of a fixed page of text, pictures
// and buttons, against a process that reads the same document and starts fontconfig
// with one font match: the floor that no first paint can go below. Both are started
// the same way, in one run.
//
// Target: the player costs at most 1.5 × that process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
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
#include "cli/project/project_tools.h"
#include "document/document_reader.h"

extern char** environ;

namespace {

std::string gSelf, gPlayer, gDocument;

// A picture of `width` x `height` as the JSON form's hex pixels: a gradient, so that
// it is no single colour a reader could take short cuts with.
std::string Gradient(int width, int height, int seed) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(size_t(width) * size_t(height) * 6);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int v : {x * 255 / width, y * 255 / height, (x + y + seed * 40) % 256}) {
        hex += kHex[v >> 4];
        hex += kHex[v & 15];
      }
    }
  }
  return hex;
}

// The page a typical document starts with: a title, labels in three faces, a
// paragraph, three pictures and four buttons.
std::string StartPageJson() {
  std::string objects;
  auto add = [&](const std::string& object) { objects += (objects.empty() ? "" : ",\n") + object; };
  add(R"({"kind": "Text", "name": "Title", "rect": [40, 20, 600, 60], "caption": "Start page", "param4": 1,
          "colourA": "#1E3A8A", "font": {"height": 32, "weight": 700, "faceName": "Arial"}})");
  const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
  for (int i = 0; i < 3; ++i) {
    add(R"({"kind": "Text", "name": "Label)" + std::to_string(i) + R"(", "rect": [40, )" + std::to_string(80 + 30 * i) +
        R"(, 300, )" + std::to_string(104 + 30 * i) + R"(], "caption": "A label in )" + faces[i] +
        R"(", "param4": 1, "font": {"height": -16, "faceName": ")" + faces[i] + R"("}})");
  }
  add(R"({"kind": "Paragraph", "name": "Story", "rect": [320, 80, 600, 180], "colourA": "#333333",
          "caption": "A paragraph of running text that wraps over several lines, as the first page of most documents has one.",
          "font": {"height": 16, "faceName": "Arial"}})");
  for (int i = 0; i < 3; ++i) {
    const int left = 40 + 190 * i;
    add(R"({"kind": "Image", "name": "Picture)" + std::to_string(i) + R"(", "rect": [)" + std::to_string(left) +
        R"(, 200, )" + std::to_string(left + 160) + R"(, 320], "opacity": 1.0,
          "picture1": {"width": 160, "height": 120, "rgb": ")" + Gradient(160, 120, i) + R"("}})");
  }
  for (int i = 0; i < 4; ++i) {
    const int left = 40 + 140 * i;
    add(R"({"kind": "TextBTN", "name": "Button)" + std::to_string(i) + R"(", "rect": [)" + std::to_string(left) +
        R"(, 400, )" + std::to_string(left + 120) + R"(, 432], "caption": "Button )" + std::to_string(i) +
        R"(", "clickable": 1, "param1": 1, "colourA": "#C0C0C0", "colourB": "#000000", "colourC": "#000080",
          "colourD": "#FFFFFF", "font": {"height": 16, "weight": 700, "faceName": "Arial"},
          "scripts": [[], [{"kind": "NextPage"}]]})");
  }
  return R"({"settings": {"pageWidth": 640, "pageHeight": 480}, "pages": [{"name": "Start", "objects": [
)" + objects + "]}, {\"name\": \"Next\"}]}";
}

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

double PlayerStart() { return RunProcess({gPlayer, "--headless", "--run-for", "0", gDocument}); }
double ReadAndMatch() { return RunProcess({gSelf, "--read-and-match", gDocument}); }

void BM_PlayerToFirstPaint(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(PlayerStart());
}
void BM_ReadAndOneFontMatch(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(ReadAndMatch());
}
BENCHMARK(BM_PlayerToFirstPaint)->UseManualTime()->Iterations(40);
BENCHMARK(BM_ReadAndOneFontMatch)->UseManualTime()->Iterations(40);

// The peer: read the document, start fontconfig and find the face of its title.
int ReadAndMatchMain(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ksx::Document doc;
  if (ksx::ReadDocument(bytes, doc).loadFailed) return 1;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return 1;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  const bool found = match != nullptr;
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read-and-match") == 0) return ReadAndMatchMain(argv[2]);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  gSelf = n > 0 ? std::string(self, size_t(n)) : argv[0];
  const std::string dir = gSelf.substr(0, gSelf.rfind('/'));
  gPlayer = dir + "/ksxplayer";
  gDocument = dir + "/bench_start_page.ksd";
  const ksx::BuiltDocument built = ksx::BuildDocumentText(StartPageJson());
  if (!built) {
    std::fprintf(stderr, "cannot build the start page: %s\n", built.error.c_str());
    return 1;
  }
  std::ofstream(gDocument, std::ios::binary)
      .write(reinterpret_cast<const char*>(built.bytes.data()), std::streamsize(built.bytes.size()));

  return ksx::RunThenReport(argc, argv, [] {
    // Alternate the two so that machine load falls on both alike; compare the best runs.
    double player = 1e9, peer = 1e9;
    for (int i = 0; i < 15; ++i) {
      player = std::min(player, PlayerStart());
      peer = std::min(peer, ReadAndMatch());
    }
    const double ratio = player / peer;
    std::printf("player to first paint %.2f ms, reading and one font match %.2f ms: %.2f x (target <= 1.5)\n",
                player * 1e3, peer * 1e3, ratio);
    return ratio <= 1.5;
  });
}
