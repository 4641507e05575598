// The registry of what the player supports: its lookups, the names reports use, and
// the expression functions a script text calls.
#include "script/support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "evaluator_test_host.h"
#include "script/command_table.h"
#include "script/expression_evaluator.h"

namespace ksx {
namespace {

// Commands and functions must each have exactly as many rows as their own tables, so a new command
// or expression function without a registry row fails here.
TEST(Support, EveryKindCommandFunctionAndTransitionHasOneRow) {
  std::map<FeatureGroup, size_t> rows;
  for (const Feature& f : Features()) ++rows[f.group];
  EXPECT_EQ(rows[FeatureGroup::ObjectKind], 27u);
  EXPECT_EQ(rows[FeatureGroup::Command], CommandTable::rows().size());
  EXPECT_EQ(rows[FeatureGroup::Function], ExpressionFunctionNames().size());
  EXPECT_EQ(rows[FeatureGroup::Transition], 18u);
}

// Each case pairs a lookup's answer with the expected one; kind 26 and command 300 lie outside
// every table, and transitions 0, 18 and 19 are refused while 12 is accepted.
TEST(Support, LookupsFollowTheRegistryAndRefuseWhatNoTableKnows) {
  struct Case {
    const char* what;
    bool got, supported;
  };
  const Case cases[] = {
      {"kind Text", ObjectKindSupported(ObjectKind::Text), true},
      {"kind Image", ObjectKindSupported(ObjectKind::Image), true},
      {"kind Video", ObjectKindSupported(ObjectKind::Video), true},
      {"kind ListBox", ObjectKindSupported(ObjectKind::ListBox), true},
      {"kind 26", ObjectKindSupported(ObjectKind(26)), false},
      {"kind 0", ObjectKindSupported(ObjectKind::None), false},
      {"ReplaceImage", CommandSupported(73), true},
      {"CDPlay", CommandSupported(20), true},
      {"VideoPlay", CommandSupported(3), true},
      {"PluginRun", CommandSupported(78), false},
      {"command 300", CommandSupported(300), false},
      {"winver", FunctionSupported("WinVer"), true},
      {"proctype", FunctionSupported("PROCTYPE"), true},
      {"procfreq", FunctionSupported("procfreq"), true},
      {"getvideoparam", FunctionSupported("getvideoparam"), true},
      {"no such function", FunctionSupported("frobnicate"), false},
      {"transition 0", TransitionSupported(0), false},
      {"transition 12", TransitionSupported(12), true},
      {"transition 18", TransitionSupported(18), false},
      {"transition 19", TransitionSupported(19), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.supported) << c.what;
}

// A known command reports its table name; unknown commands, object kinds and transitions fall back
// to their group word plus the number, and function names are lowercased.
TEST(Support, ReportsNameWhatIsMissingAlike) {
  EXPECT_EQ(ObjectKindLabel(ObjectKind::Flash), "object kind Flash");
  EXPECT_EQ(ObjectKindLabel(ObjectKind(26)), "object kind 26");
  EXPECT_EQ(UnsupportedCommandName(3), "VideoPlay");
  EXPECT_EQ(UnsupportedCommandName(300), "command 300");
  EXPECT_EQ(UnsupportedFunctionName("ProcType"), "function proctype");
  EXPECT_EQ(UnsupportedTransitionName(13), "transition 13");
}

// FunctionsCalled lists the known functions a text calls, lowercased and in order; unknown names
// like frobnicate and x are dropped, and names used only as values, such as V, time or w, are not
// listed.
TEST(Support, FunctionsCalledAreFoundAsTheEvaluatorReadsNames) {
  struct Case {
    const char* text;
    std::vector<std::string> called;
  };
  const Case cases[] = {
      {"x = proctype()", {"proctype"}},
      {"y = ABS (x) + Len(a$)*2", {"abs", "len"}},
      {"a$ = 'proctype()' + winver()", {"winver"}},  // a quoted text calls nothing
      {"z = frobnicate(1) + x(2)", {}},
      {"t = proc type()", {"proctype"}},  // blanks inside a name do not count
      {"n = getvideoparam(V, time) + (w)", {"getvideoparam"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FunctionsCalled(c.text), c.called) << c.text;
}

}  // namespace
}  // namespace ksx
