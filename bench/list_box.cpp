// The list box against the least the same work needs, in the same run: scrolling one
// page in a list of 100,000 rows against drawing the visible rows' texts with our text
// routine into a plain buffer, and adding 100,000 rows through the list box's own
// interface against appending them to a vector of strings.
//
// Targets: scrolling at most 1.5 ×, adding at most 2 ×.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_main.h"
#include "controls/list_box_view.h"
#include "frame_peers.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {
namespace {

constexpr int32_t kWidth = 400, kHeight = 600;
constexpr int kRows = 100'000;

std::string RowText(int i) { return "Track " + std::to_string(i) + " - Some Artist - A Song Title"; }

Surface32 Frame() { return {kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)}; }

void BM_ScrollPage(benchmark::State& state) {
  FontCache fonts;
  controls::ListBoxView view(fonts, {}, kWidth, kHeight);
  for (int i = 0; i < kRows; ++i) view.addEntry(RowText(i), "", "3:" + std::to_string(10 + i % 50));
  Surface32 ours = Frame(), plain = Frame();
  Canvas canvas(ours), plainCanvas(plain);
  const Font& font = fonts.get(controls::ClassicListFont());
  const controls::ListBoxColumns c = view.columns();
  size_t page = 0;
  const size_t pages = kRows / view.visibleRows() - 1;
  view.paint(canvas, {0, 0});  // glyphs cached for both
  bench::Measure(state, "scroll one page", "texts", 1.5, 50,
                 [&] {
                   // The same rows' three texts at the same places, nothing else.
                   const size_t top = (page + 1) % pages * view.visibleRows();
                   std::fill(plain.pixels.begin(), plain.pixels.end(), 0xFFFFFFFFu);
                   for (size_t i = top; i < top + view.visibleRows() + 1 && i < size_t(kRows); ++i) {
                     const int32_t y = int32_t(i - top) * view.rowHeight();
                     const controls::ListBoxRow& row = view.rows()[i];
                     TextOut(plainCanvas, font, {2, y}, std::to_string(i + 1) + ".", kTaLeft | kTaTop, 0);
                     TextOut(plainCanvas, font, {c.number + 6, y}, row.text, kTaLeft | kTaTop, 0);
                     TextOut(plainCanvas, font, {c.number + c.text + c.time - 6, y}, view.rows().time(i), kTaRight | kTaTop, 0);
                   }
                   benchmark::DoNotOptimize(plain.pixels.data());
                 },
                 [&] {
                   page = (page + 1) % pages;
                   view.scrollTo(int64_t(page * view.visibleRows()));
                   view.paint(canvas, {0, 0});
                   benchmark::DoNotOptimize(ours.pixels.data());
                 });
}

void BM_AddRows(benchmark::State& state) {
  FontCache fonts;
  std::vector<std::string> texts;
  for (int i = 0; i < kRows; ++i) texts.push_back(RowText(i));
  bench::Measure(state, "add 100,000 rows", "vector", 2.0, 5,
                 [&] {
                   std::vector<std::string> list;
                   for (const std::string& t : texts) list.push_back(t);
                   benchmark::DoNotOptimize(list.data());
                 },
                 [&] {
                   controls::ListBoxView view(fonts, {}, kWidth, kHeight);
                   for (const std::string& t : texts) view.addText(t);
                   benchmark::DoNotOptimize(&view.rows()[0]);
                 });
}

BENCHMARK(BM_ScrollPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) { return ksx::RunThenReport(argc, argv, ksx::bench::Report); }
