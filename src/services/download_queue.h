#pragma once
// The files a download run fetches, in the order they were added. Items stay, and are
// skipped once done, until the queue is cleared.
#include <cstdint>
#include <string>
#include <vector>

namespace ksx {

inline constexpr int64_t kSizeNotAskedYet = 0;
inline constexpr int64_t kSizeUnknowable = -1;

struct DownloadItem {
  std::string url;        // http, https or ftp; may carry a user name and password
  std::string localFile;  // the file to create (replaced when it exists)
  int64_t size = kSizeNotAskedYet;  // bytes once known
  bool done = false;
};

class DownloadQueue {
 public:
  void add(std::string url, std::string localFile, int64_t sizeHint = kSizeNotAskedYet) {
    items_.push_back({std::move(url), std::move(localFile), sizeHint, false});
  }
  int32_t pending() const {
    int32_t n = 0;
    for (const DownloadItem& item : items_) n += item.done ? 0 : 1;
    return n;
  }
  void clear() { items_.clear(); }
  std::vector<DownloadItem>& items() { return items_; }
  const std::vector<DownloadItem>& items() const { return items_; }

 private:
  std::vector<DownloadItem> items_;
};

}  // namespace ksx
