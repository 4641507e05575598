#pragma once
// Starting other programs, opening folders, files and addresses, and starting a second
// player. Programs get an argument list and never pass through a shell.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/run_request.h"

namespace ksx {

enum class LaunchMode {
  Program = 1,  // run `path` with `arguments`
  Folder = 2,   // show the folder `path`
  Open = 3,     // open the file or address `path` with its associated program
  OpenOther = 4,  // same as Open (documents name both)
  Player = 5,   // start `path` (this player's executable) with `arguments`
};

struct LaunchRequest {
  LaunchMode mode = LaunchMode::Program;
  // What the document asked for, Windows-1252, kept for records and messages.
  std::string target;
  std::string params;
  // What runs on this machine.
  std::string path;                    // program, folder, file or address
  std::vector<std::string> arguments;  // argv[1..] for Program and Player
  std::string workingFolder;           // empty: the player's own
  bool wait = false;                   // Program: wait for its end; the result is its exit code
  // Program: how its first window shows and whether it is raised once it appears,
  // waiting at most readyLimitMs for it (0: the launcher's own limit).
  RunShow show = RunShow::Normal;
  RunRaise raise = RunRaise::None;
  int32_t readyLimitMs = 0;
  // Called about every 100 ms while waiting; returning false stops waiting.
  std::function<bool()> whileWaiting;
};

// Error codes of a launch, in the numbering the player's messages are keyed by.
inline constexpr int32_t kLaunchFileNotFound = 2;
inline constexpr int32_t kLaunchPathNotFound = 3;
inline constexpr int32_t kLaunchAccessDenied = 5;
inline constexpr int32_t kLaunchOutOfMemory = 8;
inline constexpr int32_t kLaunchBadExecutable = 11;
inline constexpr int32_t kLaunchNoAssociation = 31;

struct LaunchResult {
  bool started = false;
  int32_t errorCode = 0;   // one of kLaunch...; 0 when started
  std::string errorText;   // the system's own words, when it gave any
  bool finished = false;   // a waited program ended (else the wait was stopped)
  uint32_t exitCode = 0;   // of a finished program
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual LaunchResult launch(const LaunchRequest& request) = 0;
};

}  // namespace ksx
