#pragma once
// Bubble help: an object's bubble text shown in a small tooltip near the pointer once
// the pointer has rested on the object for half a second. `CBubble` decides when and
// where and paints the picture; the owner puts it on the screen (Display::showPopup
// on a desktop, kept in memory headless) whenever revision() changes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "base/pixels.h"
#include "document/font_record.h"
#include "render/canvas.h"
#include "render/fonts/font_cache.h"

namespace ksx {

// The system's tooltip colours and frame.
inline constexpr ColorRef kTooltipBackground = 0xE1FFFF;  // RGB(255, 255, 225)
inline constexpr ColorRef kTooltipText = 0x000000;
inline constexpr ColorRef kTooltipFrame = 0x000000;

// Where the owner's client area lies on the desktop, and the desktop's size.
struct BubbleScreen {
  Point clientOrigin;
  int32_t desktopWidth = 0;
  int32_t desktopHeight = 0;
};

// The bubble font for a size setting (points, negated): its height is
// −(setting × 96 / 72) pixels, in the Swiss family with no face named.
FontRecord BubbleFont(int32_t sizeSetting);

// A text's bubble: split at its first line feed into at most two lines; the longer
// line's width + 6 wide (the frame included), lines × line height + 4 high.
struct BubbleLayout {
  std::string_view lines[2];
  int32_t lineCount = 1;
  int32_t lineHeight = 0;
  int32_t width = 0;
  int32_t height = 0;
};
BubbleLayout LayOutBubble(const Font& font, std::string_view text);

// The bubble with its top-left at the canvas's (0, 0): a one-pixel frame around the
// tooltip background, the lines centred — one line in the middle, two at the top of
// the inside and one line height below.
void DrawBubble(Canvas& canvas, FontCache& fonts, std::string_view text, int32_t sizeSetting);

class CBubble {
 public:
  static constexpr int32_t kTimerId = 2;
  static constexpr int64_t kRestMs = 500;
  static constexpr int32_t kSlack = 5;          // a move this small still counts as resting
  static constexpr int32_t kBelowPointer = 20;  // the bubble's top below the pointer

  // The player's own windows ask for size 10.
  explicit CBubble(FontCache& fonts) : fonts_(fonts) {}

  void setSize(int32_t points) { sizeSetting_ = -points; }
  int32_t sizeSetting() const { return sizeSetting_; }

  // The pointer is over an object with bubble text (client pixels). A first request
  // waits for the pointer to rest; a different text replaces a bubble at once.
  void request(Point at, std::string_view text, int64_t nowMs, const BubbleScreen& screen);
  // Every pointer move: within kSlack of the anchor the anchor follows, otherwise any
  // bubble goes and the wait ends.
  void track(Point at);
  // The rest timer: when it is due, shows the bubble under the anchor if still asked for.
  void tick(int64_t nowMs, const BubbleScreen& screen);
  // When tick() has something to do; none without a pending wait.
  std::optional<int64_t> timerDue() const { return due_; }
  // Removes any bubble and ends the wait (page changes).
  void cancel();
  // Takes a shown bubble away; a pending wait goes on (button presses, keys typed into
  // an edit box, the pointer over no object).
  void hide();
  // Shows `text` with its top-left at the screen point, moved to stay on the desktop.
  void show(Point screenAt, std::string_view text, const BubbleScreen& screen);

  bool active() const { return active_; }
  bool shown() const { return shown_; }
  const std::string& text() const { return text_; }
  Point anchor() const { return anchor_; }
  // The shown bubble's picture and its top-left on the screen.
  const Surface32& picture() const { return picture_; }
  Point position() const { return position_; }
  // Changes with every show and hide.
  uint64_t revision() const { return revision_; }

 private:
  Point underAnchor(const BubbleScreen& screen) const;

  FontCache& fonts_;
  int32_t sizeSetting_ = -8;
  bool active_ = false;
  bool shown_ = false;
  std::string text_;
  Point anchor_;
  std::optional<int64_t> due_;
  Surface32 picture_;
  Point position_;
  uint64_t revision_ = 0;
};

}  // namespace ksx
