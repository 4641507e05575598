// The HTML view against litehtml driven by a minimal container of its own, in the same
// run: a 200 KB local page read, parsed, laid out and its first screen painted. The
// peer measures and draws text with the same fonts into a plain buffer and fills boxes
// straight into it, so what differs is the view's own work around the layout.
//
// Target: at most 1.5 ×.
#include <benchmark/benchmark.h>
#include <litehtml.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "base/ansi.h"
#include "bench_main.h"
#include "controls/html/html_view.h"
#include "controls/html/module/default_style.h"
#include "frame_peers.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx {
namespace {

// Both the peer's client rectangle and media features and the view under test use this 800 × 600
// size, so the two lay out and paint the same screen.
constexpr int32_t kWidth = 800, kHeight = 600;

// Builds the page by appending whole sections until the text reaches 200,000 bytes. The size is
// checked before each section, so the result ends a little past that, plus the closing tags. Each
// section has a heading, a paragraph with bold, link and italic runs, a four-item list and a
// bordered two-row table.
std::string Page() {
  // The style sheet gives every table cell a border and the .n spans a colour, so border and
  // colour painting both run.
  std::string html = "<html><head><title>Help</title><style>td { border: 1px solid #808080; } .n { color: #800000; }"
                     "</style></head><body>";
  for (int section = 0; html.size() < 200'000; ++section) {
    html += "<h2>Section " + std::to_string(section) + "</h2><p>This part of the help explains how the <b>jukebox</b> "
            "page lists <a href='page:next'>songs</a> and how <i>playlists</i> are kept, saved and loaded again. "
            "Each line wraps where the view's width ends, as the classic browser wrapped it.</p><ul>";
    for (int i = 0; i < 4; ++i) html += "<li>Item " + std::to_string(i) + " of the <span class='n'>list</span></li>";
    html += "</ul><table><tr><td>Name</td><td>Time</td></tr><tr><td>Song</td><td>3:12</td></tr></table>";
  }
  return html + "</body></html>";
}

// litehtml with the least a container needs: our fonts for text, a plain buffer.
class MinimalContainer final : public litehtml::document_container {
 public:
  MinimalContainer(FontCache& fonts, Surface32& frame) : fonts_(fonts), frame_(frame), canvas_(frame) {}
  // Returns a 1-based index into `fonts` as the handle, so no font gets 0. The first font is 1 and
  // `text_width` and `draw_text` look it up at fonts[font - 1]. Each call appends a new entry,
  // even for a face already asked for.
  litehtml::uint_ptr create_font(const char* face, int size, int weight, litehtml::font_style italic, unsigned int,
                                 litehtml::font_metrics* fm) override {
    FontRecord r;
    // Keeps the first name of a CSS face list: "Arial, sans-serif" gives "Arial". With no comma,
    // find returns npos and substr keeps the whole string.
    r.faceName = std::string(face).substr(0, std::string(face).find(','));
    r.height = -size;
    r.weight = weight;
    r.italic = italic == litehtml::fontStyleItalic;
    r.quality = 4;
    const Font& f = fonts_.get(r);
    fm->height = f.height();
    fm->ascent = f.ascent();
    fm->descent = f.descent();
    // The x-height is estimated as half the ascent: an ascent of 14 gives 7.
    fm->x_height = f.ascent() / 2;
    // Holds pointers into the shared FontCache; they are used for as long as this container draws.
    fonts.push_back(&f);
    return fonts.size();
  }
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const char* text, litehtml::uint_ptr font) override { return fonts[font - 1]->measure(text).width; }
  void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr font, litehtml::web_color c,
                 const litehtml::position& p) override {
    TextOut(canvas_, *fonts[font - 1], {p.x, p.y}, text, kTaLeft | kTaTop, c.red | c.green << 8 | c.blue << 16);
  }
  // Fills an opaque box with red in bits 16–23, clipped to the frame. Rows are clamped to [max(y,
  // 0), min(y + height, frame height)). The column count is clamped at 0, so a box wholly off
  // either side writes nothing. x = -10 with width 30 writes 20 pixels from column 0.
  void fill(const litehtml::position& p, litehtml::web_color c) {
    const uint32_t px = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    for (int y = std::max(p.y, 0); y < std::min(p.y + p.height, frame_.height); ++y)
      std::fill_n(frame_.pixels.begin() + y * frame_.width + std::max(p.x, 0),
                  std::max(0, std::min(p.x + p.width, frame_.width) - std::max(p.x, 0)), px);
  }
  // Converts at 96 pixels per inch: 12 pt gives 16 px.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "Times New Roman"; }
  // List markers are drawn as their filled box, whatever the marker type.
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& m) override { fill(m.pos, m.color); }
  void load_image(const char*, const char*, bool) override {}
  void get_image_size(const char*, const char*, litehtml::size& sz) override { sz.width = sz.height = 0; }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
    // Transparent backgrounds are skipped, and background images are never drawn; only the colour
    // fills the clip box.
    if (bg.color.alpha) fill(bg.clip_box, bg.color);
  }
  // Paints each side as a solid strip of its own width along that edge, ignoring the border style.
  // Strips overlap at the corners, and a zero width fills no rows or columns.
  void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p, bool) override {
    fill({p.x, p.y, p.width, b.top.width}, b.top.color);
    fill({p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width}, b.bottom.color);
    fill({p.x, p.y, b.left.width, p.height}, b.left.color);
    fill({p.x + p.width - b.right.width, p.y, b.right.width, p.height}, b.right.color);
  }
  void set_caption(const char*) override {}
  void set_base_url(const char*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
  void set_cursor(const char*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override { client = {0, 0, kWidth, kHeight}; }
  std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    // Returning null leaves element creation to litehtml.
    return nullptr;
  }
  void get_media_features(litehtml::media_features& m) const override {
    m.type = litehtml::media_type_screen;
    m.width = m.device_width = kWidth;
    m.height = m.device_height = kHeight;
    m.color = 8;
    m.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }
  // The font table that the handles from `create_font` index; empty for each new container.
  std::vector<const Font*> fonts;

 private:
  FontCache& fonts_;
  Surface32& frame_;
  // Draws into `frame_`, so `draw_text` and `fill` write to the same buffer.
  Canvas canvas_;
};

