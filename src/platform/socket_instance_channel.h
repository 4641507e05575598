#pragma once
// Instances of one user meet through a lock file and a Unix-domain socket in a private
// folder: the lock holder listens, a later start connects and hands over its request.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/instance_channel.h"

namespace ksx {

class SocketInstanceChannel final : public InstanceChannel {
 public:
  // Requests larger than this are refused by both sides.
  static constexpr size_t kMaxMessageBytes = 256 * 1024;

  // `folder` holds the lock and the socket; it is made with mode 0700 when missing.
  explicit SocketInstanceChannel(std::string folder);
  ~SocketInstanceChannel() override;
  SocketInstanceChannel(const SocketInstanceChannel&) = delete;
  SocketInstanceChannel& operator=(const SocketInstanceChannel&) = delete;

  // $XDG_RUNTIME_DIR/ksxplayer, or /tmp/ksxplayer-<uid> without a runtime folder.
  static std::string DefaultFolder(const std::function<const char*(const char*)>& env);

  InstanceLock acquire(std::string_view instanceId) override;
  bool send(std::string_view instanceId, const InstanceRequest& request) override;
  std::optional<InstanceRequest> takeRequest() override;
  void setNotify(std::function<void()> notify) override;

  // The socket a holder of `instanceId` listens on (for tests that talk to it directly).
  std::string socketPath(std::string_view instanceId) const;

 private:
  bool preparedFolder();
  void listen();
  void serve(int connection);

  std::string folder_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::string listenPath_;
  std::thread listener_;
  std::mutex mutex_;
  std::deque<InstanceRequest> requests_;
  std::function<void()> notify_;
};

// The wire form of a request, exposed for its tests. Decoding refuses anything that
// is not exactly one well-formed request within kMaxMessageBytes.
std::string EncodeInstanceRequest(const InstanceRequest& request);
std::optional<InstanceRequest> DecodeInstanceRequest(std::string_view message);

}  // namespace ksx
