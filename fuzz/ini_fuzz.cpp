// Any text through the profile's escaping, and any bytes as a profile file: escaping
// round-trips and yields one token that cannot start a section or a line; reading a
// profile never fails, and what is written reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/ini_profile_store.h"

namespace {

const std::string& ProfilePath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/ksx_ini_fuzz_XXXXXX";
    const char* folder = mkdtemp(pattern);
    return std::string(folder ? folder : "/nonexistent") + "/profile.ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string escaped = ksx::EscapeIniText(text);
  if (ksx::UnescapeIniText(escaped) != text) std::abort();
  if (escaped.find_first_of("\r\n=[]") != std::string::npos) std::abort();

  std::ofstream(ProfilePath(), std::ios::binary | std::ios::trunc) << text;
  ksx::IniProfileStore store(ProfilePath());
  const std::string section = text.substr(0, text.size() / 3), key = text.substr(text.size() / 3, 4);
  (void)store.getString(section, key, "");
  // Writing replaces the file and waits for the disk: a few inputs in many do it.
  if (size % 64 == 0 && store.setString(section, key, text) && store.getString(section, key, "") != text)
    std::abort();
  return 0;
}
