/*
 * Builds and places the pop-up help bubble. BubbleFont turns a size setting into a font,
 * LayOutBubble splits the text into at most two lines and measures them, and DrawBubble paints the
 * frame, the background and the centred text. CBubble is a state machine the caller drives.
 * request arms a delay or, when a bubble is already active, switches its text at once. track keeps
 * the bubble while the pointer stays within kSlack, and tick shows it once the delay has passed.
 * Each change to what is shown bumps revision_.
 */
#include "input/bubble_help.h"

#include <algorithm>
#include <cstdlib>

#include "base/numbers.h"
#include "render/text_out.h"

namespace ksx {
namespace {

constexpr int32_t kPixelsPerInch = 96;
constexpr int32_t kFrame = 1;  // the pop-up's border
constexpr int32_t kWidthMargin = 6;
constexpr int32_t kHeightMargin = 4;

int32_t Clamp32(int64_t v) { return SaturateTo<int32_t>(v); }

}  // namespace

FontRecord BubbleFont(int32_t sizeSetting) {
  FontRecord font;
  // Converts points to a pixel height at 96 pixels per inch, negated as a character height. A
  // setting of 9 gives -(9 × 96 / 72) = -12; the division truncates, so 10 gives -13.
  font.height = Clamp32(-(int64_t(sizeSetting) * kPixelsPerInch / 72));
  font.weight = 0;
  font.charSet = 1;  // the default character set
  font.pitchAndFamily = 0x20;
  font.faceName.clear();
  return font;
}

BubbleLayout LayOutBubble(const Font& font, std::string_view text) {
  BubbleLayout layout;
  layout.lines[0] = text;
  // Only the first '\n' splits; everything after it, further line feeds included, goes on the
  // second line.
  if (const size_t feed = text.find('\n'); feed != std::string_view::npos) {
    layout.lines[0] = text.substr(0, feed);
    layout.lines[1] = text.substr(feed + 1);
    layout.lineCount = 2;
  }
  int64_t widest = 0;
  for (int32_t i = 0; i < layout.lineCount; ++i) {
    const TextSize size = TextExtent(font, layout.lines[i]);
    widest = std::max<int64_t>(widest, size.width);
    // lineHeight ends up as the last measured line's height, and both lines use it.
    layout.lineHeight = size.height;
  }
  // The margins add to the widest line: a single 50 × 16 line gives a 56 × 20 bubble.
  layout.width = Clamp32(widest + kWidthMargin);
  layout.height = Clamp32(int64_t(layout.lineCount) * layout.lineHeight + kHeightMargin);
  return layout;
}

void DrawBubble(Canvas& canvas, FontCache& fonts, std::string_view text, int32_t sizeSetting) {
  const Font& font = fonts.get(BubbleFont(sizeSetting));
  const BubbleLayout layout = LayOutBubble(font, text);
  const Rect outer{0, 0, layout.width, layout.height};
  const Rect inside = outer.inflate(-kFrame);
  canvas.fillRect(outer, kTooltipFrame);
  canvas.fillRect(inside, kTooltipBackground);
  const Canvas::State saved = canvas.save();
  // The clip keeps the text from painting over the one-pixel frame.
  canvas.intersectClip(inside);
  const int32_t centre = Clamp32(inside.left + inside.width() / 2);
  if (layout.lineCount == 1) {
    // A single line is centred vertically; two lines stack from the top of the inside rectangle.
    const int32_t y = Clamp32(inside.top + (inside.height() - layout.lineHeight) / 2);
    TextOut(canvas, font, {centre, y}, layout.lines[0], kTaCenter | kTaTop, kTooltipText);
  } else {
    for (int32_t i = 0; i < 2; ++i)
      TextOut(canvas, font, {centre, Clamp32(inside.top + int64_t(i) * layout.lineHeight)}, layout.lines[i],
              kTaCenter | kTaTop, kTooltipText);
  }
  canvas.restore(saved);
}

void CBubble::request(Point at, std::string_view text, int64_t nowMs, const BubbleScreen& screen) {
  // An inactive bubble only stores its text and anchor and arms the delay kRestMs ahead; nothing
  // shows yet.
  if (!active_) {
    text_ = text;
    anchor_ = at;
    active_ = true;
    due_ = nowMs + kRestMs;
    return;
  }
  // The same text keeps the current bubble and its delay; a different text replaces the bubble at
  // once, without waiting.
  if (text == text_) return;
  cancel();
  text_ = text;
  anchor_ = at;
  active_ = true;
  show(underAnchor(screen), text_, screen);
}

void CBubble::track(Point at) {
  // Moves of up to kSlack on both axes carry the anchor along; anything larger, or no active
  // bubble, cancels. The int64 differences cannot overflow.
  if (active_ && std::abs(int64_t(at.x) - anchor_.x) <= kSlack && std::abs(int64_t(at.y) - anchor_.y) <= kSlack) {
    anchor_ = at;
    return;
  }
  cancel();
}

void CBubble::tick(int64_t nowMs, const BubbleScreen& screen) {
  if (!due_ || nowMs < *due_) return;
  // Cleared before showing, so each armed delay fires once.
  due_.reset();
  if (active_) {
    show(underAnchor(screen), text_, screen);
  } else {
    hide();
  }
}

void CBubble::cancel() {
  hide();
  due_.reset();
  active_ = false;
}

void CBubble::hide() {
  // revision_ moves only when a shown bubble goes away, so repeated hides signal nothing.
  if (!shown_) return;
  shown_ = false;
  ++revision_;
}

void CBubble::show(Point screenAt, std::string_view text, const BubbleScreen& screen) {
  hide();
  text_ = text;
  const BubbleLayout layout = LayOutBubble(fonts_.get(BubbleFont(sizeSetting_)), text_);
  int64_t x = screenAt.x, y = screenAt.y;
  y = std::max<int64_t>(y, 0);
  // A bubble that would pass the bottom or right edge moves to end one pixel inside it: with
  // desktopWidth 1000, width 56 and x 980, x becomes 943.
  if (y + layout.height > screen.desktopHeight) y = int64_t(screen.desktopHeight) - layout.height - 1;
  if (x + layout.width > screen.desktopWidth) x = int64_t(screen.desktopWidth) - layout.width - 1;
  // A bubble wider than the desktop starts at its left edge.
  x = std::max<int64_t>(x, 0);
  y = std::max<int64_t>(y, 0);
  position_ = {Clamp32(x), Clamp32(y)};

  // A text too long for any picture shows no bubble.
  if (!PixelBlockBytes(layout.width, layout.height, 4)) return;
  // The surface is prefilled with the tooltip background before DrawBubble paints it.
  picture_ = Surface32{layout.width, layout.height,
                       std::vector<uint32_t>(size_t(layout.width) * size_t(layout.height), SurfaceColour(kTooltipBackground))};
  Canvas canvas(picture_);
  DrawBubble(canvas, fonts_, text_, sizeSetting_);
  shown_ = true;
  ++revision_;
}

// The anchor is in client coordinates; adding clientOrigin gives screen coordinates, and
// kBelowPointer moves the bubble below the pointer.
Point CBubble::underAnchor(const BubbleScreen& screen) const {
  return {Clamp32(int64_t(anchor_.x) + screen.clientOrigin.x),
          Clamp32(int64_t(anchor_.y) + screen.clientOrigin.y + kBelowPointer)};
}

}  // namespace ksx
