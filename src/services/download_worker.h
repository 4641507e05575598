#pragma once
// One attempt at every pending item of a queue, run on a worker thread while the
// dialog thread shows its progress. What the two share is in DownloadShared: flags
// that are atomic, texts behind a lock, and the log-in prompt handed across.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/login.h"
#include "services/download_queue.h"
#include "services/net_transfer.h"

namespace ksx {

struct DownloadOptions {
  int32_t connectTimeoutSeconds = 30;
  int32_t stallSeconds = 60;  // a server that sends nothing this long fails the item
  int32_t maxRedirects = 10;
};

// What the dialog shows.
struct DownloadView {
  std::string status;
  int32_t fileNumber = 0;  // 1-based; 0 before the first file
  int32_t fileCount = 0;
  int32_t percent = -1;    // -1: the size is not known
  std::string amount;
  std::string timeLeft;    // empty when it cannot be told
};

struct LoginPrompt {
  std::string server;  // host name, as shown
  bool proxy = false;
};

class DownloadShared {
 public:
  std::atomic<bool> cancelled{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> retryAllowed{true};

  DownloadView view() const;
  // Everything but the status, which the worker sets on its own as it goes.
  void setProgress(const DownloadView& view);
  void setStatus(std::string status);
  std::string error() const;
  void setError(std::string error);

  // Worker side: asks the dialog thread and waits for its answer (none when the user
  // declines or the run is cancelled meanwhile).
  std::optional<Login> askLogin(const LoginPrompt& prompt);
  // Dialog side: the prompt waiting for an answer, then the answer.
  std::optional<LoginPrompt> pendingLogin() const;
  void answerLogin(std::optional<Login> login);
  // Wakes a worker waiting for a log-in after `cancelled` was set.
  void wake();

 private:
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  DownloadView view_;
  std::string error_;
  std::optional<LoginPrompt> prompt_;
  std::optional<Login> answer_;
  bool hasAnswer_ = false;
};

// Downloads every pending item in turn: sizes first (for the time left), then each
// file under a temporary name beside its place, renamed once complete. Stops at the
// first failure (the error in `shared`) or when cancelled; `finished` is set when every
// item is done.
void DownloadAll(DownloadQueue& queue, const NetModule& net, const DownloadOptions& options, DownloadShared& shared);

}  // namespace ksx
