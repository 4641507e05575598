#pragma once
// Starts programs with posix_spawn and an argument list, and opens folders, files and
// addresses through the desktop's opener (xdg-open), each target one argument. A
// program asked to start hidden, minimised, maximised or raised gets that from the
// window arranger once its first window appears.
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/launcher.h"
#include "platform/window_arranger.h"

namespace ksx {

class SpawnLauncher final : public Launcher {
 public:
  // How long the opener may take to hand a target over before we stop waiting for it.
  static constexpr int32_t kOpenerWaitMs = 5000;
  // How long a started program may take to show its first window when the request
  // names no limit.
  static constexpr int32_t kReadyWaitMs = 10000;

  explicit SpawnLauncher(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  // Without an arranger, show states and raises are not applied.
  explicit SpawnLauncher(WindowArranger* arranger, std::string opener = "xdg-open")
      : opener_(std::move(opener)), arranger_(arranger) {}
  ~SpawnLauncher() override;
  SpawnLauncher(const SpawnLauncher&) = delete;
  SpawnLauncher& operator=(const SpawnLauncher&) = delete;

  LaunchResult launch(const LaunchRequest& request) override;

 private:
  LaunchResult spawn(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder, pid_t& pid);
  LaunchResult open(const LaunchRequest& request);
  void arrangeWindow(pid_t pid, const LaunchRequest& request);
  void reapFinished();

  std::string opener_;
  WindowArranger* arranger_ = nullptr;
  std::vector<pid_t> children_;  // started and not waited for; reaped when they end
};

}  // namespace ksx
