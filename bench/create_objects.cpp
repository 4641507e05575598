// A script that creates 10,000 rectangles on an empty page and repaints, against
// loading a document that holds the same rectangles and painting its page, both in a
// headless player in the same process.
//
// Target: creating and repainting ≤ 3 × loading and painting.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/player_app.h"
#include "app/player_services.h"
#include "app/player_window.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "bench_main.h"
#include "cli/project/project_tools.h"
#include "platform/headless/headless_clipboard.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/null_audio_out.h"
#include "platform/headless/recording_launcher.h"
#include "platform/ini_profile_store.h"
#include "platform/trace_sink.h"

namespace ksx {
namespace {

// Writes two documents into a fresh temporary directory: one whose 800 × 600 page stores the
// 10,000 rectangles, and one whose page is empty. Each sample builds a headless Player on the
// stored document and paints it. It then builds another on the empty one, runs kCreate to make the
// same rectangles, and paints. Constructing the Player is inside both timed blocks, so start-up
// counts on each side. gResult keeps the best time of each with its final object count, and the
// report fails unless both pages hold kColumns × kRows objects.
constexpr int kColumns = 100, kRows = 100;  // 10,000 rectangles of 8 × 6 on an 800 × 600 page
constexpr int kSamples = 5;

// Each rectangle fills 6 × 5 of its 8 × 6 cell. For x = 3, y = 2: rect [24, 12, 30, 17], colour
// #030280.
std::string Rectangle(int x, int y) {
  char json[200];
  std::snprintf(json, sizeof json,
                R"({"kind": "Rectangle", "name": "R", "rect": [%d, %d, %d, %d], "colourA": "#%02X%02X80"})", x * 8,
                y * 6, x * 8 + 6, y * 6 + 5, x, y);
  return json;
}

// The page holds the rectangles, or creates them in the script handed over later.
std::string Project(bool stored) {
  std::string objects;
  // With stored false the loop never runs, leaving an empty object list.
  for (int y = 0; stored && y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) objects += (objects.empty() ? "" : ",") + Rectangle(x, y);
  return R"({"settings": {"pageWidth": 800, "pageHeight": 600}, "pages": [{"name": "A", "objects": [)" + objects +
         "]}]}";
}

// Draws the same grid at the same places as Rectangle; the trailing x, y, 128 match the stored
// colour's components.
constexpr const char* kCreate =
    "For y=0 To 99\r\nFor x=0 To 99\r\nCreateRectangle(\"R\",\"n$,x*8,y*6,6,5,x,y,128\")\r\nNext x\r\nNext y";

std::string WriteDocument(const std::string& dir, bool stored) {
  const BuiltDocument built = BuildDocumentText(Project(stored));
  // Without both documents there is nothing to compare, so the whole program exits.
  if (!built) {
    std::fprintf(stderr, "cannot build the document: %s\n", built.error.c_str());
    std::exit(1);
  }
  const std::string path = dir + (stored ? "/stored.ksd" : "/empty.ksd");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(built.bytes.data()), std::streamsize(built.bytes.size()));
  return path;
}

// A headless player with nothing around it, as the player program makes one.
struct Player {
  // Members are initialised in declaration order and later ones take references to earlier ones
  // (loop to clock, services to display and the rest, window to app, services and loop), so this
  // order must be kept.
  VirtualClock clock;
  MessageLoop loop{clock};
  HeadlessDisplay display{WindowSize{1024, 768}};
  NullTraceSink trace;
  HeadlessDialogs dialogs{trace};
  HeadlessClipboard clipboard;
  RecordingLauncher launcher{trace};
  IniProfileStore profile{"/nonexistent/profile.ini"};
  NullAudioOut audio;
  PlayerServices services{display, dialogs, clipboard, launcher, profile, audio, trace, nullptr, false,
                          nullptr, nullptr, PrintRouting{PrintRouting::Mode::Nowhere, {}}};
  PlayerApp app;
  PlayerWindow window{app, services, loop};

  Player(const std::string& dir, const std::string& document)
      : app(std::filesystem::read_symlink("/proc/self/exe").string(), dir, [](const char*) -> const char* { return nullptr; }) {
    app.documentStandsAlone = true;  // as the desktop starts the player for a document
    if (!window.session().Start({document})) {
      std::fprintf(stderr, "cannot start %s\n", document.c_str());
      std::exit(1);
    }
    window.InitWindow();
    loop.run(100);
  }
  size_t objects() { return window.document().pages.currentPage->objects.size(); }
};

struct Result {
  // The large starting times let the first measured sample replace them through std::min.
  double created = 1e9, loaded = 1e9;
  size_t createdObjects = 0, loadedObjects = 0;
};
Result gResult;

void CreateAgainstLoad(benchmark::State& state) {
  // mkdtemp overwrites the XXXXXX in this array with the directory's actual name.
  char tmpl[] = "/tmp/ksx-bench-create-XXXXXX";
  if (!mkdtemp(tmpl)) std::exit(1);
  const std::string dir = tmpl;
  const std::string empty = WriteDocument(dir, false), stored = WriteDocument(dir, true);
  for (auto _ : state) {
    // Loading and creating alternate inside each sample, so changing machine load falls on both
    // alike.
    for (int i = 0; i < kSamples; ++i) {
      {
        const auto start = std::chrono::steady_clock::now();
        Player player(dir, stored);
        player.loop.paintNow();
        gResult.loaded = std::min(gResult.loaded, SecondsSince(start));
        gResult.loadedObjects = player.objects();
      }
      {
        const auto start = std::chrono::steady_clock::now();
        Player player(dir, empty);
        player.window.context().scripts.runScriptText(kCreate, true);
        player.loop.paintNow();
        gResult.created = std::min(gResult.created, SecondsSince(start));
        gResult.createdObjects = player.objects();
      }
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(CreateAgainstLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  using namespace ksx;
  return RunThenReport(argc, argv, [] {
    // Equal counts are checked first, so the ratio compares the same page built two ways.
    if (gResult.createdObjects != gResult.loadedObjects || gResult.createdObjects != size_t(kColumns * kRows)) {
      std::printf("created %zu objects, loaded %zu: not the same page\n", gResult.createdObjects,
                  gResult.loadedObjects);
      return false;
    }
    return ReportRatio("10,000 objects created and painted", 36, gResult.created, "loaded", gResult.loaded, 3.0);
  });
}
