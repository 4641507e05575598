#pragma once
// A small HTTP server on the loopback address for the download tests and benchmark:
// each request is answered by a function the test gives, one thread a connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ksx::test {

struct HttpRequest {
  std::string method, path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int64_t declaredLength = -1;  // the Content-Length sent, when not the body's
  int64_t generatedBytes = 0;   // a body of this many bytes instead of `body`
  bool noLength = false;        // no Content-Length: the body ends with the connection
  int stallMs = 0;              // wait this long before answering (until the server stops)
  int trickleMs = 0;            // after each 1 KB of a generated body
};

inline HttpReply Reply(int status, std::vector<std::pair<std::string, std::string>> headers = {}, std::string body = {}) {
  HttpReply reply;
  reply.status = status;
  reply.headers = std::move(headers);
  reply.body = std::move(body);
  return reply;
}

class HttpTestServer {
 public:
  using Route = std::function<HttpReply(const HttpRequest&)>;

  explicit HttpTestServer(Route route) : route_(std::move(route)) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(listen_, 16);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~HttpTestServer() {
    stop_ = true;
    acceptor_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
    ::close(listen_);
  }

  int port() const { return port_; }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }
  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  bool waitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void pause(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0 && !stop_) {
      const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n, size -= size_t(n);
    }
    return size == 0;
  }

  void acceptLoop() {
    while (waitReadable(listen_)) {
      const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, fd] {
        serve(fd);
        ::close(fd);
      });
    }
  }

  void serve(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!waitReadable(fd)) return;
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, size_t(n));
    }
    HttpRequest request;
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    request.method = first.substr(0, first.find(' '));
    request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    for (size_t at = lineEnd + 2; at < head.size();) {
      const size_t end = head.find("\r\n", at);
      const std::string line = head.substr(at, end - at);
      at = end + 2;
      const size_t colon = line.find(':');
      if (line.empty() || colon == std::string::npos) break;
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const HttpReply reply = route_(request);
    pause(reply.stallMs);
    if (stop_) return;
    const int64_t length = reply.generatedBytes ? reply.generatedBytes : int64_t(reply.body.size());
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " Whatever\r\nConnection: close\r\n";
    if (!reply.noLength) {
      answer += "Content-Length: " + std::to_string(reply.declaredLength >= 0 ? reply.declaredLength : length) + "\r\n";
    }
    for (const auto& [name, value] : reply.headers) answer += name + ": " + value + "\r\n";
    answer += "\r\n";
    if (!sendAll(fd, answer.data(), answer.size()) || request.method == "HEAD") return;
    if (!reply.generatedBytes) {
      sendAll(fd, reply.body.data(), reply.body.size());
      return;
    }
    static const std::string block(256 * 1024, 'k');
    const size_t step = reply.trickleMs ? 1024 : block.size();
    for (int64_t sent = 0; sent < length && !stop_;) {
      const size_t n = size_t(std::min<int64_t>(int64_t(step), length - sent));
      if (!sendAll(fd, block.data(), n)) return;
      sent += int64_t(n);
      if (reply.trickleMs) pause(reply.trickleMs);
    }
  }

  Route route_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<HttpRequest> requests_;
};

}  // namespace ksx::test
