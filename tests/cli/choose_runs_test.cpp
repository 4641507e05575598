// The bare player as the desktop starts it: --choose runs the document alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player_run.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using test::ReadTextFile;

TEST(ChooseRuns, TheChosenDocumentStandsAloneAndOnlyItsOwnFailureIsTold) {
  const fs::path dir = test::ScratchFolder("player");
  test::WriteDocument(dir / "doc.ksd", R"({"pages": [{"name": "Mine"}]})");
  ASSERT_TRUE(WriteBinaryFile(dir / "broken.ksd", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'}));
  const std::string corrupted =
      R"x({"t":0,"ev":"message","title":"ksxplayer","text":"Corrupted stand-alone file (1)"})x";
  struct Case {
    std::vector<std::string> args;
    fs::path player;
    int status;
    std::string trace;  // its first line
  };
  const Case cases[] = {
      {{"--choose", "doc.ksd"}, test::kBarePlayer, 0, R"({"t":0,"ev":"page","name":"Mine"})"},
      {{"--choose", "broken.ksd"}, test::kBarePlayer, 1,
       R"x({"t":0,"ev":"message","title":"ksxplayer","text":"This file is corrupted or it was created for new version of KSX player."})x"},
      // Headless there is nothing to choose with: as without the option.
      {{"--choose"}, test::kBarePlayer, 1, corrupted},
      {{"doc.ksd"}, test::kBarePlayer, 1, corrupted},
      // A player that carries a project runs it as ever.
      {{"--choose"}, test::kPlayer, 0, R"({"t":0,"ev":"page","name":"Welcome"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player.filename().string() + " " + c.args.back());
    std::vector<std::string> args = {"--headless", "--run-for", "100", "--trace", "t.jsonl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::ProgramRun run = test::Player(args, dir, c.player);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::vector<std::string> trace = Lines(ReadTextFile(dir / "t.jsonl"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0], c.trace);
    if (c.status != 0) {
      EXPECT_EQ(trace.size(), 1u);  // that one message, nothing after
    }
  }

  // A document that is not there is said so, whatever the player carries.
  for (const fs::path& player : {test::kBarePlayer, test::kPlayer}) {
    const test::ProgramRun run = test::Player({"--headless", "--choose", "gone.ksd"}, dir, player);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ksxplayer: cannot open the document gone.ksd\n");
  }
}

}  // namespace
}  // namespace ksx
