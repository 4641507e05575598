#pragma once
// What the packaging tests share: the source and build trees, and a shell.
#include <filesystem>
#include <string>

#include "cli/run_program.h"

namespace ksx::test {

inline const std::filesystem::path kSource = KSX_SOURCE_DIR;
inline const std::filesystem::path kBuild = KSX_BINARY_DIR;

// Runs a shell command line in `dir`: for the tools the packaging is made and checked with.
inline ProgramRun Shell(const std::string& command, const std::filesystem::path& dir) {
  return RunProgram("/bin/sh", {"-c", command}, dir);
}

// Single quotes around a path for a shell command line.
inline std::string Quoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace ksx::test
