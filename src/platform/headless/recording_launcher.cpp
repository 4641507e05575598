#include "platform/headless/recording_launcher.h"

namespace ksx {

LaunchResult RecordingLauncher::launch(const LaunchRequest& request) {
  trace_.record("launch", {{"mode", int64_t(request.mode)}, {"target", request.target}, {"params", request.params}});
  last_ = request;
  last_.whileWaiting = nullptr;  // it belongs to the caller's frame
  LaunchResult result;
  result.started = true;
  result.finished = request.wait;  // a waited program "ended" at once, with exit code 0
  return result;
}

}  // namespace ksx
