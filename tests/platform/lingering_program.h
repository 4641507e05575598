#pragma once
// A program for the launcher to start that stays while its test needs it: given a path,
// it writes its process id there; it lets go of the test's output at once, so ctest
// never waits for it, and ends by itself soon after the test drops this object or ends
// (within half a minute in any case).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform_test_support.h"

namespace ksx::test {

class LingeringProgram {
 public:
  explicit LingeringProgram(const std::string& folder) : path_(folder + "/lingering") {
    WriteFile(path_, "#!/bin/sh\n"
                     "[ -n \"$1\" ] && { echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; }\n"
                     "exec </dev/null >/dev/null 2>&1\n"
                     "n=0\n"
                     "while [ -e '" + path_ + "' ] && kill -0 " + std::to_string(getpid()) +
                     " && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done\n");
    chmod(path_.c_str(), 0755);
  }
  ~LingeringProgram() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  LingeringProgram(const LingeringProgram&) = delete;
  LingeringProgram& operator=(const LingeringProgram&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace ksx::test
