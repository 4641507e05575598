#pragma once
// The ksxplayer command line: the player's own options, then the document and the
// arguments handed to the document's scripts.
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "platform/present_scale.h"
#include "platform/profile_store.h"

namespace ksx {

// A scale as the command line or the profile gives it: a factor, or the fit.
struct ScaleChoice {
  int32_t factor = 0;  // 0: none given
  bool fit = false;
};
inline constexpr int32_t kMaxScaleFactor = 8;
// The profile section of the player's own settings ("Scale", "Filter").
inline constexpr std::string_view kPlayerSection = "ksxplayer";

struct PlayerOptions {
  bool headless = false;
  int64_t runForMs = 5000;
  std::string eventsFile;
  std::string screenshotFile;
  std::string varsFile;
  std::string traceFile;
  std::string audioFile;  // headless: what was mixed, as a WAV file
  std::string printFolder;  // headless: where print jobs are written as PDFs
  ScaleChoice scale;        // as given; none: the profile's, else the default
  std::optional<ScaleFilter> filter;
  uint64_t seed = 1;
  std::string srcDir;
  std::vector<std::pair<char, std::string>> drives;  // letter (upper case) → folder
  bool confine = false;     // files only inside mapped drives, <SrcDir> and the private folder
  int64_t maxSeconds = 0;   // real seconds before the run is stopped; 0: no limit
  bool choose = false;      // started by the desktop: the document alone is the project
  std::string document;                              // empty: the package's own project
  std::vector<std::string> documentArgs;             // the arguments after the document
  bool help = false;
  bool version = false;
};

struct PlayerOptionsResult {
  std::optional<PlayerOptions> options;
  std::string error;  // one line, for a usage error
};

PlayerOptionsResult ParsePlayerOptions(const std::vector<std::string>& argv);

bool ParseScale(std::string_view text, ScaleChoice& out);
bool ParseFilter(std::string_view text, std::optional<ScaleFilter>& out);
// The command line's choice, else the profile's, else the largest multiple up to 2.
ScaleRequest ChooseScale(const PlayerOptions& o, ProfileStore& profile);

// The text of --help.
std::string PlayerUsage();

}  // namespace ksx
