// The SWF player against peers in the same run:
// - a frame of a 640 × 480 movie holding 500 shapes (ellipses and boxes, solid and
//   gradient fills, some outlined) drawn by the player, against cairo filling and
//   stroking the same paths directly into a surface of the same size;
// - the action interpreter running a loop of 10^6 passes that adds the counter to a
//   variable, against Lua 5.4 running the same loop. Both keep the counter and the sum
//   in named variables (timeline variables for the movie, globals for Lua), as a
//   timeline script does.
//
// Targets: the frame at most 1.3 × cairo's time; the loop at most 3 × Lua's.
#include <benchmark/benchmark.h>
#include <cairo.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_main.h"
#include "media/swf/cairo/cairo_path.h"
#include "media/swf/swf_action_assembler.h"
#include "media/swf/swf_player.h"
#include "media/swf/swf_writer.h"

namespace ksx::swf {
namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int kShapes = 500;
constexpr int kLoopPasses = 1000000;

// Processor time of this thread only, so time taken by other processes or threads counts for
// neither side.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The 1e9 starting values are lowered by std::min each iteration; Report treats ours still at 1e9
// as not run.
struct Best {
  double ours = 1e9;
  double peer = 1e9;
  bool failed = false;
};
Best gFrame, gLoop;

// ---- a frame of 500 shapes ----

std::vector<uint8_t> ShapesMovie() {
  // Sizes and positions below are in twips, 20 to a pixel.
  SwfWriter w(7, kWidth, kHeight, 24, {250, 250, 245, 255});
  uint32_t state = 12345;
  // A fixed-seed linear congruential generator, so every run builds the same movie; bits 8 and up
  // are taken modulo range, giving 0 to range − 1.
  auto next = [&state](uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return int32_t((state >> 8) % range);
  };
  for (int i = 0; i < kShapes; ++i) {
    // Alpha runs from 128 to 255, so each shape is at least half opaque.
    const Rgba colour{uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)), uint8_t(128 + next(128))};
    // 200 to 1599 twips, i.e. 10 to just under 80 pixels.
    const int32_t size = 200 + next(1400);  // twips
    ShapeBuilder s;
    // Shapes 0, 5, 10, … get a linear gradient, and only the odd ones among them (5, 15, …) call
    // addLine for a 40-twip outline; the rest are solid, with addLine called for a 20-twip outline
    // when i is a multiple of 3.
    if (i % 5 == 0) {
      // The SWF gradient square spans 32768 units, so scaling by size / 32768 stretches it across
      // size twips, e.g. 1000 twips for size 1000.
      const Matrix m{size / 32768.0, 0, 0, size / 32768.0, 0, 0};
      s.use(s.addFill(GradientFill(FillKind::Linear, {{0, colour}, {255, {0, 0, 0, 255}}}, m)),
            i % 2 ? s.addLine(40, {0, 0, 0, 255}) : 0);
    } else {
      s.use(s.addFill(SolidFill(colour)), i % 3 == 0 ? s.addLine(20, {20, 20, 20, 255}) : 0);
    }
    // Odd i draws an ellipse with radii size/2 and size/3; even i draws a box of the same extents
    // centred on the origin.
    if (i % 2) s.ellipse(0, 0, size / 2, size / 3);
    else s.rect(-size / 2, -size / 3, size / 2, size / 3);
    const uint16_t id = w.defineShape(s);
    // Each shape takes depth i + 1 and an offset anywhere inside the 640 × 480 stage.
    const Matrix place{1, 0, 0, 1, double(next(kWidth * 20)), double(next(kHeight * 20))};
    w.timeline().place(id, uint16_t(i + 1), place);
  }
  w.timeline().showFrame();
  return w.finish();
}

// What cairo is given directly: each path already in output pixels, with its paint.
struct PeerPath {
  cairo_path_t* path;
  cairo_pattern_t* paint;
  double lineWidth;  // 0: a fill
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
};

