#pragma once
// Launches of headless runs: recorded in the trace, never performed, always successful.
#include "platform/launcher.h"
#include "platform/trace_sink.h"

namespace ksx {

class RecordingLauncher final : public Launcher {
 public:
  explicit RecordingLauncher(TraceSink& trace) : trace_(trace) {}
  LaunchResult launch(const LaunchRequest& request) override;

 private:
  TraceSink& trace_;
};

}  // namespace ksx
