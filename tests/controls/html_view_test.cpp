/*
 * Checks the HTML view control and its address helpers: which links count as player links, how
 * links join a base address, how remote pages are kept from steering the player, history and the
 * status strip, how broken or oversized input is survived, the nesting limit, and drawing on the
 * canvas. The fixture maps drive D to a scratch folder, loads the layout module and makes 320 ×
 * 240 views with two-second network limits. Tests drive a view through start, navigate, browser
 * and mouse calls, pump it with tick through settle, and read what happened from takeEvents, which
 * empties its queue on each call.
 */
#include "controls/html/html_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "cli/run_program.h"
#include "controls/html/html_address.h"
#include "render/fonts/font_cache.h"
#include "services/http_test_server.h"

namespace ksx::controls {
namespace {

using Kind = HtmlEventKind;

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ksx::test::ScratchFolder("html");
    // Addresses such as "D:\index.htm" resolve into the scratch folder.
    resolver_.mapDrive('D', dir_.string());
    std::string why;
    // If the module fails to load, the reason is printed and the test stops.
    ASSERT_NE(LoadHtmlLayoutModule(&why), nullptr) << why;
  }
  // Binary mode writes the text byte for byte, embedded zeros included.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::unique_ptr<HtmlView> make(HtmlViewSettings settings = {}) {
    // Pages inside this folder count as local, which is what lets their player links reach the
    // player.
    settings.localFolders = {dir_.string()};
    // The short limits keep the stalled and looping loads below the eight seconds one test allows.
    settings.limits.connectSeconds = 2;
    settings.limits.totalSeconds = 2;
    return std::make_unique<HtmlView>(fonts_, resolver_, std::move(settings), 320, 240);
  }
  // Ticks until the view has nothing on its way, a few seconds at most.
  static void settle(HtmlView& v) {
    // The loop ends after ten seconds even if loading() stays true, and it sleeps 5 ms between
    // ticks so loads can progress.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      v.tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (v.loading() && std::chrono::steady_clock::now() < until);
    // One more tick after loading ends gives anything completed during the last sleep a chance to
    // be handled.
    v.tick();
  }
  // Keeps the text of each event of the given kind, in order.
  static std::vector<std::string> of(const std::vector<HtmlEvent>& events, Kind kind) {
    std::vector<std::string> texts;
    for (const HtmlEvent& e : events)
      if (e.kind == kind) texts.push_back(e.text);
    return texts;
  }
  // Clicks the first link on the page (links are found by scanning the view).
  static void clickLink(HtmlView& v, const std::string& href) {
    // The scan steps 2 px down and 4 px across the page rectangle, and presses and releases at the
    // first point whose link matches href. A link narrower than the step can be missed.
    for (int32_t y = 0; y < v.pageRect().bottom; y += 2)
      for (int32_t x = 0; x < v.pageRect().right; x += 4)
        if (v.linkAt({x, y}) == href) {
          v.mouseDown({x, y});
          v.mouseUp({x, y});
          return;
        }
    // The failure is recorded, but the test goes on.
    ADD_FAILURE() << "no link " << href;
  }
  std::filesystem::path dir_;
  PathResolver resolver_;
  FontCache fonts_;
};

