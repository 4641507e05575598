/*
 * Parses the command line into PlayerOptions and chooses the display scale. Options are read until
 * "--", a lone "-" or the first word not starting with '-'; that word becomes the document and the
 * rest its arguments. Flags take no value, and valued options take "--name VALUE" or
 * "--name=VALUE". A failure returns no options, only a message. ChooseScale fills in what the
 * command line left open from the profile, then from defaults.
 */
#include "app/player_options.h"

#include <cctype>
#include <charconv>

namespace ksx {
namespace {

template <typename Int>
bool ParseNumber(const std::string& text, Int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

bool ParseScale(std::string_view text, ScaleChoice& out) {
  if (text == "fit") {
    out = {0, true};
    return true;
  }
  int64_t factor = 0;
  // Parsed as 64 bits first, so a huge value fails the range check instead of wrapping into int32.
  if (!ParseNumber(std::string(text), factor) || factor < 1 || factor > kMaxScaleFactor) return false;
  out = {int32_t(factor), false};
  return true;
}

bool ParseFilter(std::string_view text, std::optional<ScaleFilter>& out) {
  // Only these exact lowercase words; `out` is left untouched otherwise.
  if (text == "nearest") out = ScaleFilter::Nearest;
  else if (text == "smooth") out = ScaleFilter::Smooth;
  else return false;
  return true;
}

ScaleRequest ChooseScale(const PlayerOptions& o, ProfileStore& profile) {
  ScaleChoice choice = o.scale;
  // The profile's Scale is read only when the command line gave neither a factor nor "fit"; an
  // unparsable profile value leaves the choice empty.
  if (!choice.fit && choice.factor == 0) ParseScale(profile.getString(kPlayerSection, "Scale", ""), choice);
  std::optional<ScaleFilter> filter = o.filter;
  if (!filter) ParseFilter(profile.getString(kPlayerSection, "Filter", ""), filter);
  ScaleRequest request;
  request.fit = choice.fit;
  // Factor 0 (nothing chosen, or "fit") becomes kDefaultMaxFactor, so a fit request still carries
  // that factor.
  request.factor = choice.factor > 0 ? choice.factor : kDefaultMaxFactor;
  // Nearest when neither the command line nor the profile names a filter.
  request.filter = filter.value_or(ScaleFilter::Nearest);
  return request;
}

std::string PlayerUsage() {
  return
      "Usage: ksxplayer [OPTIONS] [--] [DOCUMENT [ARG...]]\n"
      "\n"
      "Runs a KSD document in a window. Without a DOCUMENT the player runs the project\n"
      "appended to its own file (a stand-alone package); a DOCUMENT that opens wins.\n"
      "The ARGs are handed to the document's scripts.\n"
      "\n"
      "Options:\n"
      "  --headless          run without a window or sound device, on a virtual clock\n"
      "  --run-for MS        headless: virtual milliseconds to run (default 5000)\n"
      "  --events FILE       headless: input events, one 'MS ACTION ARGS' a line\n"
      "  --screenshot FILE   headless: write the client area at the end as a PNG\n"
      "  --vars FILE         headless: write every variable at the end as JSON\n"
      "  --trace FILE        headless: write observable events as JSON lines\n"
      "  --audio FILE        headless: write the sound mixed in virtual time as a WAV\n"
      "  --print-to DIR      headless: write each print job there as job-N.pdf\n"
      "  --scale N|fit       show the page N times its size, or as large as the window\n"
      "                      holds it with black bars (default: the largest whole\n"
      "                      multiple up to 2 that fits the screen; headless: only\n"
      "                      screenshots are scaled)\n"
      "  --filter nearest|smooth\n"
      "                      how a scaled page is drawn (default nearest)\n"
      "  --seed N            seed of every random source (default 1)\n"
      "  --srcdir DIR        the folder that stands for the player's own folder\n"
      "  --drive X=DIR       map the drive letter X: to DIR (C: is / by default)\n"
      "  --confine           every file the document reads or writes must lie in a\n"
      "                      mapped drive, <SrcDir> or the private folder; others\n"
      "                      count as missing (with --drive C=DIR: untrusted documents)\n"
      "  --max-seconds N     stop the run after N real seconds, wherever it is; the\n"
      "                      outputs are written, the trace notes 'limit', status 3\n"
      "  --choose            run DOCUMENT even when the player carries no project;\n"
      "                      without one, ask for it in a file chooser (the desktop's\n"
      "                      way to open documents)\n"
      "  --help              show this text\n"
      "  --version           show the version\n"
      "\n"
      "Exit status: 0 normal end, 1 no project could be started, 2 usage error,\n"
      "3 stopped by --max-seconds.\n";
}

PlayerOptionsResult ParsePlayerOptions(const std::vector<std::string>& argv) {
  PlayerOptions o;
  auto fail = [](std::string message) { return PlayerOptionsResult{std::nullopt, std::move(message)}; };
  size_t i = 0;
  for (; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a == "--") {
      // The word after "--" is the document even when it starts with '-'.
      ++i;
      break;
    }
    // A word like "-x" is not the document: it goes on and fails as an unknown option.
    if (a.size() < 2 || a[0] != '-' || a == "-") break;  // the document
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--version") {
      o.version = true;
      continue;
    }
    if (a == "--confine") {
      o.confine = true;
      continue;
    }
    if (a == "--choose") {
      o.choose = true;
      continue;
    }
    // Options with a value, given as "--name VALUE" or "--name=VALUE".
    std::string name = a, value;
    const size_t eq = a.find('=');
    // Only "--" words split at '=': "--scale=2" gives name "--scale" and value "2", while
    // "--headless=1" fails as unknown because "--headless" is not a valued name.
    const bool inlineValue = a.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    static const char* const kValued[] = {"--run-for", "--events", "--screenshot", "--vars",       "--trace", "--audio",
                                          "--print-to", "--scale", "--filter", "--seed",    "--srcdir", "--drive",      "--max-seconds"};
    bool known = false;
    for (const char* k : kValued) known = known || name == k;
    if (!known) return fail("unknown option '" + a + "'");
    if (!inlineValue) {
      if (i + 1 >= argv.size()) return fail("option '" + name + "' needs a value");
      // The next word is taken even when it looks like an option: "--events --headless" names an
      // events file "--headless".
      value = argv[++i];
    }
    if (name == "--run-for") {
      // Zero milliseconds is accepted; negative values are refused.
      if (!ParseNumber(value, o.runForMs) || o.runForMs < 0) return fail("--run-for needs a number of milliseconds, not '" + value + "'");
    } else if (name == "--max-seconds") {
      // At least one second.
      if (!ParseNumber(value, o.maxSeconds) || o.maxSeconds < 1)
        return fail("--max-seconds needs a whole number of seconds, not '" + value + "'");
    } else if (name == "--seed") {
      // Accepts any whole number that fits the seed's type.
      if (!ParseNumber(value, o.seed)) return fail("--seed needs a whole number, not '" + value + "'");
    } else if (name == "--events") {
      o.eventsFile = value;
    } else if (name == "--screenshot") {
      o.screenshotFile = value;
    } else if (name == "--vars") {
      o.varsFile = value;
    } else if (name == "--trace") {
      o.traceFile = value;
    } else if (name == "--audio") {
      o.audioFile = value;
    } else if (name == "--print-to") {
      o.printFolder = value;
    } else if (name == "--scale") {
      if (!ParseScale(value, o.scale)) return fail("--scale needs a whole number from 1 to 8 or 'fit', not '" + value + "'");
    } else if (name == "--filter") {
      if (!ParseFilter(value, o.filter)) return fail("--filter needs 'nearest' or 'smooth', not '" + value + "'");
    } else if (name == "--srcdir") {
      o.srcDir = value;
    } else {  // --drive X=DIR
      // The letter is upper-cased, so "c=/mnt" maps C: to "/mnt"; "C=" fails for lack of a folder.
      // Repeated letters are all kept, in order.
      if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0])))
        return fail("--drive needs LETTER=FOLDER, not '" + value + "'");
      o.drives.emplace_back(char(std::toupper(static_cast<unsigned char>(value[0]))), value.substr(2));
    }
  }
  if (i < argv.size()) {
    o.document = argv[i];
    // Everything after the document is handed over unparsed, options included.
    o.documentArgs.assign(argv.begin() + std::ptrdiff_t(i) + 1, argv.end());
  }
  return {std::move(o), {}};
}

}  // namespace ksx
