/*
 * Runs the download worker and polls it from the caller's thread until it ends, then ends the run
 * or offers a retry.
 */
#include "services/download_dialog.h"

#include <chrono>
#include <thread>

namespace ksx {

void UnattendedDownloadUi::wait(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

DownloadReport RunDownloadDialog(DownloadQueue& queue, const NetModule& net, DownloadUi& ui,
                                 const DownloadOptions& options) {
  constexpr int32_t kStepMs = 50;
  DownloadShared shared;
  // Each retry starts a new worker over the same queue, so items already done stay skipped.
  for (;;) {
    shared.finished = false;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
      DownloadAll(queue, net, options, shared);
      workerDone = true;
    });
    // Every 50 ms the view is refreshed, any log-in request is answered and Cancel is checked,
    // until the worker ends.
    while (!workerDone) {
      ui.show(shared.view());
      if (std::optional<LoginPrompt> prompt = shared.pendingLogin()) shared.answerLogin(ui.askLogin(*prompt));
      // Once cancelled, Cancel is not asked again; answering No leaves the download running.
      if (!shared.cancelled && ui.cancelPressed() && ui.confirmCancel()) {
        shared.cancelled = true;
        shared.retryAllowed = false;
        shared.wake();
      }
      ui.wait(kStepMs);
    }
    worker.join();
    ui.show(shared.view());
    // Finished is checked before cancelled, so a cancel confirmed as the worker completed still
    // reports Done.
    if (shared.finished) return {DownloadEnd::Done, {}};
    if (shared.cancelled) return {DownloadEnd::Cancelled, {}};
    const std::string error = shared.error();
    if (!ui.askRetry(error, shared.retryAllowed)) return {DownloadEnd::Failed, error};
  }
}

}  // namespace ksx
