/*
 * Lets one instance per id own a lock file and a Unix-domain socket in a private folder, and lets
 * later starts hand their requests to it. acquire prepares the folder, takes an exclusive flock on
 * the stem's .lock file, binds the .sock file and starts a listener thread. send connects to that
 * socket and retries while the lock is held but the socket is not ready yet. The listener serves
 * one connection at a time: it checks the peer's uid, reads the header and body, queues the
 * decoded request under mutex_, runs the notify callback and writes a one-byte acknowledgement.
 * takeRequest drains that queue from another thread.
 */
#include "platform/socket_instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/hash.h"

namespace ksx {
namespace {

constexpr char kMagic[4] = {'K', 'S', 'X', 'I'};
constexpr int kIoTimeoutMs = 2000;
constexpr int kConnectPatienceMs = 3000;  // the holder may still be setting up its socket

// Appends v as four little-endian bytes; e.g. 0x01020304 becomes the bytes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// On fewer than four bytes it returns false and leaves `in` unchanged.
bool GetU32(std::string_view& in, uint32_t& v) {
  if (in.size() < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[size_t(i)])) << (8 * i);
  in.remove_prefix(4);
  return true;
}

// When the length is too large, its four bytes stay consumed, so a caller must give up on false,
// as both callers here do.
bool GetText(std::string_view& in, std::string& out) {
  uint32_t n = 0;
  if (!GetU32(in, n) || n > in.size()) return false;
  out.assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}

// A file name for the id: safe characters kept, the rest hex-escaped; long ids hashed
// so the socket path stays within the address limit.
std::string FileStem(std::string_view id) {
  std::string stem;
  for (char c : id) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
        c == '_' || c == '{' || c == '}') {
      stem += c;
    } else {
      // '%' is not in the kept set, so it is escaped too and two different ids never share an
      // escaped stem; e.g. '/' becomes %2f.
      static constexpr char kHex[] = "0123456789abcdef";
      stem += '%';
      stem += kHex[u >> 4];
      stem += kHex[u & 0xF];
    }
  }
  // E.g. an id of 20 spaces escapes to 60 characters and so becomes "id-" plus the hash of its raw
  // bytes.
  if (stem.empty() || stem.size() > 48) {
    stem = "id-" + HashHex(std::span(reinterpret_cast<const uint8_t*>(id.data()), id.size()));
  }
  return stem;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // A path that would fill sun_path is refused, which keeps room for the terminating zero that the
  // memset left.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// Both ends use this check: the kernel reports the connected peer's credentials, and only a uid
// equal to this process's effective uid passes.
bool SameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

void SetTimeouts(int fd, int ms) {
  // E.g. 2000 ms gives 2 s and 0 µs, and 2500 ms gives 2 s and 500000 µs.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A closed peer (0) or any error other than EINTR fails, and so does a timeout set by SetTimeouts.
bool ReadExact(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool WriteExact(int fd, const char* data, size_t size) {
  while (size > 0) {
    // With MSG_NOSIGNAL, a peer that has hung up gives EPIPE instead of SIGPIPE.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Whether some instance holds the lock file (it may still be opening its socket).
bool Held(const std::string& lockPath) {
  int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A shared probe lock fails with EWOULDBLOCK only while the exclusive lock from acquire is
  // taken; a probe that succeeds is dropped again by close. A missing file counts as not held.
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace

// E.g. sender "a" with no arguments gives a 9-byte body (4+1+4) and a 17-byte message.
std::string EncodeInstanceRequest(const InstanceRequest& request) {
  std::string body;
  PutU32(body, uint32_t(request.sender.size()));
  body += request.sender;
  PutU32(body, uint32_t(request.args.size()));
  for (const std::string& a : request.args) {
    PutU32(body, uint32_t(a.size()));
    body += a;
  }
  std::string message(kMagic, sizeof kMagic);
  PutU32(message, uint32_t(body.size()));
  return message + body;
}

std::optional<InstanceRequest> DecodeInstanceRequest(std::string_view message) {
  if (message.size() > SocketInstanceChannel::kMaxMessageBytes) return std::nullopt;
  if (message.size() < 8 || message.substr(0, 4) != std::string_view(kMagic, 4)) return std::nullopt;
  message.remove_prefix(4);
  uint32_t bodySize = 0;
  // The declared size must equal exactly what follows the 8-byte header.
  if (!GetU32(message, bodySize) || bodySize != message.size()) return std::nullopt;
  InstanceRequest request;
  uint32_t count = 0;
  if (!GetText(message, request.sender) || !GetU32(message, count)) return std::nullopt;
  // Refusing a count that could never fit keeps a huge count from driving a long loop.
  if (count > message.size() / 4) return std::nullopt;  // each argument needs its length
  for (uint32_t i = 0; i < count; ++i) {
    std::string arg;
    if (!GetText(message, arg)) return std::nullopt;
    request.args.push_back(std::move(arg));
  }
  // Trailing bytes make the message invalid, so each message decodes to exactly one request.
  if (!message.empty()) return std::nullopt;
  return request;
}

SocketInstanceChannel::SocketInstanceChannel(std::string folder) : folder_(std::move(folder)) {}

SocketInstanceChannel::~SocketInstanceChannel() {
  // The pipe byte wakes listen's poll. The join happens before any descriptor it polls is closed.
  if (listener_.joinable()) {
    char c = 'q';
    while (write(wakePipe_[1], &c, 1) < 0 && errno == EINTR) {
    }
    listener_.join();
  }
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(listenPath_.c_str());  // still ours: the lock is released only below
  }
  for (int fd : wakePipe_) {
    if (fd >= 0) close(fd);
  }
  if (lockFd_ >= 0) close(lockFd_);
}

std::string SocketInstanceChannel::DefaultFolder(const std::function<const char*(const char*)>& env) {
  const char* runtime = env("XDG_RUNTIME_DIR");
  // Only an absolute runtime path is used; otherwise preparedFolder checks ownership of the /tmp
  // folder.
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/ksxplayer";
  return "/tmp/ksxplayer-" + std::to_string(geteuid());
}

std::string SocketInstanceChannel::socketPath(std::string_view instanceId) const {
  return folder_ + "/" + FileStem(instanceId) + ".sock";
}

// The folder must be a real folder of ours that nobody else can enter; in /tmp
// someone else may have made it first.
bool SocketInstanceChannel::preparedFolder() {
  if (folder_.empty()) return false;
  // An existing path is accepted here. lstat does not follow a symlink, so a link in its place
  // fails the directory check.
  if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (lstat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // Group and other bits are removed, and a chmod that fails refuses the folder.
  if ((st.st_mode & 0077) != 0 && chmod(folder_.c_str(), 0700) != 0) return false;
  return true;
}

InstanceLock SocketInstanceChannel::acquire(std::string_view instanceId) {
  // Once held, the lock stays until the destructor, so a repeated call just reports success.
  if (lockFd_ >= 0) return InstanceLock::Acquired;
  if (!preparedFolder()) return InstanceLock::Unavailable;
  std::string stem = folder_ + "/" + FileStem(instanceId);
  std::string lockPath = stem + ".lock";
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceLock::Unavailable;
  // EWOULDBLOCK means another instance holds the lock; any other error means Unavailable.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? InstanceLock::Held : InstanceLock::Unavailable;
  }
  lockFd_ = fd;

  // Without a socket this instance still runs; later starts just cannot reach it.
  sockaddr_un addr;
  std::string path = stem + ".sock";
  if (!FillAddress(path, addr)) return InstanceLock::Acquired;
  unlink(path.c_str());  // a socket left by a holder that died
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return InstanceLock::Acquired;
  // These steps stop at the first failure. Any failure removes the half-made socket file but keeps
  // the lock.
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
      ::listen(s, 8) != 0 || pipe2(wakePipe_, O_CLOEXEC) != 0) {
    close(s);
    unlink(path.c_str());
    return InstanceLock::Acquired;
  }
  listenFd_ = s;
  listenPath_ = path;
  // The thread starts only after listenFd_, listenPath_ and wakePipe_ are set, and they stay
  // unchanged until the destructor joins it.
  listener_ = std::thread([this] { listen(); });
  return InstanceLock::Acquired;
}

// Connections are served one after another on this thread, so a slow sender delays the next one by
// up to the I/O timeout.
void SocketInstanceChannel::listen() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The pipe is checked first, so a wake-up ends the thread even when a connection is waiting.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        serve(c);
        close(c);
      }
    }
  }
}

