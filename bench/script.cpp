// The script language against Lua 5.4 embedded in the same process: the same three
// programs (a counted loop with arithmetic, text built with '+', an array filled and
// summed), each run by both in every iteration, their results checked against each
// other and against the exact answer.
//
// Target: ours at most 3 × Lua's time for each program.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench_main.h"
#include "document/page.h"
#include "document/page_manager.h"
#include "script/compiler.h"
#include "script/evaluator_host.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

constexpr int kLoopPasses = 1000000;
constexpr int kTextPasses = 30000;
constexpr int kArraySize = 500000;

// The window as far as a run needs one: a page to run on, repaints counted.
class CountingHost : public ScriptHost {
 public:
  CountingHost() {
    pages.pages.push_back(std::make_unique<Page>());
    pages.currentPage = pages.pages.back().get();
  }
  CPageManager* pageManager() override { return &pages; }
  void invalidate(const Rect&, bool) override { ++invalidations; }
  void invalidateWindow() override { ++invalidations; }
  PumpResult pumpMessages() override { return PumpResult::Continue; }
  void notePageChange() override {}
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
  bool askYesNo(std::string_view) override { return true; }
  void closeWindow() override {}
  void unsupported(std::string_view) override {}

  CPageManager pages;
  int invalidations = 0;
  std::vector<std::string> messages;
};

struct Program {
  const char* name;
  std::string ours;  // script source
  std::string lua;
  // Names of the results: numbers read as numbers, names ending in '$' as texts.
  std::vector<std::string> results;
};

// The script language has only globals, so the Lua programs use globals too.
Program CountedLoop() {
  return {"loop",
          "x = 0\r\n"
          "y = 1\r\n"
          "For i=1 To " + std::to_string(kLoopPasses) + "\r\n"
          "x = x + (i * 3 - 1) / 2\r\n"
          "If (i > 999990) Then\r\n"
          "y = y * 2 - i / 4\r\n"
          "End\r\n"
          "Next i\r\n",
          "x = 0\n"
          "y = 1\n"
          "for i = 1, " + std::to_string(kLoopPasses) + " do\n"
          "  x = x + (i * 3 - 1) / 2\n"
          "  if i > 999990 then\n"
          "    y = y * 2 - i / 4\n"
          "  end\n"
          "end\n",
          {"x", "y"}};
}

Program TextBuilding() {
  return {"text",
          "s$ = ''\r\n"
          "For i=1 To " + std::to_string(kTextPasses) + "\r\n"
          "s$ = s$ + 'ab' + char(i)\r\n"
          "Next i\r\n",
          "s = ''\n"
          "for i = 1, " + std::to_string(kTextPasses) + " do\n"
          "  s = s .. 'ab' .. i\n"
          "end\n",
          {"s$"}};
}

Program ArrayFillAndSum() {
  return {"array",
          "For i=1 To " + std::to_string(kArraySize) + "\r\n"
          "a[i] = i * 2 - 7\r\n"
          "Next i\r\n"
          "t = 0\r\n"
          "For j=1 To " + std::to_string(kArraySize) + "\r\n"
          "t = t + a[j]\r\n"
          "Next j\r\n",
          "a = {}\n"
          "for i = 1, " + std::to_string(kArraySize) + " do\n"
          "  a[i] = i * 2 - 7\n"
          "end\n"
          "t = 0\n"
          "for j = 1, " + std::to_string(kArraySize) + " do\n"
          "  t = t + a[j]\n"
          "end\n",
          {"t"}};
}

// Results as texts, numbers in the form both languages agree on.
using Results = std::map<std::string, std::string>;

std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The thread's processor time: other work on the machine does not count, for either.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Timed {
  double seconds = 0;
  Results results;
};