// Turns each shape item of the player's scene into finished cairo paths and paints before any
// timing, so PeerFrame only fills and strokes; the 1 × 1 scratch surface exists just to give a
// cairo context for building paths.
std::vector<PeerPath> PeerPaths(const Scene& scene) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  std::vector<PeerPath> out;
  for (const SceneItem& item : scene.items) {
    if (item.kind != SceneItem::Shape || !item.geometry) continue;
    const cairo_matrix_t m{item.matrix.a, item.matrix.b, item.matrix.c, item.matrix.d, item.matrix.tx, item.matrix.ty};
    for (const ShapeLayer& layer : item.geometry->layers) {
      // The item's matrix applies while the path is added, and identity is restored before
      // copying, so the copied coordinates are output pixels.
      auto add = [&](const Path& p, cairo_pattern_t* paint, double width) -> PeerPath& {
        cairo_set_matrix(cr, &m);
        cairo_new_path(cr);
        AddPath(cr, p);
        cairo_identity_matrix(cr);
        return out.emplace_back(PeerPath{cairo_copy_path(cr), paint, width});
      };
      // fills[i] is the style of fillPaths[i]; the two vectors are paired by index.
      for (size_t i = 0; i < layer.fillPaths.size(); ++i) {
        const FillStyle& f = layer.fills[i];
        cairo_pattern_t* paint = nullptr;
        if (f.kind == FillKind::Solid) {
          paint = cairo_pattern_create_rgba(f.colour.r / 255.0, f.colour.g / 255.0, f.colour.b / 255.0, f.colour.a / 255.0);
        } else {
          // A gradient from −1 to 1 in pattern space; the matrix below maps that span onto the SWF
          // square of ±16384, then through the fill's matrix, then the item's.
          paint = cairo_pattern_create_linear(-1, 0, 1, 0);
          for (const GradientStop& s : f.gradient.stops)
            cairo_pattern_add_color_stop_rgba(paint, s.ratio / 255.0, s.colour.r / 255.0, s.colour.g / 255.0,
                                              s.colour.b / 255.0, s.colour.a / 255.0);
          const Matrix square = f.matrix * Matrix{16384, 0, 0, 16384, 0, 0};
          cairo_matrix_t g{square.a, square.b, square.c, square.d, square.tx, square.ty};
          cairo_matrix_multiply(&g, &g, &m);
          // Inverted because a cairo pattern matrix maps user space into pattern space, the
          // opposite way to the chain built above.
          cairo_matrix_invert(&g);
          cairo_pattern_set_matrix(paint, &g);
        }
        add(layer.fillPaths[i], paint, 0);
      }
      for (size_t i = 0; i < layer.linePaths.size(); ++i) {
        const LineStyle& l = layer.lines[i];
        // Cap value 0 maps to round, 1 to butt and 2 to square; join values likewise map to round,
        // bevel and miter.
        static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE};
        static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL,
                                                       CAIRO_LINE_JOIN_MITER};
        PeerPath& p = add(layer.linePaths[i],
                          cairo_pattern_create_rgba(l.colour.r / 255.0, l.colour.g / 255.0, l.colour.b / 255.0,
                                                    l.colour.a / 255.0),
                          std::max(1.0, l.width * item.matrix.a));
        p.cap = kCaps[size_t(l.cap)];
        p.join = kJoins[size_t(l.join)];
      }
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return out;
}

