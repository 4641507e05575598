// The manuals say what --help says, and format cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "package_support.h"
#include "required_tool.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::kBuild;
using test::kSource;

// Every option word in a text: one or two dashes and a lower-case name, standing alone.
std::set<std::string> Options(const std::string& text) {
  static const std::regex option(R"((?:^|[\s\[(])(--?[a-z][a-z-]*))");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

// The manual's text from its synopsis to its exit status (the examples name other
// programs' options), with roff's escaped dashes as plain ones.
std::string ManualBody(const std::string& page) {
  std::string text = test::ReadTextFile(kSource / "docs/man" / (page + ".1"));
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  const size_t from = text.find(".SH SYNOPSIS"), to = text.find(".SH EXIT STATUS");
  return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
}

std::string Help(const fs::path& program, std::vector<std::string> args) {
  args.push_back("--help");
  const test::ProgramRun run = test::RunProgram(program, args, kBuild);
  EXPECT_EQ(run.status, 0) << program << " " << args.front();
  return run.out;
}

TEST(Manuals, SayWhatHelpSays) {
  // ksdtool's commands each have a section and a --help of their own.
  const std::string toolHelp = Help(kBuild / "ksdtool", {});
  std::set<std::string> commands;
  static const std::regex commandLine(R"((?:^|\n)  ([a-z]+) )");
  for (auto it = std::sregex_iterator(toolHelp.begin(), toolHelp.end(), commandLine); it != std::sregex_iterator(); ++it)
    commands.insert((*it)[1]);
  ASSERT_GE(commands.size(), 8u) << toolHelp;
  std::string allToolHelp = toolHelp;
  for (const std::string& command : commands) allToolHelp += Help(kBuild / "ksdtool", {command});

  const std::string toolManual = ManualBody("ksdtool");
  std::set<std::string> sections;
  static const std::regex sectionLine(R"(\n\.SS ([a-z]+)\n)");
  for (auto it = std::sregex_iterator(toolManual.begin(), toolManual.end(), sectionLine); it != std::sregex_iterator();
       ++it)
    sections.insert((*it)[1]);
  EXPECT_EQ(sections, commands);

  struct Case {
    const char* page;
    std::string help;
  };
  const Case cases[] = {{"ksxplayer", Help(kBuild / "ksxplayer", {})}, {"ksdtool", allToolHelp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::set<std::string> inHelp = Options(c.help), inManual = Options(ManualBody(c.page));
    EXPECT_GE(inHelp.size(), 3u);
    EXPECT_EQ(inManual, inHelp);
  }
}

TEST(Manuals, FormatWithoutWarnings) {
  KSX_REQUIRE(test::HaveProgram("groff"), "groff (package groff-base)");
  for (const char* page : {"ksxplayer", "ksdtool"}) {
    const test::ProgramRun run =
        test::Shell("groff -man -ww -z -Tutf8 " + test::Quoted(kSource / "docs/man" / (std::string(page) + ".1")), kBuild);
    EXPECT_EQ(run.status, 0) << page;
    EXPECT_EQ(run.err, "") << page;
  }
}

}  // namespace
}  // namespace ksx
