/*
 * Runs one download pass over a queue on a worker thread and shares its state with the dialog
 * thread through DownloadShared. Attempt::run first asks each unsized item for its size with a
 * bodiless request, then downloads the pending items in order through download and fetch. fetch
 * handles redirects, log-in prompts and which server a log-in may be sent to. FileBody writes the
 * received bytes into a temporary file and pushes progress texts. Every failure is stored with
 * setError and stops the pass, and cancelling is checked between steps and inside each transfer.
 */
#include "services/download_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "services/download_texts.h"

namespace ksx {

DownloadView DownloadShared::view() const {
  std::lock_guard lock(mutex_);
  return view_;
}

// The worker sets the status on its own with setStatus, so the current status is moved aside and
// put back after the copy rather than overwritten by the caller's view.
void DownloadShared::setProgress(const DownloadView& view) {
  std::lock_guard lock(mutex_);
  std::string status = std::move(view_.status);
  view_ = view;
  view_.status = std::move(status);
}

void DownloadShared::setStatus(std::string status) {
  std::lock_guard lock(mutex_);
  view_.status = std::move(status);
}

std::string DownloadShared::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void DownloadShared::setError(std::string error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

// Publishes the prompt and blocks until answerLogin or a cancel. The prompt is cleared before
// returning, so pendingLogin stops showing it, and the answer is dropped when the run was
// cancelled in the meantime.
std::optional<Login> DownloadShared::askLogin(const LoginPrompt& prompt) {
  std::unique_lock lock(mutex_);
  prompt_ = prompt;
  hasAnswer_ = false;
  answered_.wait(lock, [this] { return hasAnswer_ || cancelled; });
  prompt_.reset();
  std::optional<Login> answer = std::move(answer_);
  answer_.reset();
  hasAnswer_ = false;
  if (cancelled) return std::nullopt;
  return answer;
}

std::optional<LoginPrompt> DownloadShared::pendingLogin() const {
  std::lock_guard lock(mutex_);
  // Once an answer is given but the worker has not yet woken, no prompt is reported, so the dialog
  // cannot show the same prompt twice.
  return hasAnswer_ ? std::nullopt : prompt_;
}

void DownloadShared::answerLogin(std::optional<Login> login) {
  {
    std::lock_guard lock(mutex_);
    answer_ = std::move(login);
    hasAnswer_ = true;
  }
  answered_.notify_all();
}

void DownloadShared::wake() {
  { std::lock_guard lock(mutex_); }
  answered_.notify_all();
}

namespace {

// The %1 and %2 marks are filled in order by Fill.
constexpr std::string_view kGettingSizes = "Getting file information...";
constexpr std::string_view kConnecting = "Connecting to %1...";
constexpr std::string_view kRedirected = "Redirected to %1";
constexpr std::string_view kReceiving = "Receiving %1";
constexpr std::string_view kCannotCreate = "Cannot create the file %1: %2";
constexpr std::string_view kCannotWrite = "Cannot write the file %1: %2";
constexpr std::string_view kCannotConnect = "Cannot connect to %1: %2";
constexpr std::string_view kCannotOpen = "Cannot download %1: %2";
constexpr std::string_view kBadAnswer = "Cannot download %1: the server answered %2";
constexpr std::string_view kBadAddress = "Cannot download %1: not an http, https or ftp address";
constexpr std::string_view kTooManyRedirects = "Cannot download %1: more than %2 redirects";
constexpr std::string_view kLoginRefused = "Cannot download %1: the server %2 wants a user name and password";

// 304 and other 3xx codes are not counted, so they end as a bad answer rather than being followed.
bool IsRedirect(int32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port are joined, so the same host on another port or scheme counts as another
// server.
std::string Origin(const UrlParts& p) { return p.scheme + "://" + p.host + ":" + std::to_string(p.port); }

using Clock = std::chrono::steady_clock;

// Where a request's body goes: nowhere (sizes), or a file being downloaded.
class Body : public TransferSink {
 public:
  explicit Body(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}
  // The base sink drops every byte; it serves the size requests, which carry no body.
  bool write(const char*, size_t) override { return true; }
  bool keepGoing(int64_t, int64_t) override { return !cancelled_; }

 protected:
  const std::atomic<bool>& cancelled_;
};

class Attempt {
 public:
  Attempt(DownloadQueue& queue, const NetModule& net, const DownloadOptions& options, DownloadShared& shared)
      : queue_(queue), net_(net), options_(options), shared_(shared) {}

  void run();

 private:
  class FileBody;
  struct Outcome {
    bool ok = false;
    int64_t contentLength = -1;
  };

  Outcome fetch(const std::string& url, bool head, TransferSink& sink);
  bool download(DownloadItem& item);
  bool fail(std::string error) {
    shared_.setError(std::move(error));
    return false;
  }
  void recountTotal();

  DownloadQueue& queue_;
  const NetModule& net_;
  const DownloadOptions& options_;
  DownloadShared& shared_;
  // A log-in from the address or from a prompt, reused on later requests to loginOrigin_ within
  // this attempt.
  std::optional<Login> login_;
  std::string loginOrigin_;  // the only server the log-in goes to
  Clock::time_point start_ = Clock::now();
  // Sum of all item sizes, or -1 when any size is unknown (see recountTotal).
  int64_t total_ = -1;
  int64_t transferredBefore_ = 0;  // by the files done in this attempt
  // The worker's own copy of what the dialog shows, sent across with setProgress.
  DownloadView view_;
};

// Writes the body into the temporary file and keeps the progress texts, once a second.
class Attempt::FileBody final : public Body {
 public:
  FileBody(Attempt& attempt, int fd, int64_t size, std::string name)
      : Body(attempt.shared_.cancelled), a_(attempt), fd_(fd), size_(size), name_(std::move(name)) {}

  bool write(const char* data, size_t size) override {
    // The first write of a file switches the status from connecting or redirected to receiving.
    if (done_ == 0) a_.shared_.setStatus(Fill(kReceiving, name_));
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write that stores nothing without an error is reported as a full disk, and the error
        // is kept for download to name the file.
        errno_ = n < 0 ? errno : ENOSPC;
        return false;
      }
      data += n, size -= size_t(n), done_ += n;
    }
    return true;
  }

  bool keepGoing(int64_t, int64_t total) override {
    // A size unknown before the transfer is taken from the server's total once the server reports
    // one.
    if (size_ <= 0 && total > 0) size_ = total;
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - a_.start_).count();
    // Texts are refreshed at most once per whole second since start_; during the first second
    // nothing is pushed. Example: 512 of 2048 bytes at 3 s gives percent 25.
    if (elapsed > shown_) {
      shown_ = elapsed;
      a_.view_.percent = size_ > 0 ? int32_t(std::min<int64_t>(100, done_ * 100 / size_)) : -1;
      a_.view_.amount = AmountText(done_, size_);
      // Time left is over the whole queue: bytes of earlier files plus this one against total_,
      // with elapsed at least 1 to avoid dividing by zero.
      a_.view_.timeLeft = TimeLeftText(a_.total_, a_.transferredBefore_ + done_, std::max<int64_t>(elapsed, 1));
      a_.shared_.setProgress(a_.view_);
    }
    return !cancelled_;
  }

  int64_t done() const { return done_; }
  int error() const { return errno_; }

 private:
  Attempt& a_;
  int fd_;
  int64_t size_;
  std::string name_;
  int64_t done_ = 0;
  int64_t shown_ = 0;
  int errno_ = 0;
};

Attempt::Outcome Attempt::fetch(const std::string& url, bool head, TransferSink& sink) {
  std::optional<UrlParts> first = net_.parseUrl(url);
  const std::string shown = ShownAddress(url);
  if (!first || (first->scheme != "http" && first->scheme != "https" && first->scheme != "ftp")) {
    return {fail(Fill(kBadAddress, shown))};
  }
  // A log-in written in the address is kept together with the server it names, so it is never sent
  // anywhere else.
  if (first->login) {
    login_ = std::move(first->login);
    loginOrigin_ = Origin(*first);
  }
  std::string current = first->plain;
  int32_t redirects = 0;
  for (;;) {
    std::optional<UrlParts> parts = net_.parseUrl(current);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https" && parts->scheme != "ftp")) {
      return {fail(Fill(kBadAddress, ShownAddress(current)))};
    }
    // A log-in is for the server it was given to, never for one a redirect names.
    const bool sameServer = login_ && Origin(*parts) == loginOrigin_;
    // Only the first hop shows connecting; later hops keep the redirected status.
    if (redirects == 0) shared_.setStatus(Fill(kConnecting, parts->host));
    TransferRequest request{parts->plain, head, sameServer ? &*login_ : nullptr, options_.connectTimeoutSeconds,
                            options_.stallSeconds};
    const TransferResult r = net_.perform(request, sink);
    // A cancel leaves an empty error, so nothing is reported as a failure.
    if (shared_.cancelled || r.outcome == TransferOutcome::Cancelled) return {fail("")};
    switch (r.outcome) {
      case TransferOutcome::ConnectFailed: return {fail(Fill(kCannotConnect, parts->host, r.error))};
      case TransferOutcome::Failed: return {fail(Fill(kCannotOpen, shown, r.error))};
      case TransferOutcome::WriteFailed: return {fail("")};  // the caller names the file
      default: break;
    }
    if (r.loginWanted) {
      // Answers 407 ask for the proxy's log-in. After an answer the same address is tried again
      // without counting a redirect, and the new log-in is bound to this server.
      std::optional<Login> answer = shared_.askLogin({parts->host, r.status == 407});
      if (!answer) return {fail(Fill(kLoginRefused, shown, parts->host))};
      login_ = std::move(answer);
      loginOrigin_ = Origin(*parts);
      continue;
    }
    if (IsRedirect(r.status) && !r.redirect.empty()) {
      // With maxRedirects 10, the eleventh redirect fails the fetch.
      if (++redirects > options_.maxRedirects) {
        return {fail(Fill(kTooManyRedirects, shown, std::to_string(options_.maxRedirects)))};
      }
      current = r.redirect;
      shared_.setStatus(Fill(kRedirected, ShownAddress(current)));
      continue;
    }
    // FTP has no 200 answer, so any FTP request that is answered counts as a success.
    if (parts->scheme == "ftp" || r.status == 200) return {true, r.contentLength};
    shared_.setStatus(std::to_string(r.status));
    return {fail(Fill(kBadAnswer, shown, std::to_string(r.status)))};
  }
}

