#pragma once
// Web content for HTML views, fetched on worker threads through the download module so
// that the player's loop never waits: each request ends by itself (redirects counted,
// a total time, a size bound) and its result is picked up by polling.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ksx::controls {

struct FetchLimits {
  int32_t connectSeconds = 15;
  int32_t totalSeconds = 30;   // a server that never answers ends here
  int32_t maxRedirects = 10;   // a redirect loop ends here
  uint64_t maxBytes = 16u << 20;
};

struct FetchResult {
  uint64_t id = 0;
  std::string url;    // where the content came from, after redirects
  bool ok = false;
  std::string body;   // what arrived (also when it ended early)
  std::string error;
};

class HtmlFetcher {
 public:
  explicit HtmlFetcher(FetchLimits limits = {}) : limits_(limits) {}
  ~HtmlFetcher();  // cancels and joins every worker
  HtmlFetcher(const HtmlFetcher&) = delete;
  HtmlFetcher& operator=(const HtmlFetcher&) = delete;

  // Starts fetching; the id names its result.
  uint64_t start(const std::string& url);
  // Every request still running ends soon, with what it had.
  void cancelAll();
  // Results that arrived since the last call.
  std::vector<FetchResult> poll();
  bool busy() const;

 private:
  struct Job {
    uint64_t id = 0;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::thread thread;
    bool finished = false;
  };
  void run(uint64_t id, std::string url, std::shared_ptr<std::atomic<bool>> cancelled);
  void reap();

  FetchLimits limits_;
  uint64_t nextId_ = 1;
  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  std::vector<FetchResult> done_;
};

}  // namespace ksx::controls
