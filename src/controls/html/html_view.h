#pragma once
// The HTML view: a child view that shows a web page or a local HTML file, with a
// history, a status strip and its own scroll bar. Links in the player's own schemes
// never navigate: they come out as events for the player to carry out, and only from
// local content. Web content arrives on worker threads; tick() takes it in.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_resolver.h"
#include "controls/html/html_fetch.h"
#include "controls/html/html_layout.h"
#include "controls/html/html_page_canvas.h"
#include "render/canvas.h"

namespace ksx {
class FontCache;
}

namespace ksx::controls {

struct HtmlViewSettings {
  bool statusStrip = false;
  bool hideScrollBar = false;
  ColorRef statusBackground = kButtonFace;
  ColorRef progressColour = 0x800000;
  // Linux folders whose files count as local content (the document's folder, <SrcDir>,
  // the private folder); the start page counts too.
  std::vector<std::string> localFolders;
  FetchLimits limits;
};

// What the player hears from the view, in the order it happened.
enum class HtmlEventKind {
  BeforeNavigate,    // text: the address (CBK_URLpath)
  PlayerLink,        // text: the link, trimmed, for the link handler
  DownloadBegin,
  DownloadComplete,
  NavigateComplete,  // text: the address shown
  StatusText,        // text
  CommandState,      // number: 1 forward, 2 back; enabled
};
struct HtmlEvent {
  HtmlEventKind kind = HtmlEventKind::StatusText;
  std::string text;
  int32_t command = 0;
  bool enabled = false;
};

// What the Browser command leaves to the player: a dialog, or printing.
enum class BrowserFollowUp { None, OpenFileDialog, Print };

inline constexpr int32_t kStatusStripHeight = 15;
inline constexpr int32_t kHtmlScrollBarWidth = 16;
// Elements nested deeper than this are flattened before layout.
inline constexpr int32_t kMaxHtmlNesting = 200;
// Shown when the layout module cannot be loaded.
inline constexpr std::string_view kNoBrowserText = "You need Internet Explorer installed to see this page.";

class HtmlView {
 public:
  HtmlView(FontCache& fonts, const PathResolver& resolver, HtmlViewSettings settings, int32_t width, int32_t height);
  ~HtmlView();
  HtmlView(const HtmlView&) = delete;
  HtmlView& operator=(const HtmlView&) = delete;

  // The start address (after macro expansion): local content by definition.
  void start(std::string_view address);
  // A navigation asked for by the player (the Browser command) or by a link.
  void navigate(std::string_view address);
  // The Browser command's words; anything else navigates.
  BrowserFollowUp browser(std::string_view action);
  void back();
  void forward();
  void refresh();
  void stop();
  bool canGoBack() const { return position_ > 0; }
  bool canGoForward() const { return position_ + 1 < history_.size(); }

  // Takes in what arrived from the network; call as time moves.
  void tick();
  bool loading() const { return loading_.has_value(); }
  std::vector<HtmlEvent> takeEvents();

  const std::string& address() const { return shown_; }
  const std::string& statusText() const { return status_; }
  const std::string& title() const { return canvas_.pageTitle(); }
  int32_t pageHeight() const { return pageHeight_; }
  int32_t scrollY() const { return scrollY_; }
  void scrollTo(int64_t y);
  void setProgress(int32_t progress, int32_t progressMax);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  void resize(int32_t width, int32_t height);
  // The page area (without the status strip and scroll bar), in view coordinates.
  Rect pageRect() const;

  // The user, in view coordinates.
  void mouseMove(Point p);
  void mouseDown(Point p);
  void mouseUp(Point p);
  void wheel(int32_t notches);
  // The address of the link under a point (what the hand cursor shows over).
  std::string linkAt(Point p) const;

  void paint(Canvas& canvas, Point at);
  bool needsPaint() const { return dirty_; }

 private:
  struct Loading {
    std::string address;
    uint64_t fetch = 0;  // 0: local
    bool history = true;
  };
  void begin(const std::string& address, bool addToHistory);
  void show(const std::string& address, std::string_view html);
  void layOut();
  void setStatus(std::string text);
  void commandStates();
  bool contentIsLocal() const;
  const PixelBuffer* picture(const std::string& address);
  void requestPicture(const std::string& address);
  std::string readLocal(const std::string& address, uint64_t maxBytes, bool* found = nullptr) const;
  bool scrollBarShown() const;

  FontCache& fonts_;
  const PathResolver& resolver_;
  HtmlViewSettings settings_;
  const HtmlLayoutModule* layout_ = nullptr;
  HtmlPageCanvas canvas_;
  HtmlFetcher fetcher_;
  HtmlDocument* document_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  int32_t pageHeight_ = 0, scrollY_ = 0;
  std::vector<std::string> history_;
  size_t position_ = 0;
  std::string startAddress_, shown_, status_;
  int32_t progress_ = 0, progressMax_ = 0;
  std::optional<Loading> loading_;
  std::map<std::string, std::optional<PixelBuffer>> pictures_;  // none: failed
  std::map<uint64_t, std::string> pictureFetches_;
  std::vector<std::string> clickedLinks_;
  std::vector<HtmlEvent> events_;
  bool dirty_ = true;
};

// A page's markup with elements nested deeper than `maxDepth` flattened (their tags
// dropped, their text kept), so that no page can exhaust the layout's stack.
std::string LimitNesting(std::string_view html, int32_t maxDepth);

}  // namespace ksx::controls
