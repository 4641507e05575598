/*
 * Runs each fetch on its own std::thread. The worker follows redirects through the network module,
 * fills its FetchResult through BodySink, and then, under the mutex, appends the result to done_
 * and marks its Job finished. start and poll call reap first, which joins threads whose jobs are
 * marked finished, and the joins happen outside the lock. Each job has its own cancel flag, set by
 * cancelAll and read by the sink's keepGoing.
 */
#include "controls/html/html_fetch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "services/net_transfer.h"

namespace ksx::controls {
namespace {

class BodySink final : public TransferSink {
 public:
  BodySink(std::string& body, uint64_t maxBytes, std::chrono::steady_clock::time_point deadline,
           const std::atomic<bool>& cancelled)
      : body_(body), maxBytes_(maxBytes), deadline_(deadline), cancelled_(cancelled) {}
  bool write(const char* data, size_t size) override {
    // room is what the bound still allows, floored at zero. With maxBytes 10, a body of 8 and a
    // chunk of 5, two bytes are kept and false reports the write failure.
    const size_t room = size_t(maxBytes_ - std::min<uint64_t>(maxBytes_, body_.size()));
    body_.append(data, std::min(size, room));
    return size <= room;
  }
  bool keepGoing(int64_t, int64_t) override {
    // Both stops apply; the deadline is set once per job and spans every redirect hop.
    return !cancelled_ && std::chrono::steady_clock::now() < deadline_;
  }

 private:
  std::string& body_;
  uint64_t maxBytes_;
  std::chrono::steady_clock::time_point deadline_;
  const std::atomic<bool>& cancelled_;
};

}  // namespace

HtmlFetcher::~HtmlFetcher() {
  // Cancelling first lets running workers end early instead of running on to their limits; every
  // job is joined, reaped or not.
  cancelAll();
  for (Job& j : jobs_) j.thread.join();
}

uint64_t HtmlFetcher::start(const std::string& url) {
  reap();
  const uint64_t id = nextId_++;
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  // start holds the lock while the thread is made and stored, so the worker's closing lock cannot
  // mark a job that is not yet in jobs_.
  jobs_.push_back({id, cancelled, std::thread(&HtmlFetcher::run, this, id, url, cancelled), false});
  return id;
}

void HtmlFetcher::cancelAll() {
  std::lock_guard lock(mutex_);
  for (Job& j : jobs_) *j.cancelled = true;
}

std::vector<FetchResult> HtmlFetcher::poll() {
  reap();
  std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

bool HtmlFetcher::busy() const {
  std::lock_guard lock(mutex_);
  return std::any_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.finished; });
}

void HtmlFetcher::reap() {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (!it->finished) {
        ++it;
        continue;
      }
      // A finished job's worker has already left the locked part of run, so joining it outside the
      // lock waits for little and blocks no other worker.
      ended.push_back(std::move(it->thread));
      it = jobs_.erase(it);
    }
  }
  for (std::thread& t : ended) t.join();
}

void HtmlFetcher::run(uint64_t id, std::string url, std::shared_ptr<std::atomic<bool>> cancelled) {
  FetchResult result;
  result.id = id;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.totalSeconds);
  std::string error;
  const NetModule* net = LoadNetModule(&error);
  // If the module is not loaded, no request is made. Hop 0 is the first request, so maxRedirects
  // 10 allows 11 requests in all.
  for (int32_t hop = 0; net; ++hop) {
    if (hop > limits_.maxRedirects) {
      error = "too many redirects";
      break;
    }
    TransferRequest request;
    request.url = url;
    request.connectTimeoutSeconds = limits_.connectSeconds;
    request.stallSeconds = limits_.totalSeconds;
    // Each hop starts empty so that a redirect's body does not lead the final page.
    result.body.clear();
    BodySink sink(result.body, limits_.maxBytes, deadline, *cancelled);
    const TransferResult answer = net->perform(request, sink);
    if (answer.outcome == TransferOutcome::Answered && !answer.redirect.empty()) {
      url = answer.redirect;
      continue;
    }
    result.ok = answer.outcome == TransferOutcome::Answered && answer.status == 200;
    // A page cut short by the time or size bound still shows what came.
    if (answer.outcome == TransferOutcome::Cancelled || answer.outcome == TransferOutcome::WriteFailed)
      result.ok = !result.body.empty();
    // A failure with no error text is named by its status, such as "status 404".
    error = result.ok ? "" : answer.error.empty() ? "status " + std::to_string(answer.status) : answer.error;
    break;
  }
  result.url = url;
  result.error = error;
  std::lock_guard lock(mutex_);
  done_.push_back(std::move(result));
  for (Job& j : jobs_)
    if (j.id == id) j.finished = true;
}

}  // namespace ksx::controls
