#pragma once
// One network request at a time, as the download manager needs it: redirects are
// answered, not followed, so that the manager counts them, shows them and decides
// where a log-in may go. The libcurl side lives in libksx_net.so; nothing here names
// the library.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/login.h"

namespace ksx {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;
  int32_t port = 0;        // the one connected to
  std::optional<Login> login;  // written in the address itself
  std::string plain;       // the address without user name or password
  std::string fileName;    // the last part of the path
};

struct TransferRequest {
  std::string url;  // without user name or password
  bool headOnly = false;
  const Login* login = nullptr;  // sent only when set
  int32_t connectTimeoutSeconds = 30;
  int32_t stallSeconds = 60;  // a request that moves no byte this long ends
};

// Where the body of a successful answer goes, and who may cancel.
class TransferSink {
 public:
  virtual ~TransferSink() = default;
  // False when the data cannot be kept (the transfer then ends as WriteFailed).
  virtual bool write(const char* data, size_t size) = 0;
  // Called often, also while nothing arrives; false cancels. `total` is -1 when unknown.
  virtual bool keepGoing(int64_t done, int64_t total) = 0;
};

enum class TransferOutcome { Answered, ConnectFailed, Failed, Cancelled, WriteFailed };

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::Failed;
  int32_t status = 0;          // the server's answer code (HTTP status, or the FTP reply)
  bool loginWanted = false;    // 401, 407, or an FTP log-in refused
  std::string redirect;        // for a redirect: the absolute address it names
  int64_t contentLength = -1;  // -1: not known
  std::string error;           // why it failed, without any user name or password
};

struct NetModule {
  // None for an address that does not parse.
  std::optional<UrlParts> (*parseUrl)(const std::string& url);
  // Only http, https and ftp are ever contacted; certificates are checked. The body
  // reaches the sink only for a successful answer (HTTP 200, or FTP).
  TransferResult (*perform)(const TransferRequest& request, TransferSink& sink);
};

// The module's table, loaded on first use; null when it cannot be loaded.
const NetModule* LoadNetModule(std::string* error = nullptr);

}  // namespace ksx
