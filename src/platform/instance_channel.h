#pragma once
// Between player instances of one user: who runs a package that wants one instance,
// and the hand-over of a second start's command line to the running one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

struct InstanceRequest {
  std::string sender;              // the sending player's executable file name
  std::vector<std::string> args;   // its command-line arguments, paths made absolute
  friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

enum class InstanceLock {
  Acquired,   // this process is the instance; requests of later starts arrive here
  Held,       // another instance of this user holds it
  Unavailable,  // no lock could be made; run as if alone
};

class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;
  virtual InstanceLock acquire(std::string_view instanceId) = 0;
  // Hands the request to the instance holding `instanceId`; true when it took it.
  virtual bool send(std::string_view instanceId, const InstanceRequest& request) = 0;
  // The oldest request that arrived, without waiting.
  virtual std::optional<InstanceRequest> takeRequest() = 0;
  // Called (from another thread) whenever a request arrives, e.g. to wake the loop.
  virtual void setNotify(std::function<void()> notify) = 0;
};

}  // namespace ksx
