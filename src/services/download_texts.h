#pragma once
// What the download window and its messages say.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

inline constexpr std::string_view kDownloadTitle = "Download";
inline constexpr std::string_view kCancelQuestion = "Do you want to cancel the download?";

// "%d KB of %d KB (%d%%)" when the size is known, else "%d KB".
std::string AmountText(int64_t done, int64_t size);
// Seconds left at the pace so far ("%d:%02d:%02d"); empty when nothing can be told.
std::string TimeLeftText(int64_t total, int64_t transferred, int64_t elapsedSeconds);
// The address as people may see it: without a user name or password.
std::string ShownAddress(std::string_view url);
// "%1" replaced by `one` and "%2" by `two`.
std::string Fill(std::string_view pattern, std::string_view one, std::string_view two = {});

}  // namespace ksx
