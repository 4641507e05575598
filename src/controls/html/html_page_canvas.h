#pragma once
// The view's side of the layout engine: fonts from our font cache, text and boxes on
// our canvas, pictures from the view's store.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "controls/html/html_layout.h"
#include "render/canvas.h"
#include "render/fonts/font_cache.h"

namespace ksx::controls {

// What the canvas needs from the view around it.
struct HtmlPageHooks {
  // The picture at an absolute address; null while it is not there (yet).
  std::function<const PixelBuffer*(const std::string& address)> picture;
  std::function<void(const std::string& address)> requestPicture;
  std::function<std::string(const std::string& address)> styleSheet;
  std::function<void(std::string_view href)> anchorClicked;
  std::function<std::string(std::string_view base, std::string_view href)> join;
};

class HtmlPageCanvas final : public HtmlCanvas {
 public:
  HtmlPageCanvas(FontCache& fonts, HtmlPageHooks hooks) : fonts_(fonts), hooks_(std::move(hooks)) {}

  void setViewport(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  void setPageAddress(std::string address) { page_ = std::move(address); }
  // Drawing goes to `canvas` with page point (0, 0) at `origin`; null between paints.
  void setTarget(Canvas* canvas, Point origin) {
    canvas_ = canvas;
    origin_ = origin;
  }
  const std::string& pageTitle() const { return title_; }

  uintptr_t createFont(const HtmlFontRequest& request, HtmlFontMetrics& metrics) override;
  void deleteFont(uintptr_t) override {}
  int32_t textWidth(std::string_view text, uintptr_t font) override;
  void drawText(std::string_view text, uintptr_t font, uint32_t colour, const HtmlBox& box) override;
  void fillBox(const HtmlBox& box, uint32_t colour) override;
  void requestImage(std::string_view src, std::string_view base) override;
  void imageSize(std::string_view src, std::string_view base, int32_t& width, int32_t& height) override;
  void drawImage(std::string_view src, std::string_view base, const HtmlBox& box, const HtmlBox& clip, bool tile) override;
  void setClip(const HtmlBox& box) override;
  void clearClip() override;
  std::string styleSheet(std::string_view url, std::string_view base) override;
  void title(std::string_view text) override { title_ = text; }
  void baseUrl(std::string_view url) override { base_ = url; }
  void anchorClicked(std::string_view href) override { hooks_.anchorClicked(href); }
  void cursor(std::string_view) override {}
  int32_t viewportWidth() const override { return width_; }
  int32_t viewportHeight() const override { return height_; }

 private:
  std::string address(std::string_view src, std::string_view base) const;
  Rect toCanvas(const HtmlBox& box) const;

  FontCache& fonts_;
  HtmlPageHooks hooks_;
  std::map<uintptr_t, const Font*> fontsHanded_;
  uintptr_t nextFont_ = 1;
  Canvas* canvas_ = nullptr;
  Point origin_;
  std::optional<Canvas::State> unclipped_;
  int32_t width_ = 0, height_ = 0;
  std::string page_, base_, title_;
};

}  // namespace ksx::controls
