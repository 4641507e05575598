/*
 * Prepares MCICommand's text before sending and turns the device reply into the stored result
 * number. Both functions work on plain text only, with no state between calls.
 */
#include "media/mci_reply.h"

#include <cstdlib>

namespace ksx::media {
namespace {

// atoi: optional blanks and sign, then digits; 0 without any.
int32_t LeadingInteger(std::string_view s) {
  // strtol needs a terminated string, and a string_view need not have one, so the text is copied
  // first.
  const std::string text(s);
  return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

std::string ReplaceThisPlaceholder(std::string_view command, int64_t windowHandle) {
  constexpr std::string_view kThis = "<This>";
  const size_t at = command.find(kThis);
  if (at == std::string_view::npos) return std::string(command);
  return std::string(command.substr(0, at)) + std::to_string(windowHandle) +
         std::string(command.substr(at + kThis.size()));
}

int32_t MciResultFromReply(std::string_view reply) {
  int32_t n = LeadingInteger(reply);
  if (reply == "playing") n = -2;
  const size_t colon = reply.find(':');
  // A colon at index 0 counts as no colon. Only two characters after the colon are read as
  // seconds, so "3:254" gives 3*60+25 = 205.
  if (colon == std::string_view::npos || colon < 1) return reply == "stopped" ? -1 : n;
  const int32_t minutes = LeadingInteger(reply.substr(0, colon));
  const int32_t seconds = LeadingInteger(reply.substr(colon + 1, 2));
  return minutes * 60 + seconds;
}

}  // namespace ksx::media
