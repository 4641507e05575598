#pragma once
// Timer 100 moves every shown `Effect` of the current page on by one frame and has
// their rectangles painted again.
#include "app/page_participant.h"

namespace ksx {

struct PlayerContext;

class PageEffects final : public PageParticipant {
 public:
  // Registers with the context's participants.
  explicit PageEffects(PlayerContext& context);

  void tick(const PageTick& tick) override;

 private:
  PlayerContext& p_;
};

}  // namespace ksx
