#pragma once
// The animated change of page: when a page with a transition effect is left, a picture
// of it is taken; once the next page started, a picture of that one, and the frames
// between the two are shown over the client area on a timer of the message loop (so a
// headless run shows the same frame at the same virtual time). A left click ends it.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "app/page_participant.h"
#include "base/pixels.h"
#include "render/transitions/transition.h"
#include "render/transitions/transition_settings.h"

namespace ksx {

struct PlayerContext;

// The transition's own window timer, apart from every timer a document can set.
inline constexpr int32_t kTimerTransition = 123456;

class PageTransitions final : public PageParticipant {
 public:
  // Registers with the context's participants; register it last, so its frame covers
  // whatever the others paint over the page.
  explicit PageTransitions(PlayerContext& context);
  ~PageTransitions() override;

  void onTimer();
  // Where plug-in transitions (effect 18) come from; without one they change the page
  // at once.
  void setPluginLoader(TransitionPluginLoader loader) { pluginLoader_ = std::move(loader); }

  // PageParticipant
  bool prepareTransition(Page& leaving) override;
  void dropTransition() override { prepared_.reset(); }
  void pageStarted(Page& page) override;
  bool transitionPlaying() const override { return transition_ != nullptr; }
  void paintOver(Canvas& canvas) override;
  bool takeInput(const InputEvent& event) override;

 private:
  void stop();

  PlayerContext& p_;
  // Taken when the page is left, until the next page starts.
  struct Prepared {
    TransitionSettings settings;
    Surface32 oldPage;
  };
  std::optional<Prepared> prepared_;
  std::unique_ptr<Transition> transition_;
  int64_t startMs_ = 0;
  TransitionPluginLoader pluginLoader_;
};

}  // namespace ksx