TEST(HtmlAddress, SchemesAndJoins) {
  // The scheme prefixes match regardless of case.
  for (const char* link : {"page:next", "Page:Next", "SCRIPT:Menu", "scriptcode0:Show x", "scriptcode1:x"})
    EXPECT_TRUE(IsPlayerLink(link)) << link;
  // "pages:" is not a player scheme, and "page:" later in an address or another scheme such as
  // javascript does not count.
  for (const char* other : {"pages:x", "http://h/page:x", "c:\\page.htm", "javascript:x"})
    EXPECT_FALSE(IsPlayerLink(other)) << other;
  struct Case {
    const char* base;
    const char* href;
    const char* joined;
  };
  // Queries are dropped, dot segments resolved, a root link keeps the host, a scheme-relative link
  // keeps the base's scheme, a host-only base gains "/", drive paths join with backslashes, an
  // absolute drive path or URL replaces the base, a file URL base becomes a drive path, and a bare
  // fragment gives the base back.
  const Case cases[] = {
      {"http://h:8/a/b/c.htm?q", "d.htm", "http://h:8/a/b/d.htm"},
      {"http://h/a/b/c.htm", "../x/./y.png", "http://h/a/x/y.png"},
      {"http://h/a/b/c.htm", "/root.htm", "http://h/root.htm"},
      {"https://h/a/", "//other/x", "https://other/x"},
      {"http://h", "x.htm", "http://h/x.htm"},
      {"D:\\help\\index.htm", "pics/a.png", "D:\\help\\pics\\a.png"},
      {"D:\\help\\index.htm", "C:\\other.htm", "C:\\other.htm"},
      {"file:///D:/help/index.htm", "b.htm", "D:\\help\\b.htm"},
      {"D:\\help\\index.htm", "#top", "D:\\help\\index.htm"},
      {"D:\\help\\index.htm", "http://h/x", "http://h/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinAddress(c.base, c.href), c.joined) << c.base << " + " << c.href;
  EXPECT_EQ(LocalPathOf("file:///C:/a/b.htm"), "C:\\a\\b.htm");
  // Without a drive letter the path keeps a leading backslash.
  EXPECT_EQ(LocalPathOf("file:///home/u/b.htm"), "\\home\\u\\b.htm");
}

TEST_F(HtmlViewTest, LocalPageLinksOfEveryPlayerSchemeReachThePlayer) {
  write("index.htm",
        "<html><body><p><a href='page:next'>Next</a></p><p><a href='script:Master%20Layer::Menu'>Menu</a></p>"
        "<p><a href=' scriptcode1:Show x '>Code</a></p><p><a href='second.htm'>Second</a></p></body></html>");
  write("second.htm", "<html><body><a href='Page:Back'>Back</a></body></html>");
  auto v = make();
  v->start("D:\\index.htm");
  settle(*v);
  EXPECT_EQ(v->address(), "D:\\index.htm");
  // Drops the events of the first load, so only the clicks are seen below.
  v->takeEvents();
  // linkAt returns the href as written, spaces included, so the untrimmed text is what has to
  // match.
  for (const char* href : {"page:next", "script:Master%20Layer::Menu", " scriptcode1:Show x "}) clickLink(*v, href);
  const std::vector<HtmlEvent> events = v->takeEvents();
  EXPECT_EQ(of(events, Kind::BeforeNavigate),  // addresses are trimmed, as browsers do
            (std::vector<std::string>{"page:next", "script:Master%20Layer::Menu", "scriptcode1:Show x"}));
  // %20 reaches the player undecoded.
  EXPECT_EQ(of(events, Kind::PlayerLink),
            (std::vector<std::string>{"page:next", "script:Master%20Layer::Menu", "scriptcode1:Show x"}));
  EXPECT_EQ(v->address(), "D:\\index.htm");  // player links never navigate

  clickLink(*v, "second.htm");
  settle(*v);
  EXPECT_EQ(v->address(), "D:\\second.htm");
  clickLink(*v, "Page:Back");  // a local file under the document's folder counts as local
  EXPECT_EQ(of(v->takeEvents(), Kind::PlayerLink).back(), "Page:Back");
}

TEST_F(HtmlViewTest, RemotePagesCannotSteerThePlayer) {
  // /loop redirects to itself forever, /never answers only after a minute, and every other path
  // serves a page with a player link and a relative link.
  test::HttpTestServer server([](const test::HttpRequest& r) {
    if (r.path == "/loop") return test::Reply(302, {{"Location", "/loop"}});
    if (r.path == "/never") {
      test::HttpReply reply = test::Reply(200, {}, "late");
      reply.stallMs = 60'000;
      return reply;
    }
    return test::Reply(200, {{"Content-Type", "text/html"}},
                       "<html><body><a href='script:Evil'>x</a><br><a href='next.htm'>next</a></body></html>");
  });
  auto v = make();
  v->start(server.url("/page.htm"));
  // start returns before the page has arrived.
  EXPECT_TRUE(v->loading());  // the caller's loop goes on while the page comes
  settle(*v);
  EXPECT_EQ(v->address(), server.url("/page.htm"));
  v->takeEvents();
  clickLink(*v, "script:Evil");
  const std::vector<HtmlEvent> events = v->takeEvents();
  // The remote page's player link is still announced as a navigation, but no PlayerLink event
  // follows.
  EXPECT_EQ(of(events, Kind::BeforeNavigate), std::vector<std::string>{"script:Evil"});  // CBK_URLpath still set
  EXPECT_TRUE(of(events, Kind::PlayerLink).empty());

  clickLink(*v, "next.htm");
  settle(*v);
  // next.htm is joined onto the server page's address.
  EXPECT_EQ(v->address(), server.url("/next.htm"));

  // A redirect loop and a server that never answers both end, within the bounds.
  const auto start = std::chrono::steady_clock::now();
  v->navigate(server.url("/loop"));
  settle(*v);
  EXPECT_FALSE(v->loading());
  v->navigate(server.url("/never"));
  settle(*v);
  EXPECT_FALSE(v->loading());
  // The whole sequence stays well under the minute /never stalls for, so the total limit cut it
  // off.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 8.0);
  // At most 16 requests across the pages, the loop and the stalled load, so the redirect loop
  // stops after a bounded number of hops.
  EXPECT_LE(server.requests().size(), 4u + 11u + 1u);
}

TEST_F(HtmlViewTest, BackForwardAndStatus) {
  for (const char* name : {"a", "b", "c"}) write(std::string(name) + ".htm", std::string("<p>") + name + "</p>");
  HtmlViewSettings settings;
  settings.statusStrip = true;
  auto v = make(settings);
  v->start("D:\\a.htm");
  EXPECT_FALSE(v->canGoBack());
  // browser takes commands in any case ("back", "BACK") as well as addresses.
  v->browser("back");  // nothing to go back to: nothing happens
  EXPECT_EQ(v->address(), "D:\\a.htm");
  // Local pages load within the call: address() names the new page straight away, without settle.
  v->browser("D:\\b.htm");
  v->browser("D:\\c.htm");
  v->takeEvents();
  v->browser("BACK");
  v->browser("back");
  EXPECT_EQ(v->address(), "D:\\a.htm");
  EXPECT_TRUE(v->canGoForward());
  const std::vector<HtmlEvent> events = v->takeEvents();
  // Two back steps from c give b and then a.
  EXPECT_EQ(of(events, Kind::NavigateComplete), (std::vector<std::string>{"D:\\b.htm", "D:\\a.htm"}));
  EXPECT_EQ(of(events, Kind::StatusText).back(), "Done");
  v->browser("forward");
  EXPECT_EQ(v->address(), "D:\\b.htm");
  v->navigate("D:\\c.htm");  // a new page drops what lay forward
  EXPECT_FALSE(v->canGoForward());
  // Print and open-file are returned for the caller to act on rather than done by the view.
  EXPECT_EQ(v->browser("print"), BrowserFollowUp::Print);
  EXPECT_EQ(v->browser("OpenFile"), BrowserFollowUp::OpenFileDialog);

  // The strip: progress 50 of 100 fills the left half with the progress colour.
  v->setProgress(50, 100);
  Surface32 s{320, 240, std::vector<uint32_t>(320 * 240)};
  Canvas canvas(s);
  v->paint(canvas, {0, 0});
  // make copies the settings, so the defaults held here are the colours painted. y = 232 lies in
  // the strip near the bottom. x = 80 is in the filled left half and x = 240 in the empty right
  // half.
  EXPECT_EQ(canvas.pixel({80, 232}), settings.progressColour);
  EXPECT_EQ(canvas.pixel({240, 232}), settings.statusBackground);
}

TEST_F(HtmlViewTest, BrokenAndHostilePagesShowWhatTheyHave) {
  // 100,000 nested div and span pairs with no closing tags.
  std::string deep;
  for (int i = 0; i < 100'000; ++i) deep += "<div><span>";
  deep += "bottom";
  write("deep.htm", deep);
  write("broken.htm", "<html><body><table><tr><td>cell<p>unclosed <b>bold <i>both</table></b><a href=");
  // The explicit length keeps the leading zero byte in the string.
  write("binary.htm", std::string("\0\x01\xFF<\xFE>", 6) + std::string(2000, '\x80'));
  // A PNG whose header claims 100,000 × 100,000 pixels.
  write("huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0", 29));
  write("pictures.htm", "<img src='huge.png'><img src='missing.gif'><p>text</p>");
  auto v = make();
  Surface32 s{320, 240, std::vector<uint32_t>(320 * 240)};
  Canvas canvas(s);
  // Each page is loaded, settled and painted, and its address must stick even when the file is
  // missing.
  for (const char* page : {"D:\\deep.htm", "D:\\broken.htm", "D:\\binary.htm", "D:\\pictures.htm", "D:\\missing.htm"}) {
    v->navigate(page);
    settle(*v);
    v->paint(canvas, {0, 0});
    EXPECT_EQ(v->address(), page);
  }
  EXPECT_GT(v->pageHeight(), 0);  // the missing page says so
}

TEST_F(HtmlViewTest, NestingIsBoundedBeforeLayout) {
  std::string deep;
  for (int i = 0; i < 500; ++i) deep += "<div>";
  deep += "x";
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "<div>";
  // Only the first 10 opening tags survive, and the text after them is kept.
  EXPECT_EQ(LimitNesting(deep, 10), expected + "x");
  // Unclosed paragraphs and void elements do not count as nesting; scripts are kept.
  const std::string page = "<p>a<p>b<br><img src='x'><script>if (a<b) {}</script>";
  // With a limit of 1 the page comes back unchanged.
  EXPECT_EQ(LimitNesting(page, 1), page);
}

TEST_F(HtmlViewTest, DrawsTextAndPicturesOnOurCanvas) {
  // A 2 × 1 BMP: red, then blue.
  const std::string bmp = std::string("BM\x3e\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 54) +
                          std::string("\0\0\xff\xff\0\0\0\0", 8);
  // The picture is drawn at 40 × 20, so x = 5 falls in its first pixel and x = 35 in its second.
  write("red.bmp", bmp);
  write("look.htm", "<body style='margin:0;background:#00ff00'><img src='red.bmp' width='40' height='20'>"
                    "<p style='font-size:30px;color:#000000'>MMMM</p></body>");
  auto v = make();
  // No settle is used: the local page and its picture are ready to paint at once.
  v->start("D:\\look.htm");
  Surface32 s{320, 240, std::vector<uint32_t>(320 * 240)};
  Canvas canvas(s);
  v->paint(canvas, {0, 0});
  // canvas.pixel gives colours with red in the low byte, so red reads 0x0000FF and blue 0xFF0000.
  EXPECT_EQ(canvas.pixel({5, 5}), 0x0000FFu);    // the picture's red half, scaled
  EXPECT_EQ(canvas.pixel({35, 5}), 0xFF0000u);   // its blue half
  EXPECT_EQ(canvas.pixel({300, 10}), 0x00FF00u);  // the body's background
  int dark = 0;
  // The region below the picture must hold more than 100 black pixels from the 30 px text.
  for (int32_t y = 20; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x) dark += canvas.pixel({x, y}) == 0x000000u;
  EXPECT_GT(dark, 100);  // the text
}

}  // namespace
}  // namespace ksx::controls