// Done items count with the size actually received, so total_ stays the whole queue's size.
void Attempt::recountTotal() {
  total_ = 0;
  for (const DownloadItem& item : queue_.items()) {
    if (item.size <= 0) {
      total_ = -1;
      return;
    }
    total_ += item.size;
  }
}

bool Attempt::download(DownloadItem& item) {
  namespace fs = std::filesystem;
  const fs::path target(item.localFile);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // A hidden name in the target's own folder keeps the final rename on one file system. Example:
  // dir/a.zip is written as dir/.a.zip. followed by six random characters.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(Fill(kCannotCreate, item.localFile, std::strerror(errno)));

  std::optional<UrlParts> parts = net_.parseUrl(item.url);
  shared_.setProgress(view_);
  FileBody body(*this, fd, item.size, parts ? parts->fileName : ShownAddress(item.url));
  const Outcome outcome = fetch(item.url, false, body);
  bool ok = outcome.ok;
  // A write failure replaces fetch's empty error with one that names the file.
  if (!ok && body.error() != 0) fail(Fill(kCannotWrite, item.localFile, std::strerror(body.error())));
  if (ok) fchmod(fd, 0644);  // mkostemp's file is the owner's alone
  // A close failure is reported only if nothing failed before, so the first error is kept.
  if (::close(fd) != 0 && ok) ok = fail(Fill(kCannotWrite, item.localFile, std::strerror(errno)));
  if (ok && std::rename(temp.c_str(), item.localFile.c_str()) != 0) {
    ok = fail(Fill(kCannotCreate, item.localFile, std::strerror(errno)));
  }
  // Any failure removes the partial temporary file and leaves the target untouched.
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The item's size becomes the bytes actually received.
  item.size = body.done();
  item.done = true;
  transferredBefore_ += body.done();
  return true;
}

