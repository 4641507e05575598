/*
 * Checks by table how reply strings become MCI result numbers, and that only the first <This> in a
 * command is replaced by the given number.
 */
#include "media/mci_reply.h"

#include <gtest/gtest.h>

namespace ksx::media {
namespace {

TEST(MciReply, MapsRepliesToMciResult) {
  // Status words are case-sensitive, so "Playing" gives 0. A colon reading counts its first field
  // as minutes and its second as seconds, and later fields are dropped: "01:02:03" gives 62.
  const std::pair<const char*, int32_t> cases[] = {
      {"playing", -2}, {"stopped", -1}, {"paused", 0},  {"12", 12},       {"2:05", 125}, {"3:25", 205},
      {"01:02:03", 62}, {":30", 0},     {"", 0},        {"-7", -7},       {"1500 ms", 1500}, {"true", 0},
      {"Playing", 0},  {"10:5", 605},  {"00:03:25:00", 3},
  };
  for (const auto& [reply, result] : cases) EXPECT_EQ(MciResultFromReply(reply), result) << '"' << reply << '"';
}

TEST(MciReply, ReplacesTheFirstThisOnly) {
  EXPECT_EQ(ReplaceThisPlaceholder("open a.avi alias v parent <This> style child", 4242),
            "open a.avi alias v parent 4242 style child");
  // The second placeholder stays as written.
  EXPECT_EQ(ReplaceThisPlaceholder("<This> <This>", 7), "7 <This>");
  EXPECT_EQ(ReplaceThisPlaceholder("play v", 7), "play v");
}

}  // namespace
}  // namespace ksx::media
