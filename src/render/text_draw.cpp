/*
 * Draws a text object's caption, split into lines by CaptionLines. The caption is drawn either
 * directly (DrawPlain) or at double size and blended onto what the canvas already shows
 * (DrawSmooth). Both pick the colour from the mouse state and write the measured size back into
 * the object's rect. The bottom is always written, and the right edge is written unless the
 * fixed-size flag is 1. An empty caption returns at once and leaves the rect as it was.
 */
#include "render/text_draw.h"

#include <algorithm>

#include "base/numbers.h"
#include "document/object_fields/text_fields.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {
namespace {

ColorRef TextColour(const PageObject& o) {
  const TextFields fields{o};
  // Mouse state 1 gives the hover colour, 2 the pressed colour, and any other value the normal
  // colour.
  switch (o.run.mouseState) {
    case 1: return fields.hoverColour();
    case 2: return fields.pressedColour();
    default: return fields.colour();
  }
}

uint32_t TextOutAlign(int32_t alignment) {
  // Alignment 1 is centre and 2 is right; every other value falls back to left, here and in
  // DrawTextAlign.
  return alignment == 1 ? kTaCenter : alignment == 2 ? kTaRight : kTaLeft;
}

uint32_t DrawTextAlign(int32_t alignment) {
  return alignment == 1 ? kDtCenter : alignment == 2 ? kDtRight : kDtLeft;
}

int32_t Clamp32(int64_t v) { return SaturateTo<int32_t>(v); }

void DrawPlain(DrawContext& context, PageObject& o, const std::vector<std::string_view>& lines) {
  const TextFields fields{o};
  const int32_t alignment = fields.alignment();
  const Font& font = context.fonts.get(o.font);
  const ColorRef colour = TextColour(o);
  const Rect r = VisualRect(o);
  // Measured on the whole caption, not per line; it only sets the stored bottom below.
  const int32_t lineHeight = TextExtent(font, o.caption).height;
  int64_t widest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextSize size = TextExtent(font, lines[i]);
    widest = std::max<int64_t>(widest, size.width);
    // Each line starts at its index times its own measured height.
    const int32_t y = Clamp32(r.top + int64_t(i) * size.height);
    if (fields.fixedSize() == 1) {
      // With a fixed size, each line is aligned within a box one line high across the object's
      // width. Otherwise it hangs from a reference point with no box.
      DrawText(context.canvas, font, {r.left, y, r.right, Clamp32(int64_t(y) + size.height)}, lines[i],
               DrawTextAlign(alignment) | kDtSingleLine | kDtVCenter, colour);
    } else {
      // The point is the rectangle's middle, its right edge or its left edge, paired with the same
      // TextOut alignment.
      const int32_t x = alignment == 1 ? Clamp32(r.left + r.width() / 2) : alignment == 2 ? r.right : r.left;
      TextOut(context.canvas, font, {x, y}, lines[i], TextOutAlign(alignment) | kTaTop, colour);
    }
  }
  if (fields.fixedSize() != 1) o.rect.right = Clamp32(o.rect.left + widest);
  // Three lines of height 16 at top 20 give a bottom of 68. A zero height falls back to a
  // 10-pixel-tall rect on the next line.
  o.rect.bottom = Clamp32(o.rect.top + int64_t(lines.size()) * lineHeight);
  if (o.rect.bottom == o.rect.top) o.rect.bottom = Clamp32(int64_t(o.rect.top) + 10);
}

