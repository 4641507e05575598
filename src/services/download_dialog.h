#pragma once
// The download dialog: runs every pending item of a queue on a worker thread and,
// meanwhile, shows the progress, answers log-in prompts and handles Cancel; after a
// failure it offers Retry. Returns when every item is done, or the user cancels or
// gives up.
#include <optional>
#include <string>

#include "platform/login.h"
#include "services/download_queue.h"
#include "services/download_worker.h"
#include "services/net_transfer.h"

namespace ksx {

// What the dialog needs from a front end; every call comes from the dialog's thread.
class DownloadUi {
 public:
  virtual ~DownloadUi() = default;
  virtual void show(const DownloadView& view) = 0;
  // True when the user has just asked to cancel.
  virtual bool cancelPressed() = 0;
  // Yes/No (No the default): does the user really want to cancel?
  virtual bool confirmCancel() = 0;
  virtual std::optional<Login> askLogin(const LoginPrompt& prompt) = 0;
  // The error, with Retry and Cancel (OK alone when retrying is not allowed); true to retry.
  virtual bool askRetry(const std::string& error, bool retryAllowed) = 0;
  // Lets up to `ms` pass; the player's loop runs meanwhile.
  virtual void wait(int32_t ms) = 0;
};

// For tools without a person at hand: nothing shown, no log-in (only one written in
// the address), no retry.
class UnattendedDownloadUi final : public DownloadUi {
 public:
  void show(const DownloadView&) override {}
  bool cancelPressed() override { return false; }
  bool confirmCancel() override { return false; }
  std::optional<Login> askLogin(const LoginPrompt&) override { return std::nullopt; }
  bool askRetry(const std::string&, bool) override { return false; }
  void wait(int32_t ms) override;
};

enum class DownloadEnd { Done, Cancelled, Failed };

struct DownloadReport {
  DownloadEnd end = DownloadEnd::Failed;
  std::string error;  // the last failure, without any user name or password
};

DownloadReport RunDownloadDialog(DownloadQueue& queue, const NetModule& net, DownloadUi& ui,
                                 const DownloadOptions& options = {});

}  // namespace ksx
