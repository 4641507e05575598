/*
 * Parses run-request texts and builds launch arguments and failure messages without starting
 * anything. ParseRunOptions splits the options word from the program's parameters and passes each
 * comma item to ApplyItem. ApplyItem reads TOP limits through LimitAfter and LeadingNumber.
 * PlayerArguments and LaunchErrorMessage depend only on their own inputs.
 */
#include "platform/run_request.h"

#include <algorithm>

#include "base/ansi.h"

namespace ksx {
namespace {

// atol: optional white space and sign, then digits; 0 when there are none. Saturates
// instead of overflowing.
int32_t LeadingNumber(std::string_view s) {
  // Examples: "  42" gives 42, "-7" gives -7, "abc" gives 0, and eleven nines give INT32_MAX
  // because every step is capped.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = std::min<int64_t>(n * 10 + (s[i] - '0'), INT32_MAX);
  return int32_t(negative ? -n : n);
}

// The "(ms)" after a TOP or TOPMOST prefix; 0 without one.
int32_t LimitAfter(std::string_view item, size_t prefix) {
  // Example: "TOP(250)" with prefix 3 reads 250. Without a ")" the number is read to the item's
  // end, and "TOPX" gives 0.
  if (item.size() <= prefix || item[prefix] != '(') return 0;
  const std::string_view rest = item.substr(prefix + 1);
  return LeadingNumber(rest.substr(0, rest.find(')')));
}

// Applies one item; false when it is no option.
bool ApplyItem(RunOptions& o, std::string_view item) {
  // TOPMOST is tried before TOP because TOP is its prefix. Both prefix tests are case-sensitive,
  // unlike the whole words below, and a later TOP item replaces an earlier raise and limit.
  if (item.starts_with("TOPMOST")) {
    o.raise = RunRaise::Topmost;
    o.readyLimitMs = LimitAfter(item, 7);
  } else if (item.starts_with("TOP")) {
    o.raise = RunRaise::Top;
    o.readyLimitMs = LimitAfter(item, 3);
  } else if (AnsiEqualsIgnoreCase(item, "WAIT")) {
    o.wait = true;
  } else if (AnsiEqualsIgnoreCase(item, "HIDE")) {
    o.show = RunShow::Hidden;
  } else if (AnsiEqualsIgnoreCase(item, "MAXIMIZE")) {
    o.show = RunShow::Maximized;
  } else if (AnsiEqualsIgnoreCase(item, "MINIMIZE")) {
    o.show = RunShow::MinimizedInactive;
  } else {
    return false;
  }
  return true;
}

struct ErrorText {
  int32_t code;
  const char* text;
  bool withPath;
};

// Entries with withPath end in a newline, so the path they get appended lands on a line of its
// own.
constexpr ErrorText kErrors[] = {
    {0, "The operating system is out of memory or resources.", false},
    {2, "The specified file was not found.\n", true},
    {3, "The specified path was not found.\n", true},
    {5, "The operating system denied access to the specified file.\n", true},
    {8, "There was not enough memory to complete the operation.", false},
    {11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).", false},
    {26, "A sharing violation occurred.\n", true},
    {27, "The filename association is incomplete or invalid.", false},
    {28, "The DDE transaction could not be completed because the request timed out.", false},
    {29, "The DDE transaction failed.", false},
    {30, "The DDE transaction could not be completed because other DDE transactions were being processed.", false},
    {31, "There is no application associated with the given filename extension.", false},
    {32, "The specified dynamic-link library was not found.", false},
    {1155, "There is no application associated with the given file name extension.", false},
    {1156, "The DDE transaction failed.", false},
    {1157, "One of the library files necessary to run the application can't be found.", false},
    {1223, "The function prompted the user for additional information, but the user canceled the request.", false},
};

}  // namespace

RunOptions ParseRunOptions(std::string_view parameters) {
  RunOptions o;
  // The options word ends at the first space. With no space the whole text is the word, and the
  // program gets no parameters.
  const size_t space = parameters.find(' ');
  const std::string_view word = parameters.substr(0, space);
  o.programParameters = space == std::string_view::npos ? "" : std::string(parameters.substr(space + 1));
  std::string_view rest = word;
  // Example: "WAIT,HIDE,X notes.txt" sets wait and hidden, ignores X because it is not the first
  // item, and keeps "notes.txt" as parameters. "notes.txt" alone fails on its first item, so all
  // of it goes to the program. Items past the third are never read.
  for (int i = 0; i < 3; ++i) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (!ApplyItem(o, item) && i == 0) {
      RunOptions none;
      none.programParameters = std::string(parameters);
      return none;
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // Waiting on a minimized program uses the plain minimized show, whichever order the items came
  // in.
  if (o.wait && o.show == RunShow::MinimizedInactive) o.show = RunShow::Minimized;
  return o;
}

bool IsBatchFile(std::string_view path) {
  return path.size() >= 4 && AnsiEqualsIgnoreCase(path.substr(path.size() - 4), ".bat");
}

std::vector<std::string> PlayerArguments(const std::vector<std::string>& options, std::string_view document,
                                         std::string_view pageText) {
  std::vector<std::string> args = options;
  // The separator is added even when there is no document.
  args.emplace_back("--");
  if (!document.empty()) args.emplace_back(document);
  if (!pageText.empty()) args.push_back("VEDI|SA:" + std::string(pageText));
  return args;
}

std::string LaunchErrorMessage(int32_t code, std::string_view path) {
  for (const ErrorText& e : kErrors)
    if (e.code == code) return e.withPath ? e.text + std::string(path) : std::string(e.text);
  return {};
}

}  // namespace ksx
