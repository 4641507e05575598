/*
 * Implements the layout engine's font, drawing, picture and style-sheet callbacks on top of the
 * view's font cache, a target canvas and the view's hooks. Fonts go out as integer handles that
 * map to cached Font pointers, so textWidth and drawText look the handle up and return 0 or draw
 * nothing for an unknown one. Page boxes are shifted by the origin given to setTarget, and every
 * drawing call does nothing while no target is set. Relative picture and style-sheet addresses are
 * joined against an explicit base, else the page's base URL, else the page address.
 */
#include "controls/html/html_page_canvas.h"

#include <algorithm>
#include <array>

#include "base/ansi.h"
#include "render/text_out.h"

namespace ksx::controls {
namespace {

// Pairs a CSS generic family name with the concrete face drawn for it.
struct Generic {
  std::string_view css;
  const char* face;
};
constexpr std::array<Generic, 5> kGenerics{{
    {"serif", "Times New Roman"},
    {"sans-serif", "Arial"},
    {"monospace", "Courier New"},
    {"cursive", "Comic Sans MS"},
    {"fantasy", "Impact"},
}};

// The first family of a CSS list, unquoted; generic names become the faces Windows gave them.
std::string FirstFace(std::string_view faces) {
  std::string_view first = Trim(faces.substr(0, faces.find(',')));
  // Only the first comma-separated family counts; one starting with a quote loses its first and
  // last characters, so "'Arial Black', serif" gives Arial Black.
  if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'')) first = first.substr(1, first.size() - 2);
  for (const Generic& g : kGenerics)
    if (AnsiEqualsIgnoreCase(first, g.css)) return g.face;
  // An empty list falls back to the same face the default style gives the body; other names go
  // from UTF-8 to the ANSI code page.
  return first.empty() ? "Times New Roman" : Utf8ToAnsi(first);
}

ColorRef ColourOf(uint32_t argb) { return ColorRefOf(argb); }

}  // namespace

uintptr_t HtmlPageCanvas::createFont(const HtmlFontRequest& request, HtmlFontMetrics& metrics) {
  FontRecord record;
  record.faceName = FirstFace(request.faces);
  // The size is held to 1..400 first, so a request of 0 becomes 1 and one of 1000 becomes 400.
  record.height = -std::clamp(request.size, 1, 400);  // the em size in pixels
  record.weight = request.weight;
  record.italic = request.italic;
  record.underline = request.underline;
  record.strikeOut = request.strikeOut;
  record.quality = 4;  // antialiased, as browsers draw
  const Font& font = fonts_.get(record);
  // The fourth metric is taken as half the ascent, never below 1.
  metrics = {font.height(), font.ascent(), font.descent(), std::max(1, font.ascent() / 2)};
  // Handles count up from 1 and each call gets a new one even for an identical request, so 0 never
  // names a font.
  fontsHanded_[nextFont_] = &font;
  return nextFont_++;
}

int32_t HtmlPageCanvas::textWidth(std::string_view text, uintptr_t font) {
  const auto it = fontsHanded_.find(font);
  return it == fontsHanded_.end() ? 0 : it->second->measure(Utf8ToAnsi(text)).width;
}

// The sum is taken in 64 bits and held to half the int32 range, so adding a width to a clamped
// edge cannot overflow; a negative width or height counts as 0.
Rect HtmlPageCanvas::toCanvas(const HtmlBox& b) const {
  const int64_t x = int64_t(origin_.x) + b.x, y = int64_t(origin_.y) + b.y;
  const auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  return {clamp(x), clamp(y), clamp(x + std::max(b.width, 0)), clamp(y + std::max(b.height, 0))};
}

void HtmlPageCanvas::drawText(std::string_view text, uintptr_t font, uint32_t colour, const HtmlBox& box) {
  const auto it = fontsHanded_.find(font);
  if (!canvas_ || it == fontsHanded_.end()) return;
  const Rect r = toCanvas(box);
  TextOut(*canvas_, *it->second, {r.left, r.top}, Utf8ToAnsi(text), kTaLeft | kTaTop, ColourOf(colour));
}

void HtmlPageCanvas::fillBox(const HtmlBox& box, uint32_t colour) {
  // Colours with an alpha byte below 0x80 draw nothing, so a transparent background with alpha 0
  // is skipped; any higher alpha is drawn opaque.
  if (canvas_ && (colour >> 24) >= 0x80) canvas_->fillRect(toCanvas(box), ColourOf(colour));
}

std::string HtmlPageCanvas::address(std::string_view src, std::string_view base) const {
  return hooks_.join(base.empty() ? (base_.empty() ? page_ : base_) : base, src);
}

void HtmlPageCanvas::requestImage(std::string_view src, std::string_view base) {
  hooks_.requestPicture(address(src, base));
}

void HtmlPageCanvas::imageSize(std::string_view src, std::string_view base, int32_t& width, int32_t& height) {
  const PixelBuffer* p = hooks_.picture(address(src, base));
  width = p ? p->width : 0;
  height = p ? p->height : 0;
}

void HtmlPageCanvas::drawImage(std::string_view src, std::string_view base, const HtmlBox& box, const HtmlBox& clip,
                               bool tile) {
  const PixelBuffer* p = hooks_.picture(address(src, base));
  if (!canvas_ || !p || p->empty() || box.width <= 0 || box.height <= 0) return;
  const Canvas::State saved = canvas_->save();
  canvas_->intersectClip(toCanvas(clip));
  const Rect first = toCanvas(box);
  if (!tile) {
    if (first.width() == p->width && first.height() == p->height) canvas_->drawPixels(*p, {first.left, first.top});
    else canvas_->stretchPixels(*p, first);
  } else {
    // Tiles step by the box size from the box's corner and stop at the visible area; a tile that
    // ends at or before the area's left or top is skipped, so with 10-wide tiles from x 0 and
    // area.left 25, tiles at 0 and 10 are skipped and 20 is drawn.
    const Rect area = toCanvas(clip).intersect(canvas_->clipBox());
    for (int64_t y = first.top; y < area.bottom; y += box.height)
      for (int64_t x = first.left; x < area.right; x += box.width)
        if (x + box.width > area.left && y + box.height > area.top) canvas_->drawPixels(*p, {int32_t(x), int32_t(y)});
  }
  canvas_->restore(saved);
}

void HtmlPageCanvas::setClip(const HtmlBox& box) {
  if (!canvas_) return;
  // Only the first setClip saves the state, so repeated calls narrow the clip further and
  // clearClip returns to the state before the first.
  if (!unclipped_) unclipped_ = canvas_->save();
  canvas_->intersectClip(toCanvas(box));
}

void HtmlPageCanvas::clearClip() {
  if (canvas_ && unclipped_) canvas_->restore(*unclipped_);
  unclipped_.reset();
}

std::string HtmlPageCanvas::styleSheet(std::string_view url, std::string_view base) {
  return hooks_.styleSheet(address(url, base));
}

}  // namespace ksx::controls
