#pragma once
// What MCICommand makes of a command text before it is sent and of the reply after.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx::media {

// The first "<This>" replaced by the player window's handle in decimal.
std::string ReplaceThisPlaceholder(std::string_view command, int64_t windowHandle);

// The number MCICommand stores in MCIResult: "playing" -2, "stopped" -1, a reply with
// a colon after its first character as minutes and seconds ("3:25" 205), else the
// leading integer (0 when there is none).
int32_t MciResultFromReply(std::string_view reply);

}  // namespace ksx::media
