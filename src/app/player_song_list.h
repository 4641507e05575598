#pragma once
// The player's one song list, kept for the window's whole life: its size goes to the
// song-list variables and to page objects named after them, its messages to a box.
#include <optional>
#include <string_view>

#include "media/song_list.h"

namespace ksx {

struct PlayerContext;

class PlayerSongList final : public media::SongListHost {
 public:
  explicit PlayerSongList(PlayerContext& context) : ctx_(context) {}

  media::SongList& list() { return list_; }

  // SongListHost
  void publish(std::string_view name, std::optional<double> number, std::string_view caption) override;
  void message(std::string_view text) override;

 private:
  PlayerContext& ctx_;
  media::SongList list_{*this};
};

}  // namespace ksx
