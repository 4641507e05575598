#pragma once
// What a document's run request asks for before anything starts: the options word in
// front of a program's parameters, the arguments that start a second player, and the
// message a failed launch shows. The click actions and the `Run` command share them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

enum class RunShow { Normal, Hidden, Maximized, Minimized, MinimizedInactive };
enum class RunRaise { None, Top, Topmost };

struct RunOptions {
  bool wait = false;
  RunShow show = RunShow::Normal;
  // Put the new program's window on top once it is ready, waiting at most the limit.
  RunRaise raise = RunRaise::None;
  int32_t readyLimitMs = 0;  // 0: none given
  std::string programParameters;
};

// Run mode 1's parameter text: an options word of up to three comma-separated items
// (TOPMOST or TOP as a prefix, in that case, each with an optional "(ms)"; WAIT, HIDE,
// MAXIMIZE, MINIMIZE whole in any case) and, after the first space, the program's own
// parameters. When the first item is no option the whole text is the program's.
RunOptions ParseRunOptions(std::string_view parameters);

// Whether the program is a batch file, which needs the Windows command shell.
bool IsBatchFile(std::string_view path);

// Run mode 5: this player's arguments for `document`, asked to start at `pageText`
// (the start parameter the player reads on start-up) when that is not empty, after
// the player's own `options`. A "--" ends the options, so no document name can
// become one.
std::vector<std::string> PlayerArguments(const std::vector<std::string>& options, std::string_view document,
                                         std::string_view pageText);

// The text of the box a failed launch of `path` shows, by error code (the shell's
// numbering); empty for codes that show nothing.
std::string LaunchErrorMessage(int32_t code, std::string_view path);

}  // namespace ksx
