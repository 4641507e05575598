#include "app/command_line.h"

namespace ksx {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  bool quoted = false;
  size_t i = 0;
  while (i < text.size() && IsSeparator(text[i])) ++i;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        current += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
      continue;
    }
    if (IsSeparator(c) && !quoted) {
      // Quotes always enclose or stand for a character, so an argument ended
      // here is never empty.
      args.push_back(std::move(current));
      current.clear();
      while (i < text.size() && IsSeparator(text[i])) ++i;
      continue;
    }
    current += c;
    ++i;
  }
  if (!current.empty()) args.push_back(std::move(current));
  return args;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  // The splitter reads a run of k quotes as k/2 literal quotes and, when k is odd,
  // one toggle at its end. Doubling every literal quote and enclosing only
  // arguments that hold a separator keeps every run's count right: such an
  // argument has a character besides quotes, so its opening and closing quotes
  // never fall into the same run.
  std::string text;
  for (const std::string& arg : args) {
    if (arg.empty()) continue;
    if (!text.empty()) text += ' ';
    bool enclose = false;
    for (char c : arg) enclose = enclose || IsSeparator(c);
    if (enclose) text += '"';
    for (char c : arg) {
      if (c == '"') text += '"';
      text += c;
    }
    if (enclose) text += '"';
  }
  return text;
}

StartParameter ParseNewWindow(std::vector<std::string> args) {
  StartParameter result;
  if (args.size() < 2 || !args[1].starts_with(kStartParameterPrefix)) {
    result.args = std::move(args);
    return result;
  }
  const std::string& parameter = args[1];
  std::string word = parameter.substr(kStartParameterPrefix.size(), 10);
  for (char& c : word) c = AsciiUpper(c);
  size_t pageStart;
  if (word == "NEW_WINDOW" && (parameter.size() == 18 || parameter[18] == ',')) {
    result.newWindowMode = true;
    pageStart = 19;
  } else {
    pageStart = 9;
  }
  if (pageStart < parameter.size()) {
    size_t i = pageStart;
    while (i < parameter.size() && IsWhiteSpace(parameter[i])) ++i;
    result.startPage = parameter.substr(i);
  }
  // Only the document path goes on. Taken whole rather than re-split from a quoted
  // text, so a path holding a double quote stays intact.
  result.args.push_back(std::move(args[0]));
  return result;
}

std::vector<std::pair<std::string, std::string>> PublishedArguments(const std::vector<std::string>& args) {
  std::vector<std::pair<std::string, std::string>> vars;
  vars.reserve(args.size() + 1);
  vars.emplace_back("CmdLineParam$[0]", std::to_string(args.size()));
  for (size_t i = 0; i < args.size(); ++i)
    vars.emplace_back("CmdLineParam$[" + std::to_string(i + 1) + "]", args[i]);
  return vars;
}

}  // namespace ksx
