/*
 * Checks command-line parsing and the choice of display scale. ParsePlayerOptions takes the
 * argument words and returns either filled options or one error line. ChooseScale takes the parsed
 * options together with an ini profile and decides the scale factor, fit mode and filter.
 */
#include "app/player_options.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/ini_profile_store.h"

namespace ksx {
namespace {

// Both "--opt value" and "--opt=value" forms appear. The first word that is not an option becomes
// the document, and the words after it are kept unparsed.
TEST(PlayerOptions, ReadsEveryOption) {
  const auto r = ParsePlayerOptions({"--headless", "--run-for", "1200", "--events=ev.txt", "--screenshot", "s.png",
                                     "--vars", "v.json", "--trace", "t.jsonl", "--audio=m.wav", "--seed", "7",
                                     "--print-to", "jobs", "--scale", "3", "--filter=smooth",
                                     "--srcdir", "/srv/demo",
                                     "--drive", "d=/mnt/cd", "--drive=E=/e", "--confine", "--max-seconds", "30",
                                     "--choose", "doc.ksd", "--not-an-option", "two"});
  // On failure the message is printed with the assertion.
  ASSERT_TRUE(r.options) << r.error;
  const PlayerOptions& o = *r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.runForMs, 1200);
  EXPECT_EQ(o.eventsFile, "ev.txt");
  EXPECT_EQ(o.screenshotFile, "s.png");
  EXPECT_EQ(o.varsFile, "v.json");
  EXPECT_EQ(o.traceFile, "t.jsonl");
  EXPECT_EQ(o.audioFile, "m.wav");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.printFolder, "jobs");
  EXPECT_EQ(o.scale.factor, 3);
  EXPECT_EQ(o.filter, ScaleFilter::Smooth);
  EXPECT_EQ(o.srcDir, "/srv/demo");
  ASSERT_EQ(o.drives.size(), 2u);
  // The lowercase "d" given on the command line is stored as 'D'.
  EXPECT_EQ(o.drives[0], std::make_pair('D', std::string("/mnt/cd")));
  EXPECT_EQ(o.drives[1], std::make_pair('E', std::string("/e")));
  EXPECT_TRUE(o.confine);
  EXPECT_EQ(o.maxSeconds, 30);
  EXPECT_TRUE(o.choose);
  EXPECT_EQ(o.document, "doc.ksd");
  // Everything after the document belongs to the document's scripts.
  EXPECT_EQ(o.documentArgs, (std::vector<std::string>{"--not-an-option", "two"}));
}

// With no arguments: a 5000 ms run, seed 1, and maxSeconds 0.
TEST(PlayerOptions, DefaultsAndTheDoubleDash) {
  auto r = ParsePlayerOptions({});
  ASSERT_TRUE(r.options);
  EXPECT_FALSE(r.options->headless);
  EXPECT_EQ(r.options->runForMs, 5000);
  EXPECT_EQ(r.options->seed, 1u);
  EXPECT_FALSE(r.options->confine);
  EXPECT_FALSE(r.options->choose);
  EXPECT_EQ(r.options->maxSeconds, 0);  // no limit
  EXPECT_EQ(r.options->document, "");

  // "--" ends option parsing, so a name beginning with dashes is taken as the document.
  r = ParsePlayerOptions({"--headless", "--", "--odd-name.ksd", "a"});
  ASSERT_TRUE(r.options);
  EXPECT_EQ(r.options->document, "--odd-name.ksd");
  EXPECT_EQ(r.options->documentArgs, std::vector<std::string>{"a"});
}

// Messages are compared exactly. A missing value and a bad value give different texts, a negative
// "--run-for" is refused, "--max-seconds 0" is refused even though 0 is the default, and "fit" is
// matched case-sensitively.
TEST(PlayerOptions, UsageErrorsAreOneClearLine) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--run-for"}, "option '--run-for' needs a value"},
      {{"--run-for", "soon"}, "--run-for needs a number of milliseconds, not 'soon'"},
      {{"--run-for", "-5"}, "--run-for needs a number of milliseconds, not '-5'"},
      {{"--seed", "1.5"}, "--seed needs a whole number, not '1.5'"},
      {{"--drive", "CC=/x"}, "--drive needs LETTER=FOLDER, not 'CC=/x'"},
      {{"--drive", "1=/x"}, "--drive needs LETTER=FOLDER, not '1=/x'"},
      {{"--max-seconds", "0"}, "--max-seconds needs a whole number of seconds, not '0'"},
      {{"--max-seconds=1.5"}, "--max-seconds needs a whole number of seconds, not '1.5'"},
      {{"--scale", "0"}, "--scale needs a whole number from 1 to 8 or 'fit', not '0'"},
      {{"--scale=9"}, "--scale needs a whole number from 1 to 8 or 'fit', not '9'"},
      {{"--scale", "Fit"}, "--scale needs a whole number from 1 to 8 or 'fit', not 'Fit'"},
      {{"--filter", "bilinear"}, "--filter needs 'nearest' or 'smooth', not 'bilinear'"},
  };
  for (const auto& [argv, error] : cases) {
    const auto r = ParsePlayerOptions(argv);
    // Whenever an error is reported, no options are returned.
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.error, error);
  }
}

// A profile of the test's own: the ini file the player keeps its settings in.
class ScaleProfile : public ::testing::Test {
 protected:
  // The profile file is removed in SetUp, so each test starts with an empty profile.
  std::string path = ::testing::TempDir() + "scale_profile.ini";
  void SetUp() override { std::remove(path.c_str()); }
};

TEST_F(ScaleProfile, TheCommandLineWinsThenTheProfileThenTheDefault) {
  IniProfileStore profile(path);
  PlayerOptions none;
  // With nothing set anywhere: kDefaultMaxFactor, no fit, and nearest filtering.
  ScaleRequest r = ChooseScale(none, profile);
  EXPECT_EQ(r.factor, kDefaultMaxFactor);
  EXPECT_FALSE(r.fit);
  EXPECT_EQ(r.filter, ScaleFilter::Nearest);

  profile.setString(kPlayerSection, "Scale", "fit");
  profile.setString(kPlayerSection, "Filter", "smooth");
  r = ChooseScale(none, profile);
  EXPECT_TRUE(r.fit);
  EXPECT_EQ(r.filter, ScaleFilter::Smooth);

  // Command-line values override both profile entries, including setting the filter back to
  // nearest.
  PlayerOptions given = *ParsePlayerOptions({"--scale", "3", "--filter", "nearest"}).options;
  r = ChooseScale(given, profile);
  EXPECT_EQ(r.factor, 3);
  EXPECT_FALSE(r.fit);
  EXPECT_EQ(r.filter, ScaleFilter::Nearest);

  // An unreadable profile value falls back to the default instead of raising an error.
  profile.setString(kPlayerSection, "Scale", "huge");  // a setting that means nothing is no setting
  EXPECT_EQ(ChooseScale(none, profile).factor, kDefaultMaxFactor);
}

}  // namespace
}  // namespace ksx
