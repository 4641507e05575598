// Commands that reach beyond the page: Run, SysCommand's window and file operations,
// and InstallFont.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/player_fixture.h"
#include "render/renamed_font.h"

namespace ksx {
namespace {

namespace fs = std::filesystem;
using test::Build;
using test::PlayerTest;
using test::WriteFile;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Messages(const std::vector<std::string>& trace) {
  std::vector<std::string> messages;
  std::copy_if(trace.begin(), trace.end(), std::back_inserter(messages),
               [](const std::string& line) { return line.starts_with("message:"); });
  return messages;
}

TEST_F(PlayerTest, RunStartsAProgramAndShowsItsResult) {
  struct Case {
    const char* script;
    std::vector<std::string> trace;
    std::vector<std::string> arguments;  // macros expanded
    std::string workingFolder;           // below the test folder when it starts with '/'
    double returned;
    const char* shown;
  };
  const Case cases[] = {
      {R"(Run("/usr/bin/tool","WAIT -x <SrcDir>\a.txt"))",
       {R"(launch:mode=1,target=/usr/bin/tool,params=WAIT -x <SrcDir>\a.txt)"},
       {"-x", "<SrcDir>\\a.txt"},
       "=/usr/bin",
       0,
       "0"},
      {"args$ = '-q now'\r\nRun(\"<SrcDir>\\Tools\\t.exe\",\"args$\")",
       {R"(launch:mode=1,target=<SrcDir>\Tools\t.exe,params=-q now)"},
       {"-q", "now"},  // no options word: all of it is the program's
       "/Tools",
       0,
       "0"},
      {R"(Run("","WAIT"))", {}, {}, "", 9, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Package(R"({"settings": {"pageWidth": 100, "pageHeight": 50}, "pages": [{"name": "A", "objects": [
                  {"kind": "Text", "name": "CBK_ReturnVal", "rect": [0, 0, 40, 20], "caption": "none"}]}]})");
    ASSERT_TRUE(StartAndShow());
    trace_.clear();
    RunText("CBK_ReturnVal = 9\r\n" + std::string(c.script));
    EXPECT_EQ(trace_.lines, c.trace);
    EXPECT_EQ(Number("CBK_ReturnVal"), c.returned);
    EXPECT_EQ(Find("CBK_ReturnVal")->caption, c.shown);
    if (c.trace.empty()) continue;
    const LaunchRequest& r = launcher_->lastRequest();
    std::vector<std::string> expanded;
    for (const std::string& a : c.arguments) expanded.push_back(app_->expandPath(a));
    EXPECT_EQ(r.arguments, expanded);
    EXPECT_EQ(r.workingFolder, c.workingFolder.starts_with('=') ? c.workingFolder.substr(1) : dir_ + c.workingFolder);
  }
}

// A 200 x 100 page in a captioned window, centred on a 1024 x 768 screen.
constexpr const char* kWindowPage = R"({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [{"name": "A"}]})";
constexpr Point kCentred{(1024 - 206) / 2, (768 - 129) / 2};

