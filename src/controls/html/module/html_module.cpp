// The entry table of libksx_html.so: the one place that calls litehtml. Its document
// container hands every drawing and loading request to the view's HtmlCanvas.
#include <litehtml.h>

#include <algorithm>
#include <memory>

#include "controls/html/html_layout.h"
#include "controls/html/module/default_style.h"

namespace ksx::controls {

namespace {

// Packs a litehtml colour as 0xAARRGGBB. For example, opaque red {a=255, r=255, g=0, b=0} becomes
// 0xFFFF0000.
uint32_t Argb(const litehtml::web_color& c) {
  return uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

// litehtml positions and HtmlBox both use x, y, width, height order, so the fields copy across
// unchanged.
HtmlBox BoxOf(const litehtml::position& p) { return {p.x, p.y, p.width, p.height}; }

// Adapts litehtml's callbacks to the view's HtmlCanvas. It holds only a reference, so the canvas
// must outlive this container and the document that uses it.
class Container final : public litehtml::document_container {
 public:
  explicit Container(HtmlCanvas& canvas) : canvas_(canvas) {}

  litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    // A null face name becomes an empty string. Only fontStyleItalic counts as italic. Underline
    // and strike-through are picked out of the decoration bit mask, and other decoration bits are
    // dropped.
    HtmlFontRequest request{faceName ? faceName : "", size, weight, italic == litehtml::fontStyleItalic,
                            (decoration & litehtml::font_decoration_underline) != 0,
                            (decoration & litehtml::font_decoration_linethrough) != 0};
    HtmlFontMetrics m;
    const uintptr_t font = canvas_.createFont(request, m);
    // litehtml may pass no metrics, and the font is still created. When metrics are wanted,
    // litehtml is also asked to draw spaces for underlined or struck-out text.
    if (fm) {
      fm->height = m.height;
      fm->ascent = m.ascent;
      fm->descent = m.descent;
      fm->x_height = m.xHeight;
      fm->draw_spaces = request.underline || request.strikeOut;
    }
    return font;
  }
  void delete_font(litehtml::uint_ptr font) override { canvas_.deleteFont(font); }
  int text_width(const char* text, litehtml::uint_ptr font) override { return canvas_.textWidth(text, font); }
  void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                 const litehtml::position& pos) override {
    canvas_.drawText(text, font, Argb(color), BoxOf(pos));
  }
  // Uses 96 pixels against 72 points per inch, with integer division. So 12 pt gives 16 px, and 10
  // pt gives 960/72 = 13 px.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "Times New Roman"; }
  // An image marker is drawn with its marker box as both its place and its clip, without
  // repeating.
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
    if (!marker.image.empty()) {
      canvas_.drawImage(marker.image, marker.baseurl ? marker.baseurl : "", BoxOf(marker.pos), BoxOf(marker.pos), false);
      return;
    }
    // Discs, circles and squares all as a small square: the markers of numbered lists
    // come as text from the layout itself.
    const int side = std::max(2, std::min(marker.pos.width, marker.pos.height) / 2);
    // The square is centred in the marker box. For a 12×10 box, side = max(2, 10/2) = 5, placed at
    // x+3, y+2.
    canvas_.fillBox({marker.pos.x + (marker.pos.width - side) / 2, marker.pos.y + (marker.pos.height - side) / 2, side,
                     side},
                    Argb(marker.color));
  }
  // The third argument is ignored. The canvas is only asked to fetch the image.
  void load_image(const char* src, const char* baseurl, bool) override {
    canvas_.requestImage(src ? src : "", baseurl ? baseurl : "");
  }
  // The size starts at 0×0, so an image the canvas gives no size for is laid out as empty.
  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
    int32_t w = 0, h = 0;
    canvas_.imageSize(src ? src : "", baseurl ? baseurl : "", w, h);
    sz.width = w;
    sz.height = h;
  }
  // Fully transparent colours are skipped. The image is placed at its position and size and
  // clipped to the clip box. Any repeat mode other than no-repeat, including repeat-x or repeat-y,
  // is passed on as repeating.
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
    if (bg.color.alpha > 0) canvas_.fillBox(BoxOf(bg.clip_box), Argb(bg.color));
    if (!bg.image.empty()) {
      const HtmlBox at{bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height};
      canvas_.drawImage(bg.image, bg.baseurl, at, BoxOf(bg.clip_box), bg.repeat != litehtml::background_repeat_no_repeat);
    }
  }
  // Every visible border style is drawn as a solid strip inside p. Zero-width, none and hidden
  // sides are skipped. Top and bottom strips span the full width and left and right the full
  // height, so corners overlap and the later side's colour covers them.
  void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p, bool) override {
    const auto side = [this](const litehtml::border& border, HtmlBox box) {
      if (border.width > 0 && border.style != litehtml::border_style_none && border.style != litehtml::border_style_hidden)
        canvas_.fillBox(box, Argb(border.color));
    };
    side(b.top, {p.x, p.y, p.width, b.top.width});
    side(b.bottom, {p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width});
    side(b.left, {p.x, p.y, b.left.width, p.height});
    side(b.right, {p.x + p.width - b.right.width, p.y, b.right.width, p.height});
  }
  void set_caption(const char* caption) override { canvas_.title(caption ? caption : ""); }
  void set_base_url(const char* base) override { canvas_.baseUrl(base ? base : ""); }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
    canvas_.anchorClicked(url ? url : "");
  }
  void set_cursor(const char* cursor) override { canvas_.cursor(cursor ? cursor : ""); }
  // Only upper and lower case are handled. Any other transform, such as capitalize, leaves the
  // text unchanged.
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase) std::transform(text.begin(), text.end(), text.begin(), ::toupper);
    if (tt == litehtml::text_transform_lowercase) std::transform(text.begin(), text.end(), text.begin(), ::tolower);
  }
  // The sheet text comes from the canvas. baseurl is left as it came in.
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
    text = canvas_.styleSheet(url, baseurl);
  }
  // Border radii are ignored, so every clip is a plain rectangle.
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
    canvas_.setClip(BoxOf(pos));
  }
  void del_clip() override { canvas_.clearClip(); }
  void get_client_rect(litehtml::position& client) const override {
    client = {0, 0, canvas_.viewportWidth(), canvas_.viewportHeight()};
  }
  // Returning null leaves litehtml to make its own element for every tag.
  std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  // Reports a screen whose window and device size both equal the viewport, with 8 bits per colour
  // and 96 dpi, matching pt_to_px.
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = canvas_.viewportWidth();
    media.height = media.device_height = canvas_.viewportHeight();
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }

 private:
  HtmlCanvas& canvas_;
};

