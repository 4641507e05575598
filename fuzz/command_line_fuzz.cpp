// Any text as a command line: the arguments it splits into are never empty and join
// back into a text that splits into the same arguments; the start parameter is read
// from any of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = ksx::SplitCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& a : args)
    if (a.empty()) std::abort();
  if (ksx::SplitCommandLine(ksx::JoinCommandLine(args)) != args) std::abort();
  const ksx::StartParameter start = ksx::ParseNewWindow(args);
  (void)ksx::PublishedArguments(start.args);
  return 0;
}
