// Loading a document of packed pictures, against inflating the same blocks alone
// with libdeflate and with zlib, and the heap the load needs at its peak.
//
// Targets: read ≤ 1.2 × libdeflate alone, read < zlib, and peak heap during the
// read ≤ 2 × (document + decoded pictures).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "document/document_reader.h"
#include "document/document_writer.h"
#include "document/inflate.h"

// ---- Heap accounting: every operator new and delete, by usable size. ----

namespace {
std::atomic<int64_t> gHeapNow{0};
std::atomic<int64_t> gHeapPeak{0};

void* Counted(void* p) {
  if (!p) throw std::bad_alloc();
  const int64_t now = gHeapNow += int64_t(malloc_usable_size(p));
  int64_t peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
// The replaced operator new below allocates with malloc, so free is the match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void Uncounted(void* p) {
  if (p) gHeapNow -= int64_t(malloc_usable_size(p));
  std::free(p);
}
#pragma GCC diagnostic pop
}  // namespace

void* operator new(size_t n) { return Counted(std::malloc(n ? n : 1)); }
void* operator new[](size_t n) { return Counted(std::malloc(n ? n : 1)); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }

namespace ksx {
namespace {

constexpr int kPages = 12;
constexpr int kObjectsPerPage = 10;
constexpr int kWidth = 640, kHeight = 400;  // 768,000 plain bytes a picture

struct Corpus {
  std::vector<uint8_t> document;
  std::vector<std::vector<uint8_t>> packed;  // each picture's zlib stream, as in the document
  size_t plainSize = size_t(kWidth) * kHeight * 3;
  uint64_t decodedBytes = 0;
};

// Smooth gradients with a little noise: packs to roughly a third, like photos
// stored losslessly do.
PixelBuffer MakePicture(uint32_t seed) {
  PixelBuffer p = *PixelBuffer::Make(kWidth, kHeight);
  uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = p.row(y);
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const uint32_t noise = state >> 30;
      row[x * 3 + 0] = uint8_t(x / 3 + y / 5 + seed * 17 + noise);
      row[x * 3 + 1] = uint8_t(y / 2 + seed * 5);
      row[x * 3 + 2] = uint8_t((x + y) / 4 + (noise & 1));
    }
  }
  return p;
}

const Corpus& GetCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    Document doc;
    doc.pages.pages.clear();
    for (int page = 0; page < kPages; ++page) {
      auto p = std::make_unique<Page>();
      p->name = "Page " + std::to_string(page + 1);
      for (int i = 0; i < kObjectsPerPage; ++i) {
        auto o = std::make_unique<PageObject>();
        o->kind = ObjectKind::Image;
        o->name = "Image" + std::to_string(i);
        o->rect = {0, 0, kWidth, kHeight};
        PictureBlock b;
        b.pixels = MakePicture(uint32_t(page * kObjectsPerPage + i));
        b.layout = BlockLayout::SecondZlib;
        c.packed.push_back(DeflateZlib(b.pixels.rgb));
        c.decodedBytes += b.pixels.rgb.size();
        o->picture1 = std::move(b);
        p->objects.push_back(std::move(o));
      }
      doc.pages.pages.push_back(std::move(p));
    }
    doc.pages.pageCount = kPages;
    WriteResult written = WriteDocument(doc);
    if (!written.error.empty()) {
      std::fprintf(stderr, "cannot build the document: %s\n", written.error.c_str());
      std::exit(1);
    }
    c.document = std::move(written.bytes);
    return c;
  }();
  return corpus;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Reads the document; returns the pictures it decoded, so nothing is optimised away.
size_t ReadOnce(const Corpus& c) {
  Document doc;
  const ReadOutcome outcome = ReadDocument(c.document, doc);
  size_t pictures = 0;
  for (const auto& page : doc.pages.pages)
    for (const auto& o : page->objects) pictures += o->picture1 && o->picture1->hasPixels();
  if (!outcome.messages.empty() || outcome.truncated || pictures != c.packed.size()) {
    std::fprintf(stderr, "the document did not read back whole\n");
    std::exit(1);
  }
  return pictures;
}

// Every block into its own fresh buffer, all kept until the end as a loaded document
// keeps its pictures.
size_t InflateLibdeflate(const Corpus& c) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::vector<std::unique_ptr<uint8_t[]>> out;
  out.reserve(c.packed.size());
  for (const auto& p : c.packed) {
    out.emplace_back(new uint8_t[c.plainSize]);
    if (libdeflate_zlib_decompress(d, p.data(), p.size(), out.back().get(), c.plainSize, nullptr) !=
        LIBDEFLATE_SUCCESS)
      std::exit(1);
  }
  libdeflate_free_decompressor(d);
  return out.size();
}

size_t InflateZlib(const Corpus& c) {
  std::vector<std::unique_ptr<uint8_t[]>> out;
  out.reserve(c.packed.size());
  for (const auto& p : c.packed) {
    out.emplace_back(new uint8_t[c.plainSize]);
    uLongf n = c.plainSize;
    if (uncompress(out.back().get(), &n, p.data(), p.size()) != Z_OK || n != c.plainSize) std::exit(1);
  }
  return out.size();
}

// The three runs interleaved in each iteration, so that clock changes of the machine
// touch them alike; the best time of each is compared.
void BM_DocumentLoad(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  double bestRead = 1e9, bestLibdeflate = 1e9, bestZlib = 1e9;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(ReadOnce(c));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(InflateLibdeflate(c));
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(InflateZlib(c));
    auto t3 = Clock::now();
    bestRead = std::min(bestRead, Seconds(t1 - t0));
    bestLibdeflate = std::min(bestLibdeflate, Seconds(t2 - t1));
    bestZlib = std::min(bestZlib, Seconds(t3 - t2));
    state.SetIterationTime(Seconds(t1 - t0));
  }

  // Peak heap of one read, over what was live before it; the document's own bytes
  // are live throughout and count once.
  const int64_t before = gHeapNow.load();
  gHeapPeak = before;
  benchmark::DoNotOptimize(ReadOnce(c));
  const double peak = double(gHeapPeak.load() - before) + double(c.document.size());
  const double budget = 2.0 * (double(c.document.size()) + double(c.decodedBytes));

  const double mb = 1e6;
  state.counters["doc_MB"] = double(c.document.size()) / mb;
  state.counters["decoded_MB"] = double(c.decodedBytes) / mb;
  state.counters["read_ms"] = bestRead * 1e3;
  state.counters["libdeflate_ms"] = bestLibdeflate * 1e3;
  state.counters["zlib_ms"] = bestZlib * 1e3;
  state.counters["read_vs_libdeflate"] = bestRead / bestLibdeflate;
  state.counters["read_vs_zlib"] = bestRead / bestZlib;
  state.counters["peak_MB"] = peak / mb;
  state.counters["peak_vs_budget"] = peak / budget;

  std::printf(
      "document %.1f MB, %zu pictures, %.1f MB decoded\n"
      "read %.1f ms, libdeflate alone %.1f ms, zlib alone %.1f ms\n"
      "read / libdeflate alone = %.3f (target <= 1.2), read / zlib = %.3f (target < 1)\n"
      "peak %.1f MB of a budget of %.1f MB: %.3f (target <= 1)\n",
      double(c.document.size()) / mb, c.packed.size(), double(c.decodedBytes) / mb, bestRead * 1e3,
      bestLibdeflate * 1e3, bestZlib * 1e3, bestRead / bestLibdeflate, bestRead / bestZlib, peak / mb,
      budget / mb, peak / budget);
}
BENCHMARK(BM_DocumentLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
}  // namespace ksx

BENCHMARK_MAIN();