// The context is built on first call and loads the master style sheet once. It is never freed, so
// it outlives every document parsed with it. Initialising the function-local static is thread-safe
// in C++11 and later.
litehtml::context& Context() {
  static litehtml::context* context = [] {
    auto* c = new litehtml::context;
    c->load_master_stylesheet(kDefaultStyle);
    return c;
  }();
  return *context;
}

}  // namespace

// Member order matters. The document is declared after the container, so it is destroyed first and
// never outlives the container it points to. redraw receives the areas litehtml reports from the
// mouse handlers.
struct HtmlDocument {
  explicit HtmlDocument(HtmlCanvas& canvas) : container(canvas) {}
  Container container;
  litehtml::document::ptr document;
  litehtml::position::vector redraw;
};

namespace {

// The view is copied into a std::string because a string_view need not be NUL-terminated. If
// parsing gives no document, every function below treats that as empty. The caller owns the result
// and frees it with Destroy.
HtmlDocument* Parse(std::string_view html, HtmlCanvas& canvas) {
  auto* d = new HtmlDocument(canvas);
  d->document = litehtml::document::createFromUTF8(std::string(html).c_str(), &d->container, &Context());
  return d;
}

void Destroy(HtmlDocument* d) { delete d; }

// A zero or negative width is raised to 1 px. With no document the result is 0.
int32_t LayOut(HtmlDocument* d, int32_t width) { return d->document ? d->document->render(std::max(width, 1)) : 0; }

int32_t Height(HtmlDocument* d) { return d->document ? d->document->height() : 0; }

// The first draw argument is a device handle the container ignores, so 0 is passed. The page is
// drawn offset by x, y and limited to clip.
void Paint(HtmlDocument* d, int32_t x, int32_t y, const HtmlBox& clip) {
  if (!d->document) return;
  const litehtml::position box(clip.x, clip.y, clip.width, clip.height);
  d->document->draw(0, x, y, &box);
}

// The same point is passed as both client and page coordinates. The result is litehtml's answer,
// or false when there is no document.
bool MouseMove(HtmlDocument* d, int32_t x, int32_t y) {
  return d->document && d->document->on_mouse_over(x, y, x, y, d->redraw);
}
bool MouseDown(HtmlDocument* d, int32_t x, int32_t y) {
  return d->document && d->document->on_lbutton_down(x, y, x, y, d->redraw);
}
bool MouseUp(HtmlDocument* d, int32_t x, int32_t y) {
  return d->document && d->document->on_lbutton_up(x, y, x, y, d->redraw);
}
bool MouseLeave(HtmlDocument* d) { return d->document && d->document->on_mouse_leave(d->redraw); }

// Walks up from the deepest element under the point, and the nearest <a> ancestor wins. An <a>
// without href gives "", as does no link, no document or no root.
std::string LinkAt(HtmlDocument* d, int32_t x, int32_t y) {
  if (!d->document || !d->document->root()) return {};
  for (litehtml::element::ptr e = d->document->root()->get_element_by_point(x, y, x, y); e; e = e->parent()) {
    const char* tag = e->get_tagName();
    if (tag && litehtml::t_strcasecmp(tag, "a") == 0) {
      const char* href = e->get_attr("href");
      return href ? href : "";
    }
  }
  return {};
}

// Aggregate initialisation, so the order must follow HtmlLayoutModule's field order.
constexpr HtmlLayoutModule kModule{Parse, Destroy, LayOut, Height, Paint, MouseMove, MouseDown, MouseUp, MouseLeave, LinkAt};

}  // namespace
}  // namespace ksx::controls

// C linkage and default visibility let the loader find this symbol by name. The table it returns
// is static and lives as long as the library stays loaded.
extern "C" __attribute__((visibility("default"))) const void* ksx_module_html() { return &ksx::controls::kModule; }
