#include "platform/sdl/exit_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace ksx {
namespace {

void SayUndone(void* word) {
  const char* text = static_cast<const char*>(word);
  ssize_t ignored = write(2, text, strlen(text));
  (void)ignored;
}

// Killed by the signal itself, or (under a sanitizer that had the signal first)
// ended with its error exit: either way the process did not carry on.
auto DiedOf(int sig) {
  return [sig](int status) {
    return (WIFSIGNALED(status) && WTERMSIG(status) == sig) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
  };
}

TEST(ExitGuard, UndoesRunOnFatalAndTerminatingSignalsAndTheSignalGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGSEGV, SIGABRT, SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          AddExitUndo(SayUndone, const_cast<char*>("first undo\n"));
          AddExitUndo(SayUndone, const_cast<char*>("second undo\n"));
          raise(sig);
          std::_Exit(0);  // not reached
        },
        DiedOf(sig), "first undo\nsecond undo\n")
        << strsignal(sig);
  }
}

TEST(ExitGuard, UndoesRunAtExitOnceAndRemovedOnesNever) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int32_t kept = AddExitUndo(SayUndone, const_cast<char*>("kept\n"));
        int32_t removed = AddExitUndo(SayUndone, const_cast<char*>("removed\n"));
        RemoveExitUndo(removed);
        (void)kept;
        SayUndone(const_cast<char*>("<"));
        RunExitUndos();  // the owner's own early run: the later exit runs nothing again
        SayUndone(const_cast<char*>(">"));
        std::exit(3);
      },
      testing::ExitedWithCode(3), "^<kept\n>$");
  EXPECT_EXIT(
      {
        AddExitUndo(SayUndone, const_cast<char*>("at exit\n"));
        std::exit(4);
      },
      testing::ExitedWithCode(4), "at exit\n");
}

}  // namespace
}  // namespace ksx