Timed RunOurs(const Program& program) {
  Script script;
  if (!compile(script, program.ours, false)) return {};
  CountingHost host;
  EvaluatorHost owner;  // string functions do nothing without one
  ExpressionEvaluator evaluator(1);
  evaluator.setOwner(&owner);
  ScriptEngine engine(host, evaluator);

  const double start = ThreadSeconds();
  const bool ran = engine.runScript(script);
  const double seconds = ThreadSeconds() - start;
  if (!ran || !host.messages.empty()) return {};

  Timed timed{seconds, {}};
  for (const std::string& name : program.results) {
    const Variable* v = evaluator.variables().find(name);
    if (!v) return {};
    timed.results[name] = name.ends_with('$') ? v->text : NumberText(v->number);
  }
  return timed;
}

Timed RunLua(const Program& program) {
  std::unique_ptr<lua_State, decltype(&lua_close)> lua(luaL_newstate(), lua_close);
  luaL_openlibs(lua.get());
  const double start = ThreadSeconds();
  const int status = luaL_dostring(lua.get(), program.lua.c_str());
  const double seconds = ThreadSeconds() - start;
  if (status != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(lua.get(), -1));
    return {};
  }
  Timed timed{seconds, {}};
  for (const std::string& name : program.results) {
    const std::string global = name.ends_with('$') ? name.substr(0, name.size() - 1) : name;
    lua_getglobal(lua.get(), global.c_str());
    if (name.ends_with('$')) {
      size_t length = 0;
      const char* text = lua_tolstring(lua.get(), -1, &length);
      if (text) timed.results[name] = std::string(text, length);
    } else if (lua_isnumber(lua.get(), -1)) {
      timed.results[name] = NumberText(lua_tonumber(lua.get(), -1));
    }
    lua_pop(lua.get(), 1);
  }
  return timed;
}

// The exact answers, worked out here in plain C++.
Results Expected(const Program& program) {
  Results r;
  if (program.name == std::string_view("loop")) {
    double x = 0, y = 1;
    for (int i = 1; i <= kLoopPasses; ++i) {
      x += (i * 3.0 - 1) / 2;
      if (i > 999990) y = y * 2 - i / 4.0;
    }
    r["x"] = NumberText(x);
    r["y"] = NumberText(y);
  } else if (program.name == std::string_view("text")) {
    std::string s;
    for (int i = 1; i <= kTextPasses; ++i) s += "ab" + std::to_string(i);
    r["s$"] = s;
  } else {
    double t = 0;
    for (int j = 1; j <= kArraySize; ++j) t += j * 2.0 - 7;
    r["t"] = NumberText(t);
  }
  return r;
}

struct Best {
  double ours = 1e9;
  double lua = 1e9;
  bool failed = false;
};
std::map<std::string, Best> gBest;

void BM_Script(benchmark::State& state, Program (*make)()) {
  const Program program = make();
  const Results expected = Expected(program);
  Best& best = gBest[program.name];
  for (auto _ : state) {
    // Lua first, then ours, in every iteration: load falls on both alike.
    const Timed lua = RunLua(program);
    const Timed ours = RunOurs(program);
    if (lua.results != expected || ours.results != expected) {
      best.failed = true;
      state.SkipWithError("the two languages computed different results");
      return;
    }
    state.SetIterationTime(ours.seconds);
    best.ours = std::min(best.ours, ours.seconds);
    best.lua = std::min(best.lua, lua.seconds);
  }
  state.counters["ours_ms"] = best.ours * 1e3;
  state.counters["lua_ms"] = best.lua * 1e3;
  state.counters["ours_vs_lua"] = best.ours / best.lua;
}

BENCHMARK_CAPTURE(BM_Script, loop, CountedLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Script, text, TextBuilding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Script, array, ArrayFillAndSum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  return ksx::RunThenReport(argc, argv, [] {
    bool met = !ksx::gBest.empty();
    for (const auto& [name, best] : ksx::gBest) {
      if (best.failed) {
        std::printf("%-6s results differ\n", name.c_str());
        met = false;
        continue;
      }
      const double ratio = best.ours / best.lua;
      std::printf("%-6s ours %8.2f ms, Lua %8.2f ms: %.2f x (target <= 3)\n", name.c_str(), best.ours * 1e3,
                  best.lua * 1e3, ratio);
      met = met && ratio <= 3.0;
    }
    return met;
  });
}
