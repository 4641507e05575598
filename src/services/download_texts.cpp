/*
 * Formats the download window's texts: amount, time left, an address without credentials, and
 * %1/%2 substitution.
 */
#include "services/download_texts.h"

#include <cstdio>

namespace ksx {

std::string AmountText(int64_t done, int64_t size) {
  char text[96];
  if (size > 0) {
    // For example, done 512000 and size 1024000 give "500 KB of 1000 KB (50%)"; every figure is
    // truncated.
    std::snprintf(text, sizeof text, "%lld KB of %lld KB (%lld%%)", (long long)(done / 1024),
                  (long long)(size / 1024), (long long)(double(done) * 100 / double(size)));
  } else {
    std::snprintf(text, sizeof text, "%lld KB", (long long)(done / 1024));
  }
  return text;
}

std::string TimeLeftText(int64_t total, int64_t transferred, int64_t elapsedSeconds) {
  if (total <= 0 || transferred <= 0) return {};
  // The remaining time scales the elapsed time by total over transferred: total 1000, transferred
  // 250 and elapsed 30 give 120 − 30 = 90, shown as "0:01:30".
  const double left = double(total) * double(elapsedSeconds) / double(transferred) - double(elapsedSeconds);
  const long long seconds = left > 0 ? (long long)(left) : 0;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string ShownAddress(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const size_t hostStart = scheme + 3;
  const size_t hostEnd = url.find_first_of("/?#", hostStart);
  const std::string_view authority = url.substr(hostStart, hostEnd == std::string_view::npos ? url.npos : hostEnd - hostStart);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

std::string Fill(std::string_view pattern, std::string_view one, std::string_view two) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Only "%1" and "%2" are replaced; any other '%', such as in "%3" or a trailing "%", is copied
    // as it stands.
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      out += pattern[++i] == '1' ? one : two;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace ksx
