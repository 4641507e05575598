#pragma once
// The list box objects of the shown pages, each a child view drawn by our canvas over
// its object's place. A view is made when its object is shown and destroyed with all its
// rows when the object is hidden or its page is left. The window's mouse and keys reach
// the view under the pointer or with the focus, and what the view reports runs the
// object's scripts.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/page_participant.h"

namespace ksx {

namespace controls {
class ListBoxView;
}

struct PlayerContext;

class ListBoxHost final : public PageParticipant {
 public:
  // Registers with the context's participants.
  explicit ListBoxHost(PlayerContext& context);
  ~ListBoxHost() override;
  ListBoxHost(const ListBoxHost&) = delete;
  ListBoxHost& operator=(const ListBoxHost&) = delete;

  // The view of a list box object, or null when the object has none now.
  controls::ListBoxView* view(const PageObject& object);
  // After a script changed a view: runs the scripts its events call for and repaints it.
  void settle(PageObject& object);
  // Shows the view's state at once, while a long fill goes on.
  void repaintNow(const PageObject& object);

  // PageParticipant
  void startMasters(Page& master) override;
  void startObject(Page& page, PageObject& object) override;
  void closeObject(Page&, PageObject& object) override;
  void resetPage(Page& page) override;
  void objectRemoved(Page&, PageObject& object) override;
  void showHostedViews(Page& page, PageObject& object, bool shown) override;
  void moveHostedViews(Page& page, PageObject& object) override;
  void paintOver(Canvas& canvas) override;
  bool takeInput(const InputEvent& event) override;

 private:
  struct Hosted {
    Page* page;
    PageObject* object;
    std::unique_ptr<controls::ListBoxView> view;
  };
  Hosted* find(const PageObject* object);
  Hosted* at(Point p);
  void make(Page& page, PageObject& object);
  void destroy(const PageObject& object);
  Rect placeOf(const Hosted& hosted) const;
  void setFocus(Hosted* hosted);
  bool routeMouse(const InputEvent& event);

  PlayerContext& ctx_;
  std::vector<Hosted> views_;  // in the order they were made, which is their paint order
  PageObject* focused_ = nullptr;
  PageObject* captured_ = nullptr;  // the mouse went down here and is not up yet
};

}  // namespace ksx
