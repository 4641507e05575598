#pragma once
// Shows and raises the first window of a program the launcher started, on desktops
// that let one client do that to another's window.
#include <sys/types.h>

#include "platform/run_request.h"

namespace ksx {

class WindowArranger {
 public:
  virtual ~WindowArranger() = default;
  // Looks once for the first top-level window of process `pid`. When there is one,
  // gives it `show` and `raise` (a raise neither moves nor sizes it) and returns true;
  // false while the program has no window yet.
  virtual bool arrange(pid_t pid, RunShow show, RunRaise raise) = 0;
};

}  // namespace ksx