// One request per connection, acknowledged with one byte; anything else is dropped.
void SocketInstanceChannel::serve(int connection) {
  if (!SameUser(connection)) return;
  SetTimeouts(connection, kIoTimeoutMs);
  char header[8];
  if (!ReadExact(connection, header, sizeof header)) return;
  std::string_view h(header, sizeof header);
  if (h.substr(0, 4) != std::string_view(kMagic, 4)) return;
  h.remove_prefix(4);
  uint32_t bodySize = 0;
  GetU32(h, bodySize);
  // With the 262144-byte limit, the body may be at most 262136 bytes.
  if (bodySize > kMaxMessageBytes - sizeof header) return;
  std::string message(header, sizeof header);
  message.resize(sizeof header + bodySize);
  if (!ReadExact(connection, message.data() + sizeof header, bodySize)) return;
  std::optional<InstanceRequest> request = DecodeInstanceRequest(message);
  if (!request) return;
  // notify_ is copied under the lock and called outside it, so the callback may call takeRequest
  // or setNotify without deadlocking on mutex_.
  std::function<void()> notify;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(*request));
    notify = notify_;
  }
  if (notify) notify();  // before the acknowledgement: a sender that got it was heard
  char ack = 'K';
  WriteExact(connection, &ack, 1);
}

bool SocketInstanceChannel::send(std::string_view instanceId, const InstanceRequest& request) {
  std::string message = EncodeInstanceRequest(request);
  if (message.size() > kMaxMessageBytes) return false;
  sockaddr_un addr;
  if (!FillAddress(socketPath(instanceId), addr)) return false;
  std::string lockPath = folder_ + "/" + FileStem(instanceId) + ".lock";
  // Only ENOENT, ECONNREFUSED and EAGAIN are retried, every 50 ms, and only while the lock is held
  // and the 3 s deadline is ahead. This covers a holder that has locked but not yet listens.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectPatienceMs);
  for (;;) {
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      SetTimeouts(s, kIoTimeoutMs);
      char ack = 0;
      // Success needs the same-user peer, the whole message written and a 'K' back, which serve
      // sends only after queuing the request.
      bool ok = SameUser(s) && WriteExact(s, message.data(), message.size()) && ReadExact(s, &ack, 1) &&
                ack == 'K';
      close(s);
      return ok;
    }
    int error = errno;
    close(s);
    if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) || !Held(lockPath) ||
        std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    usleep(50'000);
  }
}

// Requests come out oldest first; nullopt when none is queued.
std::optional<InstanceRequest> SocketInstanceChannel::takeRequest() {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  InstanceRequest r = std::move(requests_.front());
  requests_.pop_front();
  return r;
}

void SocketInstanceChannel::setNotify(std::function<void()> notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
}

}  // namespace ksx
