// Any text as a headless events file: it parses or names the first bad line, and
// what it parses keeps the file's time order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/headless/events_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ksx::ParsedEvents parsed = ksx::ParseEvents(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parsed.error && (!parsed.events.empty() || parsed.error->message.empty())) std::abort();
  for (size_t i = 1; i < parsed.events.size(); ++i)
    if (parsed.events[i].time < parsed.events[i - 1].time) std::abort();
  return 0;
}