TEST_F(PlayerTest, SysCommandSizesMovesCentresAndPinsTheWindow) {
  struct Case {
    const char* script;
    WindowSize client;
    Point position;
    ZOrder order;
    bool repainted;
  };
  const Case cases[] = {
      {R"(SysCommand("resizewindow","300,150"))", {300, 150}, kCentred, ZOrder::Normal, true},
      {"w = 150\r\nSysCommand(\"ResizeWindow\",\"w * 2, w - 20\")", {300, 130}, kCentred, ZOrder::Normal, true},
      {R"(SysCommand("resizewindow","0,-20"))", {200, 100}, kCentred, ZOrder::Normal, true},
      // Without a comma after the first character, all of it is the first part.
      {R"(SysCommand("resizewindow","250"))", {250, 100}, kCentred, ZOrder::Normal, true},
      {R"(SysCommand("resizewindow",",150"))", {200, 100}, kCentred, ZOrder::Normal, true},
      // No window takes more than its side limit and the pixel-block ceiling.
      {R"(SysCommand("resizewindow","46341,46341"))", {16384, 1144}, kCentred, ZOrder::Normal, true},
      {R"(SysCommand("resizewindow","100000,30"))", {16384, 30}, kCentred, ZOrder::Normal, true},
      {R"(SysCommand("movewindow","10,20"))", {200, 100}, {10, 20}, ZOrder::Normal, true},
      {R"(SysCommand("MOVEWINDOW","-7"))", {200, 100}, {-7, 0}, ZOrder::Normal, true},
      {"SysCommand(\"movewindow\",\"5,5\")\r\nSysCommand(\"resizewindow\",\"400,200\")\r\n"
       "SysCommand(\"centerwindow\",\"\")",
       {400, 200},
       {(1024 - 406) / 2, (768 - 229) / 2},
       ZOrder::Normal,
       true},
      {R"(SysCommand("alwaysontop",""))", {200, 100}, kCentred, ZOrder::Topmost, false},
      {"SysCommand(\"alwaysontop\",\"\")\r\nSysCommand(\"notalwaysontop\",\"\")", {200, 100}, kCentred,
       ZOrder::Normal, false},
      {R"(SysCommand("shrinkwindow","10,10"))", {200, 100}, kCentred, ZOrder::Normal, false},
  };
  constexpr FrameExtents kFrame = HeadlessDisplay::kDialogFrame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Package(kWindowPage);
    ASSERT_TRUE(StartAndShow());
    ASSERT_EQ(display_->position(), kCentred);
    const int64_t presents = display_->presentCount();
    RunText(c.script);
    EXPECT_EQ(display_->clientSize(), c.client);
    // The outer window keeps its frame around the client area asked for.
    const Rect outer{c.position.x, c.position.y, c.position.x + c.client.width + kFrame.width(),
                     c.position.y + c.client.height + kFrame.height()};
    EXPECT_EQ(display_->windowRect(), outer);
    EXPECT_EQ(display_->zOrder(), c.order);
    EXPECT_EQ(display_->presentCount() > presents, c.repainted);
  }
}

// Whatever the document is called, a second player reads it as its document, never
// as one of its options, and shares this player's drives and confinement.
TEST_F(PlayerTest, ASecondPlayerTakesItsDocumentAfterItsOptions) {
  Package(kWindowPage);
  ASSERT_TRUE(StartAndShow());
  app_->childOptions = {"--confine"};
  RunText(R"(RunKSD("--vars=x.json","NEW_WINDOW"))");
  const LaunchRequest& r = launcher_->lastRequest();
  EXPECT_EQ(r.mode, LaunchMode::Player);
  EXPECT_EQ(r.arguments, (std::vector<std::string>{"--confine", "--", dir_ + "/--vars=x.json", "VEDI|SA:NEW_WINDOW"}));
}

