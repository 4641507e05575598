#include "platform/spawn_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace ksx {
namespace {

int32_t ErrorCodeFor(int error) {
  switch (error) {
    case ENOENT: return kLaunchFileNotFound;
    case ENOTDIR: return kLaunchPathNotFound;
    case EACCES:
    case EPERM: return kLaunchAccessDenied;
    case ENOMEM:
    case E2BIG: return kLaunchOutOfMemory;
    case ENOEXEC: return kLaunchBadExecutable;
    default: return 0;
  }
}

uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return uint32_t(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return uint32_t(128 + WTERMSIG(status));
  return 0;
}

// Waits in steps of 100 ms, asking `whileWaiting` between steps; none waits for good.
// Gives up after `limitMs` when it is positive.
bool WaitFor(pid_t pid, const std::function<bool()>& whileWaiting, int32_t limitMs, int& status) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    pid_t r = waitpid(pid, &status, whileWaiting || limitMs > 0 ? WNOHANG : 0);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    if (r == 0) {
      if (whileWaiting && !whileWaiting()) return false;
      if (limitMs > 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs)) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

// Whether the process has ended, leaving it to be reaped by whoever waits for it.
bool Ended(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == pid;
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

SpawnLauncher::~SpawnLauncher() { reapFinished(); }

void SpawnLauncher::reapFinished() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

LaunchResult SpawnLauncher::spawn(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingFolder, pid_t& pid) {
  LaunchResult result;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  // The child starts with default signal handling and its own session, so it neither
  // inherits the player's handlers nor dies with the player's terminal.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  bool search = program.find('/') == std::string::npos;
  int error = search ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                     : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    result.errorCode = ErrorCodeFor(error);
    result.errorText = std::strerror(error);
    return result;
  }
  result.started = true;
  return result;
}

LaunchResult SpawnLauncher::open(const LaunchRequest& request) {
  LaunchResult result;
  const std::string& target = request.path;
  // Local targets are checked here so a missing one gets its own message, whatever
  // the desktop's opener would say.
  if (request.mode == LaunchMode::Folder && !IsFolder(target)) {
    result.errorCode = kLaunchPathNotFound;
    return result;
  }
  if (target.empty() || (target.front() == '/' && !Exists(target))) {
    result.errorCode = kLaunchFileNotFound;
    return result;
  }
  pid_t pid = 0;
  std::string argument = target.front() == '-' ? "./" + target : target;
  result = spawn(opener_, {argument}, request.workingFolder, pid);
  if (!result.started) {
    result.errorCode = kLaunchNoAssociation;
    return result;
  }
  int status = 0;
  if (!WaitFor(pid, request.whileWaiting, kOpenerWaitMs, status)) {
    children_.push_back(pid);  // still handing over: count it as opened
    return result;
  }
  uint32_t code = ExitCodeOf(status);
  if (code != 0) {
    result.started = false;
    // The opener's own codes: 2 a missing file, 3 no tool for it, others a failed action.
    result.errorCode = code == 2 ? kLaunchFileNotFound : kLaunchNoAssociation;
    result.errorText = opener_ + " ended with " + std::to_string(code);
  }
  return result;
}

void SpawnLauncher::arrangeWindow(pid_t pid, const LaunchRequest& request) {
  if (!arranger_ || (request.show == RunShow::Normal && request.raise == RunRaise::None)) return;
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  // The window is looked for more often than the loop is asked, so that a program
  // meant to start hidden shows as briefly as can be.
  constexpr milliseconds kLookEvery{20}, kAskEvery{100};
  const auto start = Clock::now();
  const auto end = start + milliseconds(request.readyLimitMs > 0 ? request.readyLimitMs : kReadyWaitMs);
  auto asked = start;
  for (;;) {
    if (arranger_->arrange(pid, request.show, request.raise) || Ended(pid)) return;
    auto now = Clock::now();
    if (request.whileWaiting && now - asked >= kAskEvery) {
      if (!request.whileWaiting()) return;
      asked = now = Clock::now();
    }
    if (now >= end) return;
    std::this_thread::sleep_for(std::min<Clock::duration>(kLookEvery, end - now));
  }
}

LaunchResult SpawnLauncher::launch(const LaunchRequest& request) {
  reapFinished();
  switch (request.mode) {
    case LaunchMode::Folder:
    case LaunchMode::Open:
    case LaunchMode::OpenOther: return open(request);
    case LaunchMode::Program:
    case LaunchMode::Player: break;
  }
  if (request.path.empty()) {
    LaunchResult result;
    result.errorCode = kLaunchFileNotFound;
    return result;
  }
  pid_t pid = 0;
  LaunchResult result = spawn(request.path, request.arguments, request.workingFolder, pid);
  if (!result.started) return result;
  if (request.mode == LaunchMode::Program) arrangeWindow(pid, request);
  if (request.mode != LaunchMode::Program || !request.wait) {
    children_.push_back(pid);
    return result;
  }
  int status = 0;
  if (WaitFor(pid, request.whileWaiting, 0, status)) {
    result.finished = true;
    result.exitCode = ExitCodeOf(status);
  } else {
    children_.push_back(pid);
  }
  return result;
}

}  // namespace ksx
