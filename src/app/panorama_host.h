#pragma once
// The `Panorama` objects' viewer windows: made when their page first starts, painted
// over their rectangles, panned by dragging (the pan timer runs on the message loop, so
// a headless run pans at the same virtual times), with the link that runs a script.
#include <cstdint>

#include "app/page_participant.h"

namespace ksx {

struct PlayerContext;
struct PanoramaViewer;

// The viewer's own pan timer, apart from every timer a document can set.
inline constexpr int32_t kTimerPanorama = 123457;

class PanoramaHost final : public PageParticipant {
 public:
  // Registers with the context's participants.
  explicit PanoramaHost(PlayerContext& context);
  ~PanoramaHost() override;

  void onTimer();

  // PageParticipant
  void startMasters(Page& master) override;
  void startObject(Page&, PageObject& object) override;
  void closeObject(Page&, PageObject& object) override;
  void resetPage(Page& page) override;
  void objectRemoved(Page&, PageObject& object) override;
  void showHostedViews(Page&, PageObject& object, bool visible) override;
  void moveHostedViews(Page&, PageObject& object) override;
  void paintOver(Canvas& canvas) override;
  bool takeInput(const InputEvent& event) override;

 private:
  void makeViewer(PageObject& object);
  // The shown viewer under the client point, topmost first; null when none.
  PageObject* viewerAt(Point at);
  bool press(PageObject& object, Point at);
  void stopDragging();

  PlayerContext& p_;
  PageObject* dragged_ = nullptr;  // the viewer holding the mouse
};

}  // namespace ksx
