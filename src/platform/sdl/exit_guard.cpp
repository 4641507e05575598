#include "platform/sdl/exit_guard.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace ksx {
namespace {

constexpr int32_t kSlots = 16;

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<ExitUndo> undo{nullptr};
  std::atomic<void*> context{nullptr};
};

Slot gSlots[kSlots];
std::atomic<bool> gRunning{false};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction gPrevious[sizeof(kSignals) / sizeof(kSignals[0])];

void OnSignal(int sig) {
  RunExitUndos();
  // Hand the signal back to whoever had it before (the default: end the process).
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    if (kSignals[i] == sig) sigaction(sig, &gPrevious[i], nullptr);
  }
  // Blocked until this handler returns; a fault re-faults on return either way.
  raise(sig);
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit(RunExitUndos);
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
      struct sigaction current {};
      if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
      gPrevious[i] = current;
      // A signal someone chose to ignore stays ignored.
      if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_ONSTACK;
      sigaction(kSignals[i], &action, nullptr);
    }
  });
}

}  // namespace

int32_t AddExitUndo(ExitUndo undo, void* context) {
  if (!undo) return -1;
  InstallHandlers();
  for (int32_t i = 0; i < kSlots; ++i) {
    if (gSlots[i].taken.exchange(true)) continue;
    gSlots[i].context.store(context);
    gSlots[i].undo.store(undo);
    return i;
  }
  return -1;
}

void RemoveExitUndo(int32_t id) {
  if (id < 0 || id >= kSlots) return;
  gSlots[id].undo.store(nullptr);
  gSlots[id].taken.store(false);
}

void RunExitUndos() {
  // A second fault while undoing must not loop back here.
  if (gRunning.exchange(true)) return;
  for (Slot& slot : gSlots) {
    ExitUndo undo = slot.undo.exchange(nullptr);
    if (undo) undo(slot.context.load());
    // The slot stays taken until its owner removes it, so an id is never reused
    // behind its owner's back.
  }
  gRunning.store(false);
}

}  // namespace ksx
