#pragma once
// Starts programs with posix_spawn and an argument list, and opens folders, files and
// addresses through the desktop's opener (xdg-open), each target one argument.
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/launcher.h"

namespace ksx {

class SpawnLauncher final : public Launcher {
 public:
  // How long the opener may take to hand a target over before we stop waiting for it.
  static constexpr int32_t kOpenerWaitMs = 5000;

  explicit SpawnLauncher(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  ~SpawnLauncher() override;
  SpawnLauncher(const SpawnLauncher&) = delete;
  SpawnLauncher& operator=(const SpawnLauncher&) = delete;

  LaunchResult launch(const LaunchRequest& request) override;

 private:
  LaunchResult spawn(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder, pid_t& pid);
  LaunchResult open(const LaunchRequest& request);
  void reapFinished();

  std::string opener_;
  std::vector<pid_t> children_;  // started and not waited for; reaped when they end
};

}  // namespace ksx
