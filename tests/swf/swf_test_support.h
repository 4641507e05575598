/*
 * Helpers for tests that build movies with the project's writer and load them into a player. The
 * player's host callbacks append each fsCommand, getUrl and unsupported report into a Recorded, so
 * a test can check what the movie asked for afterwards.
 */
#pragma once
// Movies made by our own writer, loaded into a player whose host records what the movie
// asks of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/swf_action_assembler.h"
#include "media/swf/swf_player.h"
#include "media/swf/swf_writer.h"

namespace ksx::swf::test {

inline std::vector<uint8_t> Code(std::string_view text) {
  std::string error;
  auto code = AssembleActions(text, &error);
  EXPECT_TRUE(code) << error;
  // A failed assembly marks the test failed but still returns one zero byte, so the caller can go
  // on building its movie.
  return code.value_or(std::vector<uint8_t>{0});
}

struct Recorded {
  std::vector<std::pair<std::string, std::string>> fsCommands;
  std::vector<std::pair<std::string, std::string>> urls;
  std::vector<std::string> unsupported;

  bool reported(std::string_view what) const {
    return std::find(unsupported.begin(), unsupported.end(), what) != unsupported.end();
  }
};

inline std::unique_ptr<SwfPlayer> Play(const std::vector<uint8_t>& file, Recorded& r, SoundOutput* sound = nullptr) {
  SwfPlayerHost host;
  // These callbacks capture r by reference, so r must outlive the returned player.
  host.fsCommand = [&r](std::string_view c, std::string_view a) { r.fsCommands.emplace_back(c, a); };
  host.getUrl = [&r](std::string_view u, std::string_view t) { r.urls.emplace_back(u, t); };
  host.unsupported = [&r](std::string_view w) { r.unsupported.emplace_back(w); };
  host.sound = sound;
  // A fixed value makes every clock read the same on each run.
  host.wallClockMs = [] { return 1.0e12; };
  return SwfPlayer::Load(file, host);
}

inline ShapeBuilder Box(Rgba colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ShapeBuilder s;
  s.use(s.addFill(SolidFill(colour)));
  s.rect(x0, y0, x1, y1);
  return s;
}

}  // namespace ksx::swf::test