TEST_F(PlayerTest, SysCommandPlacementOverridesTheFirstPlacement) {
  struct Case {
    const char* source;  // script lines as JSON texts
    Point position;
  };
  // The window fills the screen, so its first placement waits for it to show; the
  // command-line script runs before that.
  const Case cases[] = {
      {R"j("SysCommand(\"movewindow\",\"30,40\")")j", {30, 40}},
      {R"j("SysCommand(\"resizewindow\",\"100,50\")", "SysCommand(\"centerwindow\",\"\")")j",
       {(206 - 106) / 2, (129 - 79) / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Package(std::string(R"({"settings": {"pageWidth": 200, "pageHeight": 100}, "pages": [{"name": "A"}],
                "masterLayer": {"objects": [{"kind": "Script", "name": "CBK_CMDLINE",
                   "scripts": [[], {"source": [)") + c.source + "]}]}]}}");
    ASSERT_TRUE(StartAndShow({}, {206, 129}));
    EXPECT_EQ(display_->position(), c.position);
  }
}

TEST_F(PlayerTest, SysCommandCopiesFilesMakingTheirFolders) {
  struct Case {
    const char* script;
    const char* copy;     // the file that must then hold the source's bytes
    const char* skipped;  // the destination the failure names
  };
  const Case cases[] = {
      {R"(SysCommand("copyfile","<SrcDir>\a.txt,<SrcDir>\New\Deeper\b.txt"))", "New/Deeper/b.txt", nullptr},
      {R"(SysCommand("CopyFile","<SrcDir>\A.TXT,<SrcDir>\old.txt"))", "Old.txt", nullptr},
      {"from$ = '<SrcDir>\\a.txt'\r\nSysCommand(\"copyfile\",\"from$,<SrcDir>\\v.txt\")", "v.txt", nullptr},
      {R"(SysCommand("copyfile","<SrcDir>\missing.txt,<SrcDir>\c.txt"))", nullptr, R"(<SrcDir>\c.txt)"},
      {R"(SysCommand("copyfile","<SrcDir>\a.txt,<SrcDir>\a.txt\c.txt"))", nullptr, R"(<SrcDir>\a.txt\c.txt)"},
      {R"(SysCommand("copyfile",",<SrcDir>\c.txt"))", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Package(kWindowPage);
    ASSERT_TRUE(StartAndShow());
    std::ofstream(dir_ + "/a.txt") << "alpha";
    std::ofstream(dir_ + "/Old.txt") << "old and longer";
    trace_.clear();
    RunText(c.script);
    if (c.copy) {
      EXPECT_EQ(ReadFile(dir_ + "/" + c.copy), "alpha");
    }
    std::vector<std::string> messages;
    if (c.skipped) messages.push_back("message:title=player,text=SKIP" + app_->expandPath(c.skipped));
    EXPECT_EQ(Messages(trace_.lines), messages);
    EXPECT_FALSE(fs::exists(dir_ + "/c.txt"));
  }
}

// Two texts in a face no system font has: the same widths once its monospaced file is
// installed, different widths in the face they fall back to.
constexpr const char* kFontPage = R"({"settings": {"pageWidth": 300, "pageHeight": 80}, "pages": [{"name": "A", "objects": [
    {"kind": "Text", "name": "Thin", "rect": [0, 0, 10, 10], "caption": "iiiiii", "colourA": "#000000", "font": {"faceName": "KsxApp Sans Mono", "height": -24}},
    {"kind": "Text", "name": "Wide", "rect": [0, 40, 10, 50], "caption": "WWWWWW", "colourA": "#000000", "font": {"faceName": "KsxApp Sans Mono", "height": -24}}]}]})";

TEST_F(PlayerTest, InstallFontDrawsInTheFontUntilTheDocumentChanges) {
  fs::copy_file(test::RenamedFont("installed-font.ttf"), dir_ + "/Mono.ttf");
  WriteFile(dir_ + "/again.ksd", Build(kFontPage));
  Package(kFontPage);
  ASSERT_TRUE(StartAndShow());
  auto shown = [this] {
    Pixel(0, 0);  // paints what is pending
    return display_->presented().pixels;
  };
  auto widthsEqual = [this] { return Find("Thin")->rect.width() == Find("Wide")->rect.width(); };
  const std::vector<uint32_t> fallback = shown();
  EXPECT_FALSE(widthsEqual());

  trace_.clear();
  RunText(R"(InstallFont("<SrcDir>\mono.ttf"))");
  EXPECT_NE(shown(), fallback);
  EXPECT_TRUE(widthsEqual());
  EXPECT_EQ(trace_.lines, std::vector<std::string>{});

  // The same document again, in the same window: the font has gone with the old one.
  RunText(R"(RunKSD("<SrcDir>\again.ksd",""))", 300);
  EXPECT_EQ(shown(), fallback);
  EXPECT_FALSE(widthsEqual());
}

TEST_F(PlayerTest, InstallFontReportsWhatIsNoFont) {
  struct Case {
    const char* script;
    const char* named;  // the path the message names; none for no message
  };
  const Case cases[] = {
      {R"(InstallFont("<SrcDir>\missing.ttf"))", R"(<SrcDir>\missing.ttf)"},
      {"font$ = '<SrcDir>\\notes.txt'\r\nInstallFont(\"font$\")", R"(<SrcDir>\notes.txt)"},
      {R"(InstallFont(""))", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Package(kWindowPage);
    ASSERT_TRUE(StartAndShow());
    std::ofstream(dir_ + "/notes.txt") << "no font here";
    trace_.clear();
    RunText(c.script);
    std::vector<std::string> messages;
    if (c.named)
      messages.push_back("message:title=player,text=Error, Cannot create Font resource \n" +
                         app_->expandPath(c.named));
    EXPECT_EQ(trace_.lines, messages);
  }
}

}  // namespace
}  // namespace ksx
