#pragma once
// Launches of headless runs: recorded in the trace, never performed, always successful.
#include "platform/launcher.h"
#include "platform/trace_sink.h"

namespace ksx {

class RecordingLauncher final : public Launcher {
 public:
  explicit RecordingLauncher(TraceSink& trace) : trace_(trace) {}
  LaunchResult launch(const LaunchRequest& request) override;
  // What the last launch asked for, beyond the trace's fields.
  const LaunchRequest& lastRequest() const { return last_; }

 private:
  TraceSink& trace_;
  LaunchRequest last_;
};

}  // namespace ksx
