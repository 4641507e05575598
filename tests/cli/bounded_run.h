#pragma once
// Runs one of our programs on input that may be hostile, within a time and a memory
// bound: a run that outlives its time is killed, and its address space is limited
// (in sanitizer builds, whose shadow memory does not fit such a limit, the peak
// resident size is what counts).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace ksx::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

struct BoundedRun {
  int status = -1;      // exit status; -1 when a signal ended it
  int signal = 0;       // the signal that ended it, if any
  bool timedOut = false;
  double seconds = 0;
  uint64_t peakKb = 0;  // peak resident size
  std::string err;      // standard error

  bool endedCleanly() const { return !timedOut && signal == 0 && status >= 0; }
};

inline BoundedRun RunBounded(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::filesystem::path& dir, double maxSeconds, uint64_t maxAddressBytes = 0) {
  const std::filesystem::path errFile = dir / ".stderr";
  std::vector<std::string> all = {program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    if (maxAddressBytes && !kSanitized) {
      const rlimit limit{maxAddressBytes, maxAddressBytes};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  BoundedRun run;
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done < 0) return run;
    if (elapsed > maxSeconds && !run.timedOut) {
      run.timedOut = true;
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKb = uint64_t(usage.ru_maxrss);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace ksx::test
