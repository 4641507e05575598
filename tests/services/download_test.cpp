#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>

#include "cli/run_program.h"
#include "services/download_dialog.h"
#include "services/download_texts.h"
#include "services/http_test_server.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::HttpReply;
using test::HttpRequest;
using test::HttpTestServer;
using test::Reply;

// The user at the dialog: answers log-ins and retries from lists, cancels when told,
// and keeps everything the dialog showed.
class ScriptedUi final : public DownloadUi {
 public:
  std::deque<std::optional<Login>> logins;
  std::deque<bool> retries;
  std::function<bool(const DownloadView&)> cancelWhen;
  std::vector<DownloadView> views;
  std::vector<std::string> errors;
  std::vector<std::string> loginServers;

  void show(const DownloadView& view) override { views.push_back(view); }
  bool cancelPressed() override { return cancelWhen && !views.empty() && cancelWhen(views.back()); }
  bool confirmCancel() override { return true; }
  std::optional<Login> askLogin(const LoginPrompt& prompt) override {
    loginServers.push_back(prompt.server);
    if (logins.empty()) return std::nullopt;
    std::optional<Login> answer = logins.front();
    logins.pop_front();
    return answer;
  }
  bool askRetry(const std::string& error, bool) override {
    errors.push_back(error);
    if (retries.empty()) return false;
    const bool again = retries.front();
    retries.pop_front();
    return again;
  }
  void wait(int32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

  // Every text the dialog showed or said.
  std::string everything() const {
    std::string all;
    for (const DownloadView& v : views) all += v.status + "|" + v.amount + "|" + v.timeLeft + "\n";
    for (const std::string& e : errors) all += e + "\n";
    return all;
  }
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::ScratchFolder("services");
    std::string why;
    net_ = LoadNetModule(&why);
    ASSERT_NE(net_, nullptr) << why;
  }
  DownloadReport run(DownloadQueue& queue, ScriptedUi& ui, DownloadOptions options = {}) {
    return RunDownloadDialog(queue, *net_, ui, options);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // Only the files named: no temporary leftovers.
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  const NetModule* net_ = nullptr;
};

TEST_F(DownloadTest, FilesArriveWithTheirSizesAskedFirstAndProgressShown) {
  HttpTestServer server([](const HttpRequest& r) {
    HttpReply reply;
    if (r.path == "/one.txt") reply.body = "first file";
    if (r.path == "/big.bin") reply.generatedBytes = 3 * 1024 * 1024 + 17;
    // Long enough for the once-a-second progress to show it.
    if (r.path == "/nolength") reply.generatedBytes = 64 * 1024, reply.trickleMs = 20, reply.noLength = true;
    return reply;
  });
  DownloadQueue queue;
  queue.add(server.url("/one.txt"), file("one.txt"));
  queue.add(server.url("/big.bin"), file("big.bin"));
  queue.add(server.url("/nolength"), file("nolength"));
  ScriptedUi ui;
  const DownloadReport report = run(queue, ui);
  ASSERT_EQ(report.end, DownloadEnd::Done) << report.error;
  EXPECT_EQ(test::ReadTextFile(dir_ / "one.txt"), "first file");
  EXPECT_EQ(fs::file_size(dir_ / "big.bin"), 3u * 1024 * 1024 + 17);
  EXPECT_EQ(fs::file_size(dir_ / "nolength"), 64u * 1024);
  EXPECT_EQ(folder(), (std::vector<std::string>{"big.bin", "nolength", "one.txt"}));
  EXPECT_EQ(queue.pending(), 0);
  EXPECT_EQ(queue.items()[1].size, 3 * 1024 * 1024 + 17);

  const std::vector<HttpRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 6u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(requests[i].method, "HEAD");
  EXPECT_EQ(requests[3].method, "GET");
  EXPECT_EQ(requests[3].header("user-agent"), "isxdl");
  EXPECT_EQ(ui.views.back().fileNumber, 3);
  EXPECT_EQ(ui.views.back().fileCount, 3);
  // The last file's size was never told: amounts alone, and no time left anywhere.
  bool untoldShown = false;
  for (const DownloadView& v : ui.views) {
    EXPECT_EQ(v.timeLeft, "");
    if (v.fileNumber == 3 && v.percent < 0 && !v.amount.empty()) {
      untoldShown = true;
      EXPECT_EQ(v.amount.find(" of "), std::string::npos) << v.amount;
    }
  }
  EXPECT_TRUE(untoldShown);
  EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DownloadTest, ANotFoundAnswerNamesTheCodeOffersRetryAndLeavesNoFile) {
  HttpTestServer server([](const HttpRequest&) { return Reply(404, {}, "no such thing"); });
  DownloadQueue queue;
  queue.add(server.url("/missing.cab"), file("missing.cab"));
  ScriptedUi ui;
  const DownloadReport report = run(queue, ui);
  EXPECT_EQ(report.end, DownloadEnd::Failed);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_NE(ui.errors[0].find("answered 404"), std::string::npos) << ui.errors[0];
  EXPECT_NE(ui.errors[0].find("/missing.cab"), std::string::npos);
  EXPECT_EQ(ui.views.back().status, "404");
  EXPECT_TRUE(folder().empty());
}

TEST_F(DownloadTest, RedirectsAreFollowedAndShownAndALoopEndsAfterTen) {
  HttpTestServer server([](const HttpRequest& r) {
    if (r.path == "/a") return Reply(302, {{"Location", "/b"}});
    if (r.path == "/b") {  // slow enough to be seen
      HttpReply reply = Reply(301, {{"Location", "c"}});
      reply.stallMs = 300;
      return reply;
    }
    if (r.path == "/c") return Reply(200, {}, "arrived");
    return Reply(302, {{"Location", "/loop"}});
  });
  DownloadQueue queue;
  queue.add(server.url("/a"), file("a.txt"));
  ScriptedUi ui;
  ASSERT_EQ(run(queue, ui).end, DownloadEnd::Done);
  EXPECT_EQ(test::ReadTextFile(dir_ / "a.txt"), "arrived");
  EXPECT_NE(ui.everything().find("Redirected to " + server.url("/b")), std::string::npos) << ui.everything();

  DownloadQueue loop;
  loop.add(server.url("/loop"), file("loop.txt"), 10);  // a size given: no HEAD
  ScriptedUi loopUi;
  const size_t before = server.requests().size();
  EXPECT_EQ(run(loop, loopUi).end, DownloadEnd::Failed);
  EXPECT_EQ(server.requests().size() - before, 11u);
  ASSERT_EQ(loopUi.errors.size(), 1u);
  EXPECT_NE(loopUi.errors[0].find("more than 10 redirects"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "loop.txt"));
}

// "user:secret" in Basic form.
constexpr const char* kAuthorization = "Basic dXNlcjpzZWNyZXQ=";

TEST_F(DownloadTest, ALogInIsAskedForAndTheAnswerNeverShows) {
  HttpTestServer server([](const HttpRequest& r) {
    if (r.header("authorization") != kAuthorization) return Reply(401, {{"WWW-Authenticate", "Basic realm=\"x\""}});
    return Reply(200, {}, "members only");
  });
  DownloadQueue queue;
  queue.add(server.url("/private.txt"), file("private.txt"), 12);
  ScriptedUi ui;
  ui.logins = {Login("user", "wrong"), Login("user", "secret")};
  ASSERT_EQ(run(queue, ui).end, DownloadEnd::Done);
  EXPECT_EQ(test::ReadTextFile(dir_ / "private.txt"), "members only");
  EXPECT_EQ(ui.loginServers, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
  EXPECT_EQ(ui.everything().find("secret"), std::string::npos);

  DownloadQueue declined;
  declined.add(server.url("/private.txt"), file("declined.txt"), 12);
  ScriptedUi declining;
  EXPECT_EQ(run(declined, declining).end, DownloadEnd::Failed);
  ASSERT_EQ(declining.errors.size(), 1u);
  EXPECT_NE(declining.errors[0].find("wants a user name and password"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "declined.txt"));
}

TEST_F(DownloadTest, ALogInInTheAddressGoesOnlyToItsOwnServer) {
  HttpTestServer other([](const HttpRequest&) { return Reply(200, {}, "elsewhere"); });
  HttpTestServer server([&other](const HttpRequest& r) {
    if (r.header("authorization") != kAuthorization) return Reply(401, {{"WWW-Authenticate", "Basic realm=\"x\""}});
    return Reply(302, {{"Location", other.url("/x", "localhost")}});
  });
  DownloadQueue queue;
  queue.add("http://user:secret@127.0.0.1:" + std::to_string(server.port()) + "/start", file("x.txt"), 9);
  ScriptedUi ui;
  ASSERT_EQ(run(queue, ui).end, DownloadEnd::Done) << ui.everything();
  EXPECT_EQ(test::ReadTextFile(dir_ / "x.txt"), "elsewhere");
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(other.requests()[0].header("authorization"), "");
  EXPECT_EQ(ui.everything().find("secret"), std::string::npos);
  EXPECT_TRUE(ui.loginServers.empty());
}

TEST_F(DownloadTest, AStalledServerFailsTheItemInBoundedTime) {
  HttpTestServer server([](const HttpRequest&) {
    HttpReply reply;
    reply.stallMs = 60'000;
    return reply;
  });
  DownloadQueue queue;
  queue.add(server.url("/slow"), file("slow"), 100);
  ScriptedUi ui;
  DownloadOptions options;
  options.stallSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run(queue, ui, options).end, DownloadEnd::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(folder().empty());
}

// The second file is larger than 4 GiB and trickles; cancelling it keeps the first.
TEST_F(DownloadTest, CancellingKeepsTheFilesDoneAndLeavesNoPartOfTheRest) {
  constexpr int64_t kHuge = 6LL << 30;
  HttpTestServer server([](const HttpRequest& r) {
    HttpReply reply;
    if (r.path == "/first") reply.body = "complete";
    if (r.path == "/huge") reply.generatedBytes = kHuge, reply.trickleMs = 2;
    return reply;
  });
  DownloadQueue queue;
  queue.add(server.url("/first"), file("first"));
  queue.add(server.url("/huge"), file("huge"));
  ScriptedUi ui;
  ui.cancelWhen = [](const DownloadView& v) { return v.fileNumber == 2 && !v.amount.empty(); };
  EXPECT_EQ(run(queue, ui).end, DownloadEnd::Cancelled);
  EXPECT_EQ(queue.items()[1].size, kHuge);
  EXPECT_NE(ui.views.back().amount.find(" of 6291456 KB ("), std::string::npos) << ui.views.back().amount;
  EXPECT_EQ(folder(), std::vector<std::string>{"first"});
  EXPECT_EQ(test::ReadTextFile(dir_ / "first"), "complete");
  EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DownloadTest, RetryAfterAFailureDownloadsWhatIsLeft) {
  std::atomic<int> gets{0};
  HttpTestServer server([&gets](const HttpRequest& r) {
    if (r.method == "GET" && r.path == "/flaky" && gets++ == 0) return Reply(503, {});
    return Reply(200, {}, r.path);
  });
  DownloadQueue queue;
  queue.add(server.url("/steady"), file("steady"), 7);
  queue.add(server.url("/flaky"), file("flaky"), 6);
  ScriptedUi ui;
  ui.retries = {true};
  ASSERT_EQ(run(queue, ui).end, DownloadEnd::Done);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_NE(ui.errors[0].find("503"), std::string::npos);
  EXPECT_EQ(test::ReadTextFile(dir_ / "flaky"), "/flaky");
  // The file done before the failure was not fetched again.
  int steadyGets = 0;
  for (const HttpRequest& r : server.requests()) steadyGets += r.method == "GET" && r.path == "/steady";
  EXPECT_EQ(steadyGets, 1);
}

// A file size limit stands in for a disk that fills.
TEST_F(DownloadTest, ADiskThatFillsFailsTheItemAndLeavesNoPartialFile) {
  HttpTestServer server([](const HttpRequest&) {
    HttpReply reply;
    reply.generatedBytes = 2 * 1024 * 1024;
    return reply;
  });
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 256 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  DownloadQueue queue;
  queue.add(server.url("/big"), file("big"), 2 * 1024 * 1024);
  ScriptedUi ui;
  const DownloadReport report = run(queue, ui);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(report.end, DownloadEnd::Failed);
  EXPECT_NE(report.error.find("Cannot write the file " + file("big")), std::string::npos) << report.error;
  EXPECT_TRUE(folder().empty());
}

TEST_F(DownloadTest, OnlyHttpHttpsAndFtpAddressesAreFetched) {
  DownloadQueue queue;
  queue.add("file:///etc/passwd", file("passwd"), 1);
  ScriptedUi ui;
  EXPECT_EQ(run(queue, ui).end, DownloadEnd::Failed);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_NE(ui.errors[0].find("not an http, https or ftp address"), std::string::npos);
  EXPECT_TRUE(folder().empty());
}

TEST(DownloadTexts, AmountsTimesAndAddressesAsShown) {
  EXPECT_EQ(AmountText(512 * 1024, 2048 * 1024), "512 KB of 2048 KB (25%)");
  EXPECT_EQ(AmountText(5LL << 30, 10LL << 30), "5242880 KB of 10485760 KB (50%)");
  EXPECT_EQ(AmountText(3000, 0), "2 KB");
  EXPECT_EQ(AmountText(3000, -1), "2 KB");
  EXPECT_EQ(TimeLeftText(1000, 100, 10), "0:01:30");
  EXPECT_EQ(TimeLeftText(10LL << 30, 1LL << 20, 2), "5:41:18");
  EXPECT_EQ(TimeLeftText(-1, 100, 10), "");
  EXPECT_EQ(TimeLeftText(1000, 0, 10), "");
  EXPECT_EQ(ShownAddress("http://user:pw@host/a@b"), "http://host/a@b");
  EXPECT_EQ(ShownAddress("ftp://a:b:c@host:21/f"), "ftp://host:21/f");
  EXPECT_EQ(ShownAddress("https://host/x?mail=a@b"), "https://host/x?mail=a@b");
}

}  // namespace
}  // namespace ksx
