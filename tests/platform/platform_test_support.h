/*
 * Small helpers shared by the platform tests: a temporary folder that removes itself and its
 * contents when destroyed, plus whole-file read and write in binary mode.
 */
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ksx::test {

// A fresh folder for one test, removed with its contents afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ksx-platform-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place; on failure path_ stays empty, so the destructor removes
    // nothing.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& content) {
  // Writes through a temporary stream that is flushed and closed at once; failures are not
  // reported.
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace ksx::test
