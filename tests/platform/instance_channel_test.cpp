/*
 * Exercises the socket-based single-instance channel: one channel acquires a per-id lock in a
 * folder, later channels find it held and hand their request to the holder over a local stream
 * socket, and the holder queues requests for takeRequest and calls its notify callback. Helpers
 * poll for arrival and push raw bytes past the encoder to check that malformed frames are dropped
 * unacknowledged. Other tests cover the wire encoding and its size bound, handover across a real
 * fork, the folder's permissions and type, how ids become socket file names, and how the default
 * folder is chosen from the environment.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/socket_instance_channel.h"
#include "platform_test_support.h"

namespace ksx {
namespace {

using test::ScratchFolder;

// One id shared by the channels in each test, so they all contend for the same lock and socket.
const char* kId = "{6B29FC40-CA47-1067-B31D-00DD010662DA}";

InstanceRequest SampleRequest() {
  // Covers a space and quotes in a path, an empty argument, an embedded newline, a byte above 0x7F
  // and a 3000-byte argument, so the round trip cannot rely on text framing.
  return {"player", {"/home/u/My Docs/a \"b\".ksd", "", "line\nbreak", "caf\xE9", std::string(3000, 'x')}};
}

// Waits for a request to arrive on another thread (for as long as a loaded machine may need).
std::optional<InstanceRequest> AwaitRequest(InstanceChannel& channel) {
  // 2000 tries of 10 ms bound the wait at about 20 seconds; takeRequest is polled because the
  // request lands on the holder's own thread.
  for (int i = 0; i < 2000; ++i) {
    if (auto r = channel.takeRequest()) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// Sends raw bytes to the holder; true when it acknowledged them.
bool SendRaw(const std::string& socketPath, const std::string& bytes) {
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // addr is zero-initialised and at most sizeof sun_path - 1 bytes are copied, so the path stays
  // NUL-terminated even if truncated.
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(s);
    return false;
  }
  (void)!write(s, bytes.data(), bytes.size());
  shutdown(s, SHUT_WR);  // a short message must not keep the holder waiting
  char ack = 0;
  // The holder writes one byte only for a message it accepted; for a malformed one it closes
  // without writing, so read returns 0 and this yields false.
  bool acked = read(s, &ack, 1) == 1;
  close(s);
  return acked;
}

TEST(SocketInstanceChannel, SecondStartHandsItsRequestToTheHolder) {
  ScratchFolder dir;
  std::string folder = dir.file("run");
  // Both channels use the same folder, so the second one sees the lock the first one takes.
  SocketInstanceChannel first(folder), second(folder);
  std::atomic<int> notified{0};
  first.setNotify([&] { ++notified; });

  ASSERT_EQ(first.acquire(kId), InstanceLock::Acquired);
  EXPECT_EQ(second.acquire(kId), InstanceLock::Held);
  ASSERT_TRUE(second.send(kId, SampleRequest()));
  EXPECT_EQ(AwaitRequest(first), SampleRequest());
  EXPECT_EQ(notified.load(), 1);
  EXPECT_FALSE(first.takeRequest());

  struct stat st{};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // Acquiring creates the run folder and limits it to the owner: read, write and search, nothing
  // for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SocketInstanceChannel, SendingToNobodyFailsAtOnce) {
  ScratchFolder dir;
  SocketInstanceChannel channel(dir.file("run"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(channel.send(kId, SampleRequest()));
  // Sending with no holder must report failure well before the 20-second window AwaitRequest would
  // allow.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));  // did not hang
}

TEST(SocketInstanceChannel, MalformedMessagesAreIgnored) {
  ScratchFolder dir;
  SocketInstanceChannel holder(dir.file("run")), other(dir.file("run"));
  ASSERT_EQ(holder.acquire(kId), InstanceLock::Acquired);
  std::string good = EncodeInstanceRequest({"p", {"a"}});
  // Keeps the four-byte magic and puts a very large value in the next four bytes, where the length
  // field goes.
  std::string hugeLength = good.substr(0, 4) + std::string("\xFF\xFF\xFF\x7F", 4);
  std::string manyArgs = good;
  // The offset 4 + 4 + 4 + 1 passes over the magic, the length, the name's length and the one-byte
  // name "p".
  manyArgs[4 + 4 + 4 + 1] = '\x7F';  // argument count far beyond the bytes sent
  const std::map<std::string, std::string> bad = {
      {"empty", ""},
      {"wrong magic", "XXXX" + good.substr(4)},
      {"length past the end", good.substr(0, good.size() - 1)},
      {"length beyond the bound", hugeLength},
      {"count beyond the bytes", manyArgs},
      {"trailing byte", good.substr(0, 4) + std::string(1, char(good.size() - 7)) + good.substr(5) + "z"},
  };
  for (const auto& [name, bytes] : bad) {
    // Each bad frame must go unacknowledged and leave nothing queued; name labels the failing
    // case.
    EXPECT_FALSE(SendRaw(holder.socketPath(kId), bytes)) << name;
    EXPECT_FALSE(holder.takeRequest()) << name;
  }
  // The holder still serves well-formed requests afterwards.
  EXPECT_TRUE(SendRaw(holder.socketPath(kId), good));
  // One raw frame and one from a real sender, taken in arrival order below, show the listener
  // survived every bad frame.
  EXPECT_TRUE(other.send(kId, {"p", {"b"}}));
  EXPECT_EQ(AwaitRequest(holder), (InstanceRequest{"p", {"a"}}));
  EXPECT_EQ(AwaitRequest(holder), (InstanceRequest{"p", {"b"}}));
}

TEST(SocketInstanceChannel, WireFormRoundTripsAndRefusesOversize) {
  InstanceRequest r = SampleRequest();
  EXPECT_EQ(DecodeInstanceRequest(EncodeInstanceRequest(r)), r);
  EXPECT_EQ(DecodeInstanceRequest(EncodeInstanceRequest({})), InstanceRequest{});
  // One argument of exactly kMaxMessageBytes plus the framing goes past the bound, so decoding the
  // encoded form fails.
  InstanceRequest big{"p", {std::string(SocketInstanceChannel::kMaxMessageBytes, 'x')}};
  EXPECT_FALSE(DecodeInstanceRequest(EncodeInstanceRequest(big)));
  ScratchFolder dir;
  SocketInstanceChannel holder(dir.file("run")), other(dir.file("run"));
  ASSERT_EQ(holder.acquire(kId), InstanceLock::Acquired);
  // The sender refuses the oversized request too, so it is never delivered.
  EXPECT_FALSE(other.send(kId, big));
}

// A real second process holds the lock; when it ends, the lock is free again.
TEST(SocketInstanceChannel, HandOverBetweenProcesses) {
  ScratchFolder dir;
  std::string folder = dir.file("run");
  int toParent[2];
  ASSERT_EQ(pipe(toParent), 0);
  // The child takes the lock and reports 'R' (acquired) or 'F' over the pipe, then waits for one
  // request.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(toParent[0]);
    std::string reply;
    {
      SocketInstanceChannel holder(folder);
      char ready = holder.acquire(kId) == InstanceLock::Acquired ? 'R' : 'F';
      (void)!write(toParent[1], &ready, 1);
      // The holder sits in an inner scope so that it is destroyed, releasing lock and socket,
      // before the reply is written and the child exits.
      if (auto r = AwaitRequest(holder)) reply = EncodeInstanceRequest(*r);
    }
    (void)!write(toParent[1], reply.data(), reply.size());
    _exit(0);
  }
  // The parent must close its copy of the write end, or the read loop below would never see
  // end-of-file.
  close(toParent[1]);
  char ready = 0;
  ASSERT_EQ(read(toParent[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'R');

  SocketInstanceChannel second(folder);
  EXPECT_EQ(second.acquire(kId), InstanceLock::Held);
  EXPECT_TRUE(second.send(kId, SampleRequest()));
  std::string received;
  char buf[4096];
  // Reads until end-of-file, which comes only once the child has exited, so the holder is gone by
  // then.
  for (ssize_t n; (n = read(toParent[0], buf, sizeof buf)) > 0;) received.append(buf, size_t(n));
  close(toParent[0]);
  int status = 0;
  // The child is reaped before the takeover below, so no live process holds the lock any more.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(DecodeInstanceRequest(received), SampleRequest());

  // The holder is gone: this process takes over and is reachable in turn.
  SocketInstanceChannel successor(folder), third(folder);
  // With the old holder gone the lock is free again, and the new holder's socket is reachable by a
  // later sender.
  ASSERT_EQ(successor.acquire(kId), InstanceLock::Acquired);
  EXPECT_TRUE(third.send(kId, {"p", {"again"}}));
  EXPECT_EQ(AwaitRequest(successor), (InstanceRequest{"p", {"again"}}));
}

TEST(SocketInstanceChannel, FolderMustBePrivateAndOurs) {
  ScratchFolder dir;
  std::string loose = dir.file("loose");
  ASSERT_EQ(mkdir(loose.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, so chmod is what actually makes the folder open to all.
  chmod(loose.c_str(), 0777);
  SocketInstanceChannel tightened(loose);
  EXPECT_EQ(tightened.acquire(kId), InstanceLock::Acquired);
  struct stat st{};
  ASSERT_EQ(stat(loose.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::string link = dir.file("link");
  ASSERT_EQ(symlink(loose.c_str(), link.c_str()), 0);
  // A symbolic link to a folder is refused rather than followed, though the linked folder itself
  // is usable.
  EXPECT_EQ(SocketInstanceChannel(link).acquire("{x}"), InstanceLock::Unavailable);
  test::WriteFile(dir.file("file"), "");
  // A regular file in the folder's place also yields Unavailable.
  EXPECT_EQ(SocketInstanceChannel(dir.file("file")).acquire("{x}"), InstanceLock::Unavailable);
}

TEST(SocketInstanceChannel, IdsBecomeSafeFileNames) {
  ScratchFolder dir;
  SocketInstanceChannel channel(dir.file("run"));
  EXPECT_EQ(channel.socketPath("{AB-12}"), dir.file("run") + "/{AB-12}.sock");
  // Dot, slash and space are percent-encoded, so an id cannot climb out of the folder or split the
  // name.
  EXPECT_EQ(channel.socketPath("../x y"), dir.file("run") + "/%2e%2e%2fx%20y.sock");
  std::string longId(200, 'a');
  std::string hashed = channel.socketPath(longId);
  EXPECT_LT(hashed.size(), dir.file("run").size() + 30);
  EXPECT_NE(hashed, channel.socketPath(std::string(199, 'a')));
  // Even a hostile id gives a working lock inside the folder.
  EXPECT_EQ(channel.acquire("../../escape"), InstanceLock::Acquired);
  // The lock file for a hostile id stays inside the run folder and does not appear beside it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/escape.lock"));
}

TEST(SocketInstanceChannel, DefaultFolderPrefersTheRuntimeFolder) {
  std::map<std::string, const char*> env;
  // The lookup replaces getenv, so the test decides which variables exist without touching the
  // real environment.
  auto lookup = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second;
  };
  // Without XDG_RUNTIME_DIR the folder falls back to a per-user name under /tmp built from the
  // effective user id.
  EXPECT_EQ(SocketInstanceChannel::DefaultFolder(lookup), "/tmp/ksxplayer-" + std::to_string(geteuid()));
  env["XDG_RUNTIME_DIR"] = "/run/user/1000";
  EXPECT_EQ(SocketInstanceChannel::DefaultFolder(lookup), "/run/user/1000/ksxplayer");
}

}  // namespace
}  // namespace ksx