void Attempt::run() {
  // An error left from an earlier attempt is cleared.
  shared_.setError("");
  auto& items = queue_.items();
  view_.fileCount = queue_.pending();
  shared_.setStatus(std::string(kGettingSizes));
  shared_.setProgress(view_);
  for (DownloadItem& item : items) {
    if (shared_.cancelled) return;
    // Only items still marked kSizeNotAskedYet are asked; a failed size request leaves that marker
    // and counts as no failure.
    if (item.done || item.size != kSizeNotAskedYet) continue;
    Body nothing(shared_.cancelled);
    const Outcome sized = fetch(item.url, true, nothing);
    if (sized.ok && sized.contentLength > 0) item.size = sized.contentLength;
    if (shared_.cancelled) return;
  }
  shared_.setError("");  // a size that could not be told is no failure
  recountTotal();
  // The clock restarts here, so the size requests do not slow the time-left estimate.
  start_ = Clock::now();
  for (DownloadItem& item : items) {
    if (item.done) continue;
    if (shared_.cancelled) return;
    ++view_.fileNumber;
    view_.percent = item.size > 0 ? 0 : -1;
    view_.amount.clear();
    view_.timeLeft.clear();
    // The first failure ends the pass, leaving finished false.
    if (!download(item)) return;
    view_.percent = 100;
    view_.amount = AmountText(item.size, item.size);
    shared_.setProgress(view_);
    recountTotal();
  }
  // Only a pass where every item completed reaches this point.
  shared_.retryAllowed = false;
  shared_.finished = true;
}

}  // namespace

// Each call builds a fresh Attempt, so log-ins and progress counters do not outlive the call.
void DownloadAll(DownloadQueue& queue, const NetModule& net, const DownloadOptions& options, DownloadShared& shared) {
  Attempt(queue, net, options, shared).run();
}

}  // namespace ksx
