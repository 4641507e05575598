/*
 * Starts a program with posix_spawn in a given folder, its input from /dev/null and its output and
 * errors sent to files there, waits for it, and returns its exit status with both texts read back;
 * ScratchFolder gives each test an empty folder for such runs.
 */
#pragma once
// Runs one of our programs as a user does, capturing its exit status and output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace ksx::test {

struct ProgramRun {
  int status = -1;  // exit status, -1 when killed by a signal
  std::string out, err;
};

inline std::string ReadTextFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::filesystem::path& dir) {
  const std::filesystem::path out = dir / ".stdout", err = dir / ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in order, so these opens resolve `out` and `err` before the chdir below, the
  // same paths read back after the wait.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Relative paths in the arguments, such as "events.txt", resolve inside `dir`.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<std::string> all = {program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers borrow from `all`, which must outlive the posix_spawn call; argv[0] is the
  // program path.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProgramRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed spawn leaves status at -1, the same as a signal.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadTextFile(out);
  run.err = ReadTextFile(err);
  return run;
}

// A fresh folder for the running test under the build folder.
inline std::filesystem::path ScratchFolder(const char* area) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::path(KSX_BINARY_DIR) / "test-tmp" / area /
                                    (std::string(info->test_suite_name()) + "." + info->name());
  // Removing first makes every run start empty; parameterised test names contain "/", which
  // create_directories turns into nested folders.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace ksx::test