// Times everything cairo does for one frame: wrapping the caller's buffer, clearing to the
// background, drawing each path and flushing.
double PeerFrame(const std::vector<PeerPath>& paths, Rgba background, std::vector<uint32_t>& pixels) {
  const double start = ThreadSeconds();
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                 CAIRO_FORMAT_RGB24, kWidth, kHeight, kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, background.r / 255.0, background.g / 255.0, background.b / 255.0);
  cairo_paint(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const PeerPath& p : paths) {
    cairo_new_path(cr);
    cairo_append_path(cr, p.path);
    cairo_set_source(cr, p.paint);
    if (p.lineWidth > 0) {
      cairo_set_line_width(cr, p.lineWidth);
      cairo_set_line_cap(cr, p.cap);
      cairo_set_line_join(cr, p.join);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return ThreadSeconds() - start;
}

// Counts the pixels that are not the background: both drew something, and much the same.
size_t Drawn(const std::vector<uint32_t>& pixels, uint32_t background) {
  // Only the low 24 bits are compared, since RGB24 leaves the top byte unused.
  return size_t(std::count_if(pixels.begin(), pixels.end(),
                               [&](uint32_t p) { return (p & 0xFFFFFF) != (background & 0xFFFFFF); }));
}

void BM_Frame(benchmark::State& state) {
  std::unique_ptr<SwfPlayer> player = SwfPlayer::Load(ShapesMovie(), {});
  if (!player) {
    gFrame.failed = true;
    state.SkipWithError("the movie did not load");
    return;
  }
  player->setViewSize(kWidth, kHeight);
  Surface32 ours;
  if (!player->render(ours)) {  // loads the module and warms its caches
    gFrame.failed = true;
    state.SkipWithError("the swf module did not load");
    return;
  }
  const std::vector<PeerPath> paths = PeerPaths(player->scene());
  std::vector<uint32_t> peer(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    // The peer first, then ours, in every iteration, so load falls on both alike.
    const double peerSeconds = PeerFrame(paths, player->scene().background, peer);
    const double start = ThreadSeconds();
    player->render(ours);
    const double oursSeconds = ThreadSeconds() - start;
    state.SetIterationTime(oursSeconds);
    gFrame.ours = std::min(gFrame.ours, oursSeconds);
    gFrame.peer = std::min(gFrame.peer, peerSeconds);
  }
  const size_t a = Drawn(ours.pixels, player->background()), b = Drawn(peer, player->background());
  // Each count must be within 10 % of the other: a = 9000 and b = 10000 gives 90000 < 90000, which
  // is false, so it passes, while a = 8999 fails; an empty frame of ours fails outright.
  if (a == 0 || a * 10 < b * 9 || b * 10 < a * 9) {
    gFrame.failed = true;
    state.SkipWithError("the two frames differ");
  }
  // The copied paths and their patterns belong to this function and are freed only after the
  // comparison.
  for (const PeerPath& p : paths) {
    cairo_path_destroy(p.path);
    cairo_pattern_destroy(p.paint);
  }
  state.counters["ours_ms"] = gFrame.ours * 1e3;
  state.counters["cairo_ms"] = gFrame.peer * 1e3;
}

// ---- the loop ----

std::vector<uint8_t> LoopMovie() {
  // Sets i and s to 0, leaves the loop once i < N is false, and otherwise adds i to s and
  // increments i, so s ends as 0 + 1 + … + (N − 1).
  const std::string code =
      "push 'i' 0\nsetVariable\npush 's' 0\nsetVariable\n"
      "loop:\npush 'i'\ngetVariable\npush " + std::to_string(kLoopPasses) + "\nless2\nnot\nif done\n"
      "push 's' 's'\ngetVariable\npush 'i'\ngetVariable\nadd2\nsetVariable\n"
      "push 'i' 'i'\ngetVariable\nincrement\nsetVariable\njump loop\ndone:";
  SwfWriter w(7, 100, 100, 12, {255, 255, 255, 255});
  w.timeline().actions(*AssembleActions(code)).showFrame();
  return w.finish();
}

// Hard-codes the same 10^6 as kLoopPasses; the two must change together for the sum check to hold.
constexpr const char* kLuaLoop =
    "i = 0\n"
    "s = 0\n"
    "while i < 1000000 do\n"
    "  s = s + i\n"
    "  i = i + 1\n"
    "end\n";

// 0 + … + 999999 = 999999 × 1000000 / 2 = 499999500000, compared as text with the movie's variable
// and as an integer with Lua's.
const std::string kExpectedSum = "499999500000";

void BM_Loop(benchmark::State& state) {
  const std::vector<uint8_t> movie = LoopMovie();
  for (auto _ : state) {
    // A fresh Lua state each iteration, created and given its libraries outside the timed span.
    std::unique_ptr<lua_State, decltype(&lua_close)> lua(luaL_newstate(), lua_close);
    luaL_openlibs(lua.get());
    double start = ThreadSeconds();
    const int status = luaL_dostring(lua.get(), kLuaLoop);
    const double luaSeconds = ThreadSeconds() - start;
    lua_getglobal(lua.get(), "s");
    const bool luaRight = status == LUA_OK && lua_tointeger(lua.get(), -1) == 499999500000;

    start = ThreadSeconds();
    // Loading is what runs the loop, so the timed span covers parsing the movie as well.
    std::unique_ptr<SwfPlayer> player = SwfPlayer::Load(movie, {});  // runs the first frame
    const double oursSeconds = ThreadSeconds() - start;
    if (!luaRight || !player || player->getVariable("s") != kExpectedSum) {
      gLoop.failed = true;
      state.SkipWithError("the loop computed a wrong sum");
      return;
    }
    state.SetIterationTime(oursSeconds);
    gLoop.ours = std::min(gLoop.ours, oursSeconds);
    gLoop.peer = std::min(gLoop.peer, luaSeconds);
  }
  state.counters["ours_ms"] = gLoop.ours * 1e3;
  state.counters["lua_ms"] = gLoop.peer * 1e3;
}

BENCHMARK(BM_Frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Loop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Prints one line per benchmark and returns whether it met its target; a failed or unrun side
// prints that word and counts as missed.
bool Report(const char* name, const char* peer, const Best& best, double target) {
  if (best.failed || best.ours >= 1e9) {
    std::printf("%-6s %s\n", name, best.failed ? "failed" : "not run");
    return false;
  }
  const double ratio = best.ours / best.peer;
  std::printf("%-6s ours %8.2f ms, %s %8.2f ms: %.2f x (target <= %g)\n", name, best.ours * 1e3, peer,
              best.peer * 1e3, ratio, target);
  return ratio <= target;
}

}  // namespace
}  // namespace ksx::swf

int main(int argc, char** argv) {
  return ksx::RunThenReport(argc, argv, [] {
    // Both reports run before being combined, so the loop line prints even when the frame misses
    // its target.
    const bool frame = ksx::swf::Report("frame", "cairo", ksx::swf::gFrame, 1.3);
    const bool loop = ksx::swf::Report("loop", "Lua", ksx::swf::gLoop, 3.0);
    return frame && loop;
  });
}
