#pragma once
// Running the ksxplayer program on a document written for the test, and reading back
// what it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/project/binary_files.h"
#include "cli/project/project_tools.h"
#include "run_program.h"

namespace ksx::test {

// The packaged player (showcase inside) and the bare program without a trailer.
inline const std::filesystem::path kPlayer = std::filesystem::path(KSX_BINARY_DIR) / "ksxplayer";
inline const std::filesystem::path kBarePlayer = std::filesystem::path(KSX_BINARY_DIR) / "ksxplayer.bin";

inline ProgramRun Player(const std::vector<std::string>& args, const std::filesystem::path& dir,
                         const std::filesystem::path& program = kPlayer) {
  return RunProgram(program, args, dir);
}

// Builds the project (files it names are read from `dir`) into a document at `path`.
inline void WriteDocument(const std::filesystem::path& path, const std::string& json,
                          const std::filesystem::path& dir = {}) {
  ProjectInput input;
  input.baseDir = dir;
  BuiltDocument built = BuildDocumentText(json, input);
  ASSERT_TRUE(built) << built.error;
  ASSERT_TRUE(WriteBinaryFile(path, built.bytes));
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace ksx::test
