/*
 * Lays out and paints an edit box on every draw, and turns mouse positions into caret positions.
 * Boundaries gives the running widths of the shown text. Nearest and Reached map a client x to a
 * character position measured from the first visible character. ScrollTextWindow moves that
 * character to suit the last change. DrawEditBox clamps the stored positions, fits the height to
 * the font, then cuts or widens the text and scrolls the window. It settles a pending press or
 * drag, then paints background, border, clipped text and the inverted caret or selection. The two
 * public position functions use the same widths, so hit tests match the drawing.
 */
#include "render/edit_box_draw.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "render/fonts/font_cache.h"
#include "render/shapes.h"
#include "render/text_out.h"

namespace ksx {
namespace {

// The text starts this far right of the box's left edge.
constexpr int32_t kTextInset = 2;

int32_t Clamp32(int64_t v) { return SaturateTo<int32_t>(v); }

// b[i]: the width of the first i characters of `s`.
std::vector<int64_t> Boundaries(const Font& font, std::string_view s) {
  // b has one more entry than s. b[0] is 0 and b.back() is the width of the whole string.
  std::vector<int64_t> b(s.size() + 1, 0);
  for (size_t i = 0; i < s.size(); ++i) b[i + 1] = b[i] + font.advance(uint8_t(s[i]));
  return b;
}

int32_t Nearest(const std::vector<int64_t>& b, int32_t first, int32_t boxLeft, int32_t x) {
  const int32_t n = int32_t(b.size()) - 1;
  // at is x measured from where the first visible character is drawn.
  const int64_t at = int64_t(x) - boxLeft - kTextInset;
  if (at < 0) return first;
  for (int32_t k = first; k < n; ++k) {
    const int64_t left = b[size_t(k)] - b[size_t(first)], advance = b[size_t(k) + 1] - b[size_t(k)];
    // With characters 6 wide and first 0, at 8 falls in character 1 (6 … 12). Since 2 × 2 < 6, it
    // gives 1; at 10 gives 2.
    if (at < left + advance) return 2 * (at - left) < advance ? k : k + 1;
  }
  return n;
}

int32_t Reached(const std::vector<int64_t>& b, int32_t first, int32_t boxLeft, int32_t x) {
  const int32_t n = int32_t(b.size()) - 1;
  const int64_t at = int64_t(x) - boxLeft - kTextInset;
  for (int32_t i = first; i < n; ++i) {
    // This returns the first boundary at or past x, so at 8 with characters 6 wide gives 2. Any x
    // at or left of the text start gives first.
    if (b[size_t(i)] - b[size_t(first)] >= at) return i;
  }
  return n;
}

// Moves the first visible character for the last change, so that the caret stays in
// view and the text fills the `room` the box has.
void ScrollTextWindow(EditState& e, const std::vector<int64_t>& b, int64_t room) {
  const int32_t n = int32_t(b.size()) - 1;
  int32_t& first = e.firstVisible;
  auto width = [&](int32_t from, int32_t to) { return b[size_t(to)] - b[size_t(from)]; };
  switch (e.scroll) {
    case EditScroll::Typed:
    case EditScroll::Right:
      // An unplaced caret leaves the window where it is.
      if (e.caret < 0) break;
      first = std::min(first, e.caret);
      while (first < e.caret && width(first, e.caret) > room) ++first;
      break;
    case EditScroll::Left:
    case EditScroll::Home:
      if (e.caret >= 0) first = std::min(first, e.caret);
      break;
    case EditScroll::End:
    case EditScroll::Deleted:
    case EditScroll::Pasted:
      // The window restarts at 0 and drops leading characters until the rest fits. The caret is
      // then kept from lying before the window.
      first = 0;
      while (first < n && width(first, n) > room) ++first;
      if (e.caret >= 0) first = std::min(first, e.caret);
      break;
    case EditScroll::None:
      break;
  }
}

void DrawBorder(Canvas& canvas, const EditSettings& s, const Rect& box) {
  switch (s.borderType) {
    case 0:  // from the bottom-left corner up, right and down
      canvas.setPen({Pen::Style::Solid, s.borderColour, 1});
      canvas.moveTo({box.left, box.bottom});
      canvas.lineTo({box.left, box.top});
      canvas.lineTo({box.right, box.top});
      canvas.lineTo({box.right, box.bottom});
      break;
    case 1:
    case 2:
      // Type 1 passes true to DrawFrame3D and type 2 passes false. Any other type draws no border.
      DrawFrame3D(canvas, box, s.borderType == 1);
      break;
    default:
      break;
  }
}

}  // namespace

int32_t EditNearestPosition(const Font& font, const EditState& e, int32_t boxLeft, int32_t x) {
  const std::vector<int64_t> b = Boundaries(font, e.shown());
  // firstVisible is clamped because the text may have shrunk since the last draw.
  return Nearest(b, std::clamp(e.firstVisible, 0, e.length()), boxLeft, x);
}

int32_t EditReachedPosition(const Font& font, const EditState& e, int32_t boxLeft, int32_t x) {
  const std::vector<int64_t> b = Boundaries(font, e.shown());
  return Reached(b, std::clamp(e.firstVisible, 0, e.length()), boxLeft, x);
}

void DrawEditBox(DrawContext& context, PageObject& o) {
  EditState& e = EnsureEditState(o);
  e.settings = EditSettingsOf(o);
  Canvas& canvas = context.canvas;
  const Font& font = context.fonts.get(o.font);
  // The client width is taken as the canvas window origin plus the surface width.
  e.clientWidth = Clamp32(int64_t(canvas.windowOrigin().x) + canvas.surface().width);
  {
    const int32_t n = e.length();
    // Using min keeps an unplaced −1 caret or anchor as −1 while cutting placed ones to the text's
    // end.
    e.caret = std::min(e.caret, n);
    e.anchor = std::min(e.anchor, n);
    e.firstVisible = std::clamp(e.firstVisible, 0, n);
  }

  // Empty text is measured as a space, so an empty box still gets a line's height. Two pixels are
  // added, and the object's bottom follows from the result.
  const int32_t height = Clamp32(int64_t(TextExtent(font, e.text.empty() ? std::string_view(" ") : e.text).height) + 2);
  o.rect.bottom = Clamp32(int64_t(o.rect.top) + height);
  Rect box = VisualRect(o);

  std::string shown = e.shown();
  std::vector<int64_t> b = Boundaries(font, shown);
  if (!e.settings.scroll) {
    // Without scrolling the text may not pass the window's edge: it is cut to fit.
    e.firstVisible = 0;
    const int64_t room = int64_t(e.clientWidth) - 10 - box.left - 4;
    if (b.back() > room) {
      // upper_bound finds the first boundary past room; one less is the most characters that fit.
      // With b = 0, 6, 12, 18 and room 13, fits is 2.
      const int32_t fits = std::max<int32_t>(int32_t(std::upper_bound(b.begin(), b.end(), room) - b.begin()) - 1, 0);
      // The stored text itself is cut, not just the display, so the characters past the edge are
      // gone.
      e.text.resize(size_t(fits));
      shown.resize(size_t(fits));
      b.resize(size_t(fits) + 1);
      e.caret = fits;
      e.anchor = std::min(e.anchor, fits);
    }
  }
  if (!e.settings.fixedWidth) {
    // A box that widens with its text shows all of it.
    e.firstVisible = 0;
    o.rect.right = Clamp32(int64_t(o.rect.left) + b.back() + 4);
    box.right = Clamp32(int64_t(box.left) + b.back() + 4);
  } else if (e.settings.scroll) {
    // The scroll room is the box width less 4 pixels.
    ScrollTextWindow(e, b, box.width() - 4);
  }
  const int32_t first = e.firstVisible;

  if (e.selecting) {
    if (e.caret < 0) {
      // A press with no caret yet puts caret and anchor both at the nearest position. A later drag
      // moves only the caret, so the anchor keeps the selection's start.
      e.caret = e.anchor = Nearest(b, first, box.left, e.pressPoint.x);
    } else if (e.dragPoint != e.pressPoint) {
      e.caret = Reached(b, first, box.left, e.dragPoint.x);
    }
  }
  // The box is kept as drawn, for the input side's hit tests.
  e.box = box;

  // The saved state lets the text clip and then the selection clip be undone separately.
  const Canvas::State saved = canvas.save();
  if (e.settings.background) canvas.fillRect(box, e.settings.backgroundColour);
  DrawBorder(canvas, e.settings, box);

  canvas.intersectClip(box.inflate(-kTextInset));
  TextOut(canvas, font, {Clamp32(int64_t(box.left) + kTextInset), box.top}, std::string_view(shown).substr(size_t(first)),
          kTaLeft | kTaTop, e.settings.textColour);
  canvas.restore(saved);

  if (e.focused && e.caret >= 0) {
    // The selection, or a one-pixel caret, inverted.
    auto xOf = [&](int32_t position) { return int64_t(box.left) + kTextInset + b[size_t(position)] - b[size_t(first)]; };
    // With no anchor the area spans only the caret, and the + 1 makes it one pixel wide.
    const int64_t xc = xOf(e.caret), xa = xOf(e.anchor < 0 ? e.caret : e.anchor);
    const Rect area{Clamp32(std::min(xc, xa)), Clamp32(int64_t(box.top) + 2), Clamp32(std::max(xc, xa) + 1),
                    Clamp32(int64_t(box.bottom) - 2)};
    // Clipping to the box hides any part of the selection lying before the first visible
    // character.
    canvas.intersectClip(box);
    canvas.invertRect(area);
    canvas.restore(saved);
  }
}

}  // namespace ksx