// Drawn at double size in black on white, then each 2 × 2 block becomes one pixel that
// mixes the text colour with what lies beneath.
void DrawSmooth(DrawContext& context, PageObject& o, const std::vector<std::string_view>& lines) {
  const TextFields fields{o};
  FontRecord doubled = o.font;
  // The height is doubled in 64 bits and saturated, so a huge height cannot wrap.
  doubled.height = SaturateTo<int32_t>(int64_t(doubled.height) * 2);
  const Font& font = context.fonts.get(doubled);
  const ColorRef colour = TextColour(o);
  std::vector<int32_t> heights;
  int64_t total = 0, widest = 0;
  for (std::string_view line : lines) {
    TextSize size = TextExtent(font, line);
    // A line measured at zero height takes the height of a sample string, so it still moves the
    // following lines down.
    if (size.height == 0) size.height = TextExtent(font, "Mj").height;
    heights.push_back(size.height);
    total += size.height;
    widest = std::max<int64_t>(widest, size.width);
  }
  // The output size is half the doubled extents plus 2 pixels. A widest line of 200 and a total of
  // 60 give a 102 × 32 area.
  const int64_t w = widest / 2 + 2, h = total / 2 + 2;
  if (fields.fixedSize() != 1) o.rect.right = Clamp32(o.rect.left + w);
  o.rect.bottom = Clamp32(o.rect.top + h);
  // Spare width in the stored rect. It is 0 unless the size is fixed, and it shifts the area for
  // centre (half) or right (all) alignment.
  const int64_t room = int64_t(o.rect.right) - w - o.rect.left;
  const int32_t alignment = fields.alignment();
  const int64_t x0 = alignment == 1 ? room / 2 : alignment == 2 ? room : 0;
  const Rect r = VisualRect(o);
  const Rect area{Clamp32(r.left + x0), r.top, Clamp32(r.left + x0 + w), Clamp32(r.top + h)};
  // Nothing is drawn when the area cannot be seen or when PixelBlockBytes rejects a
  // 4-byte-per-pixel block of the doubled size.
  if (!context.canvas.isVisible(area) || !PixelBlockBytes(w * 2, h * 2, 4)) return;
  const std::optional<PixelBuffer> beneath = context.canvas.readPixels(area);
  // Reading back the pixels beneath can fail; the caption is then skipped for this draw.
  if (!beneath) return;

  // A white surface on which the text is drawn in colour 0.
  Surface32 big{int32_t(w * 2), int32_t(h * 2), std::vector<uint32_t>(size_t(w * 2 * h * 2), 0xFFFFFFFFu)};
  Canvas bigCanvas(big);
  // In the doubled surface, the centre point is w and the right edge is 2w.
  const int32_t x = alignment == 1 ? int32_t(w) : alignment == 2 ? int32_t(2 * w) : 0;
  for (size_t i = 0; i < lines.size(); ++i)  // each line at its index times its own height
    TextOut(bigCanvas, font, {x, Clamp32(int64_t(i) * heights[i])}, lines[i], TextOutAlign(alignment) | kTaTop, 0);

  PixelBuffer out = *beneath;
  // The colour's bytes are taken low byte first, matching the three-byte pixels of the rows read
  // back.
  const uint8_t text[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
  for (int64_t oy = 0; oy < h; ++oy) {
    uint8_t* row = out.row(int32_t(oy));
    const uint8_t* back = beneath->row(int32_t(oy));
    for (int64_t ox = 0; ox < w; ++ox) {
      unsigned sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const uint32_t p = big.pixels[size_t((oy * 2 + dy) * big.width + ox * 2 + dx)];
          // A sample counts as background only when all three channels exceed 250. So an output
          // pixel with three of its four samples darker gets three quarters text colour and one
          // quarter of what was beneath.
          const bool background = (p >> 16 & 0xFF) > 250 && (p >> 8 & 0xFF) > 250 && (p & 0xFF) > 250;
          for (int c = 0; c < 3; ++c) sum[c] += background ? back[ox * 3 + c] : text[c];
        }
      }
      for (int c = 0; c < 3; ++c) row[ox * 3 + c] = uint8_t(sum[c] / 4);
    }
  }
  // The blended block goes back at the area's top-left, replacing the pixels that were read.
  context.canvas.drawPixels(out, {area.left, area.top});
}

}  // namespace

// For example, "ab\r\ncd" gives "ab" and "cd", and "ab\n" gives "a" and an empty last line.
// Backslash-n escapes split the text only once no real line feed is left in the rest.
std::vector<std::string_view> CaptionLines(std::string_view caption) {
  std::vector<std::string_view> lines;
  std::string_view rest = caption;
  for (;;) {
    if (const size_t feed = rest.find('\n'); feed != std::string_view::npos) {
      lines.push_back(rest.substr(0, feed == 0 ? 0 : feed - 1));
      rest.remove_prefix(feed + 1);
    } else if (const size_t escape = rest.find("\\n"); escape != std::string_view::npos) {
      lines.push_back(rest.substr(0, escape));
      rest.remove_prefix(escape + 2);
    } else {
      lines.push_back(rest);
      return lines;
    }
  }
}

void DrawTextObject(DrawContext& context, PageObject& object) {
  const TextFields fields{object};
  if (object.caption.empty()) return;
  const std::vector<std::string_view> lines = CaptionLines(object.caption);
  // Only a smooth flag of exactly 1 selects the supersampled path.
  if (fields.smooth() == 1)
    DrawSmooth(context, object, lines);
  else
    DrawPlain(context, object, lines);
}

}  // namespace ksx
