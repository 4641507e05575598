/*
 * Checks ScriptTimerId: "timer" followed by a, b or c in any case, or by a number from 1 to 1000,
 * gives 1000 plus that position or number, and any other selector gives 4.
 */
#include "script/commands.h"

#include <gtest/gtest.h>

namespace ksx {
namespace {

TEST(ScriptTimerSelector, NamesTimersOneToAThousandElseSlotZero) {
  struct Case {
    const char* selector;
    int32_t id;
  };
  const Case cases[] = {
      {"timera", 1001}, {"TimerB", 1002}, {"TIMERC", 1003}, {"timer1", 1001}, {"timer3", 1003},
      {"timer7", 1007}, {"timer1000", 2000}, {"timer0", 4}, {"timer1001", 4}, {"timer-5", 4},
      {"timerd", 4},    {"timer", 4},       {"clock7", 4},  {"", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptTimerId(c.selector), c.id) << c.selector;
}

}  // namespace
}  // namespace ksx
