#pragma once
// The HTML layout engine, in libksx_html.so: it parses a page, lays it out at a width
// and paints it by calling back into the view through HtmlCanvas. Nothing here names
// the library behind it; texts are UTF-8, colours 0xAARRGGBB.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx::controls {

struct HtmlBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct HtmlFontRequest {
  std::string_view faces;  // CSS family list
  int32_t size = 16;       // pixels
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};
struct HtmlFontMetrics {
  int32_t height = 0, ascent = 0, descent = 0, xHeight = 0;
};

// What the layout asks of the view: fonts, pictures and drawing. Everything is called
// on the thread that called the layout.
class HtmlCanvas {
 public:
  virtual uintptr_t createFont(const HtmlFontRequest& request, HtmlFontMetrics& metrics) = 0;
  virtual void deleteFont(uintptr_t font) = 0;
  virtual int32_t textWidth(std::string_view text, uintptr_t font) = 0;
  virtual void drawText(std::string_view text, uintptr_t font, uint32_t colour, const HtmlBox& box) = 0;
  virtual void fillBox(const HtmlBox& box, uint32_t colour) = 0;
  // A picture named by `src` relative to `base`: asked for once when met, then measured
  // and drawn (scaled to `box`, repeated for backgrounds when `tile`).
  virtual void requestImage(std::string_view src, std::string_view base) = 0;
  virtual void imageSize(std::string_view src, std::string_view base, int32_t& width, int32_t& height) = 0;
  virtual void drawImage(std::string_view src, std::string_view base, const HtmlBox& box, const HtmlBox& clip,
                         bool tile) = 0;
  virtual void setClip(const HtmlBox& box) = 0;
  virtual void clearClip() = 0;
  // A style sheet a page links; empty when it cannot be had now.
  virtual std::string styleSheet(std::string_view url, std::string_view base) = 0;
  virtual void title(std::string_view text) = 0;
  virtual void baseUrl(std::string_view url) = 0;
  // The user clicked a link.
  virtual void anchorClicked(std::string_view href) = 0;
  virtual void cursor(std::string_view name) = 0;
  virtual int32_t viewportWidth() const = 0;
  virtual int32_t viewportHeight() const = 0;

 protected:
  ~HtmlCanvas() = default;
};

struct HtmlDocument;

// The entry table of libksx_html.so.
struct HtmlLayoutModule {
  // Parses `html` (UTF-8); never null.
  HtmlDocument* (*parse)(std::string_view html, HtmlCanvas& canvas);
  void (*destroy)(HtmlDocument* document);
  // Lays the page out at `width`; the height it takes.
  int32_t (*layOut)(HtmlDocument* document, int32_t width);
  int32_t (*height)(HtmlDocument* document);
  // Paints the part inside `clip` (page coordinates) with the page's top-left at (x, y).
  void (*paint)(HtmlDocument* document, int32_t x, int32_t y, const HtmlBox& clip);
  // Mouse events at page coordinates; true when something must be repainted. A click
  // that ends on a link calls anchorClicked.
  bool (*mouseMove)(HtmlDocument* document, int32_t x, int32_t y);
  bool (*mouseDown)(HtmlDocument* document, int32_t x, int32_t y);
  bool (*mouseUp)(HtmlDocument* document, int32_t x, int32_t y);
  bool (*mouseLeave)(HtmlDocument* document);
  // The address of the link under a point, empty when there is none.
  std::string (*linkAt)(HtmlDocument* document, int32_t x, int32_t y);
};

// The module's table, loaded on first use; null when it cannot be loaded.
const HtmlLayoutModule* LoadHtmlLayoutModule(std::string* error = nullptr);

}  // namespace ksx::controls