void BM_LocalPage(benchmark::State& state) {
  // A folder per process id, so two runs at once do not share a file.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ksx-html-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string page = Page();
  // The page is written once, before timing; each peer run reads it back, so both sides pay for
  // reading the file.
  std::ofstream(dir / "help.htm", std::ios::binary) << page;
  PathResolver resolver;
  // Maps drive D to the folder, so the view's "D:\\help.htm" is the file the peer reads.
  resolver.mapDrive('D', dir.string());
  FontCache fonts;
  Surface32 ours{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
  // Separate buffers, so neither side's painting lands in the other's frame.
  Surface32 plain = ours;
  Canvas canvas(ours);
  litehtml::context context;
  context.load_master_stylesheet(controls::kDefaultStyle);
  if (!controls::LoadHtmlLayoutModule()) {
    state.SkipWithError("the html module does not load");
    return;
  }
  bench::Measure(state, "200 KB local page", "litehtml", 1.5, 10,
                 [&] {
                   std::ifstream in(dir / "help.htm", std::ios::binary);
                   const std::string text{std::istreambuf_iterator<char>(in), {}};
                   MinimalContainer container(fonts, plain);
                   auto doc = litehtml::document::createFromUTF8(text.c_str(), &container, &context);
                   // Lays out at the width left beside the view's scroll bar, so lines wrap where
                   // the view's do.
                   doc->render(kWidth - controls::kHtmlScrollBarWidth);
                   // Only the first screen is drawn, as the view paints only what fits its size.
                   const litehtml::position clip(0, 0, kWidth, kHeight);
                   doc->draw(0, 0, 0, &clip);
                   benchmark::DoNotOptimize(plain.pixels.data());
                 },
                 [&] {
                   controls::HtmlView view(fonts, resolver, {}, kWidth, kHeight);
                   // Each run builds a new view and loads the page from the file.
                   view.start("D:\\help.htm");
                   view.paint(canvas, {0, 0});
                   benchmark::DoNotOptimize(ours.pixels.data());
                 });
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_LocalPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) { return ksx::RunThenReport(argc, argv, ksx::bench::Report); }
