// The entry table of libksx_net.so: every libcurl call of the player is here.
#include <curl/curl.h>
#include <string.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "services/net_transfer.h"

namespace ksx {
namespace {

void GlobalInit() {
  static std::once_flag once;
  // The global init runs once, and call_once keeps it to one call even when several threads parse
  // or transfer at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  // Any failure or missing part gives none; a present value is copied out and libcurl's copy is
  // freed.
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

std::optional<UrlParts> ParseUrl(const std::string& address) {
  GlobalInit();
  UrlHandle url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  parts.scheme = Part(url.get(), CURLUPART_SCHEME).value_or("");
  parts.host = Part(url.get(), CURLUPART_HOST).value_or("");
  // CURLU_DEFAULT_PORT yields the scheme's port when the address names none, so Origin compares
  // the ports actually connected to.
  parts.port = int32_t(std::strtol(Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("0").c_str(), nullptr, 10));
  std::optional<std::string> user = Part(url.get(), CURLUPART_USER, CURLU_URLDECODE);
  std::optional<std::string> password = Part(url.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  if (user) parts.login = Login(*user, password.value_or(""));
  // The decoded password text is wiped once the Login has been built from it.
  if (password) explicit_bzero(password->data(), password->size());
  // Removing the user name and password before reading the full address gives plain, the form that
  // requests and messages use.
  curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
  parts.plain = Part(url.get(), CURLUPART_URL).value_or("");
  const std::string path = Part(url.get(), CURLUPART_PATH, CURLU_URLDECODE).value_or("");
  // With no '/', find_last_of gives npos, and npos plus one is 0, so the whole path is used.
  // Example: "/a/b.zip" gives "b.zip", and "/" gives an empty name.
  parts.fileName = path.substr(path.find_last_of('/') + 1);
  return parts;
}

// The context both callbacks receive, recording whether the sink itself refused data.
struct Callbacks {
  TransferSink& sink;
  CURL* easy;
  bool http;
  bool sinkRefused = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<Callbacks*>(user);
  const size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(c->easy, CURLINFO_RESPONSE_CODE, &status);
  // Redirects, log-in requests and error pages are read to their end and dropped.
  if (c->http && status != 200) return bytes;
  if (c->sink.write(data, bytes)) return bytes;
  c->sinkRefused = true;
  // Returning fewer bytes than given makes libcurl stop with CURLE_WRITE_ERROR; sinkRefused tells
  // that case apart from libcurl's own write errors.
  return 0;
}

int OnProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* c = static_cast<Callbacks*>(user);
  // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which OutcomeOf maps to
  // Cancelled.
  return c->sink.keepGoing(int64_t(done), total > 0 ? int64_t(total) : -1) ? 0 : 1;
}

TransferOutcome OutcomeOf(CURLcode code, const Callbacks& c) {
  switch (code) {
    case CURLE_OK: return TransferOutcome::Answered;
    case CURLE_ABORTED_BY_CALLBACK: return TransferOutcome::Cancelled;
    case CURLE_WRITE_ERROR: return c.sinkRefused ? TransferOutcome::WriteFailed : TransferOutcome::Failed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return TransferOutcome::ConnectFailed;
    // A refused FTP log-in counts as an answer, so loginWanted can lead to a prompt instead of a
    // plain failure.
    case CURLE_LOGIN_DENIED: return TransferOutcome::Answered;
    default: return TransferOutcome::Failed;
  }
}

TransferResult Perform(const TransferRequest& request, TransferSink& sink) {
  GlobalInit();
  TransferResult result;
  EasyHandle easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) {
    result.error = "the network library cannot start";
    return result;
  }
  CURL* e = easy.get();
  // The "http" prefix also matches https.
  const bool http = request.url.rfind("http", 0) == 0;
  Callbacks callbacks{sink, e, http};
  char why[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  // Redirects come back as answers for fetch to count and vet.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Stops libcurl from using signals for timeouts, as it must not when requests run on worker
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "isxdl");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, why);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(request.connectTimeoutSeconds));
  // Fewer than 1 byte per second for stallSeconds ends the transfer.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(request.stallSeconds));
  curl_easy_setopt(e, CURLOPT_NOBODY, request.headOnly ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &callbacks);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &callbacks);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
  // Always fresh from the server, as a reload asks.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  if (request.login) {
    curl_easy_setopt(e, CURLOPT_USERNAME, request.login->user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, request.login->password.c_str());
    // CURLAUTH_ANY lets libcurl pick any method the server offers.
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }
  const CURLcode code = curl_easy_perform(e);
  curl_slist_free_all(headers);

  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  result.status = int32_t(status);
  result.outcome = OutcomeOf(code, callbacks);
  // 401 and 407 mean a log-in only over HTTP; for FTP only the libcurl code counts.
  result.loginWanted = code == CURLE_LOGIN_DENIED || (http && (status == 401 || status == 407));
  curl_off_t length = -1;
  if (curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) result.contentLength = length;
  char* location = nullptr;
  if (http && status >= 300 && status < 400 && curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
      location) {
    result.redirect = location;
  }
  // libcurl's detailed message is preferred, with the code's generic text when the buffer stays
  // empty.
  if (code != CURLE_OK) result.error = why[0] ? why : curl_easy_strerror(code);
  return result;
}

const NetModule kTable{ParseUrl, Perform};

}  // namespace
}  // namespace ksx

// The exported entry point that hands the loader the table of the two functions.
extern "C" __attribute__((visibility("default"))) const void* ksx_module_net() { return &ksx::kTable; }
