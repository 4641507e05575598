#pragma once
// The player window's side of the mouse, the keys, edit boxes (and their context menu)
// and bubble help: it feeds window input to the router and carries out what the router
// and the edit boxes decide. It takes part in page changes (hover and press state,
// fades, edit box variables) like every other page participant.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/page_participant.h"
#include "input/bubble_help.h"
#include "input/cursors.h"
#include "input/edit_box.h"
#include "input/interaction_host.h"
#include "input/key_names.h"
#include "input/mouse_router.h"
#include "input/popup_menu.h"
#include "platform/display.h"
#include "platform/input_event.h"
#include "render/canvas.h"

namespace ksx {

struct PlayerContext;

// The window timer that shows a bubble once the pointer has rested.
inline constexpr int32_t kTimerBubble = 701;

class WindowInteraction final : public PageParticipant, public InteractionHost {
 public:
  // Registers with the context's participants.
  explicit WindowInteraction(PlayerContext& context);

  // Mouse and key events of the window; true when the event was used.
  bool onInput(const InputEvent& event);
  void onBubbleTimer();
  MouseRouter& router() { return router_; }
  CursorTable& cursorTable() { return cursors_; }
  // The kLeftButtonHeld / kRightButtonHeld bits of the buttons down now.
  uint32_t heldButtons() const { return buttons_; }
  // Show on an edit box already shown: it selects all and takes the keyboard focus.
  void focusEditBox(Page& page, PageObject& box);
  // A script set the box's text (its caption): the box's editing takes it.
  void editTextChanged(PageObject& box);

  // PageParticipant
  void pageStarted(Page& page) override;
  void resetPage(Page& page) override { router_.resetPage(page); }
  void objectRemoved(Page&, PageObject& object) override { router_.forgetObject(&object); }
  void pageShownUnderPointer(Point pointer, uint32_t buttons) override { router_.move(pointer, buttons); }
  // Fade steps.
  void tick(const PageTick& tick) override;
  // An open context menu.
  void paintOver(Canvas& canvas) override;

  // InteractionHost
  CPageManager& pages() override;
  void setHidden(Page& page, PageObject& object, bool hidden) override;
  void startFadeTimer(int32_t timerId) override;
  void startParagraphRepeat() override;
  void videoPress(PageObject& video, VideoPress action) override;
  void changePage(PageStep step, Point pointer, uint32_t buttons) override;
  void changePageNamed(std::string_view name, Point pointer, uint32_t buttons) override;
  void exitPlayer() override;
  void minimiseWindow() override;
  void openDocument(std::string_view document, std::string_view startPage) override;
  uint32_t launch(int32_t mode, std::string_view target, std::string_view parameters) override;
  void showInObjectNamed(std::string_view name, std::string_view text) override;
  void cancelIdleTimer() override;
  void captureMouse(bool capture) override;
  WindowDragFacts windowDragFacts() override;
  Point cursorOnScreen() override;
  Point windowPosition() override;
  void moveWindow(Point topLeft) override;
  const CursorTable& cursors() override { return cursors_; }
  void setCursor(const CursorImage& cursor) override;
  void focusKeyboardWindow() override {}
  void editBoxContextMenu(PageObject& box, Point at) override;
  void showBubble(std::string_view text, Point at) override;
  void trackBubble(Point at) override;
  void hideBubble() override;
  int32_t plugInMouseLevel(PageObject& plugIn) override;
  void plugInMouse(PageObject& plugIn, PlugInMouse event, Point relative) override;

  // EditBoxHost
  void setText(std::string_view variable, std::string_view text) override;
  void setNumber(std::string_view variable, double value) override;
  void runScript(Page& page, PageObject& object, int slot) override;
  void invalidate(const Rect& rect, bool erase) override;
  void invalidateWindow() override;
  void updateNow() override;
  Clipboard& clipboard() override;

 private:
  bool onKey(const InputEvent& event);
  bool onMenuInput(const InputEvent& event);
  bool swallowTypedKey(const InputEvent& event);
  Rect clientRect();
  BubbleScreen bubbleScreen() const;
  void presentBubble();

  PlayerContext& p_;
  MouseRouter router_{*this};
  CursorTable cursors_;
  CBubble bubble_;
  uint64_t bubbleRevision_ = 0;
  std::vector<std::pair<const CursorImage*, CursorHandle>> cursorHandles_;
  HeldArrows held_;
  uint32_t buttons_ = 0;
  // The context menu while it runs; input goes to it alone.
  std::optional<PopupMenu> menu_;
  // The last key the menu took, whose character may follow once it closed.
  int32_t swallowKey_ = 0;
};

}  // namespace ksx
