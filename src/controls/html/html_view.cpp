/*
 * Drives a page from address to pixels: navigation calls begin, which reads a local file at once
 * or starts a web fetch that tick later completes, and show then records history, replaces the
 * parsed document and lays it out. The page canvas calls back into picture, requestPicture and
 * readLocal, and queues clicked links that mouseUp follows only after the layout returns. Each
 * state change is appended to events_, which takeEvents hands over and empties, and sets dirty_ so
 * needsPaint asks for a repaint. The layout module may be missing; then page input does nothing
 * and paint shows a notice.
 */
#include "controls/html/html_view.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/ansi.h"
#include "base/file_access.h"
#include "base/module_loader.h"
#include "controls/html/html_address.h"
#include "controls/html/html_images.h"
#include "render/fonts/font_cache.h"
#include "render/text_out.h"

namespace ksx::controls {
namespace {

// 16 << 20 is 16,777,216 bytes for a page; style sheets get 1 << 20, 1,048,576 bytes.
constexpr uint64_t kMaxPageBytes = 16u << 20;
constexpr uint64_t kMaxStyleBytes = 1u << 20;
constexpr int32_t kWheelPixels = 48;
constexpr int32_t kArrowPixels = 16;
constexpr int32_t kStatusMargin = 5;
constexpr ColorRef kPageWhite = 0xFFFFFF;

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    // The sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3,
    // 11110xxx 4; a stray continuation byte or 0xF8 and above gives 0 and rejects the text.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text also rejects it.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string ErrorPage(const std::string& address, const std::string& why) {
  return "<html><body><h3>The page cannot be displayed</h3><p>" + address + "</p><p>" + why + "</p></body></html>";
}

FontRecord StatusFont() {
  FontRecord f;
  f.faceName = "MS Sans Serif";
  f.height = 10;
  return f;
}

}  // namespace

const HtmlLayoutModule* LoadHtmlLayoutModule(std::string* error) {
  return ModuleTable<HtmlLayoutModule>("html", error);
}

// The hooks follow HtmlPageHooks' field order; style sheets at web addresses come back empty, so
// only local sheets load. Clicks are queued rather than followed because navigating destroys the
// document the layout is still inside. fetcher_ reads settings_.limits, which works because
// settings_ is declared before fetcher_.
HtmlView::HtmlView(FontCache& fonts, const PathResolver& resolver, HtmlViewSettings settings, int32_t width,
                   int32_t height)
    : fonts_(fonts),
      resolver_(resolver),
      settings_(std::move(settings)),
      layout_(LoadHtmlLayoutModule()),
      canvas_(fonts, {[this](const std::string& a) { return picture(a); },
                      [this](const std::string& a) { requestPicture(a); },
                      [this](const std::string& a) { return IsWebAddress(a) ? "" : readLocal(a, kMaxStyleBytes); },
                      [this](std::string_view href) { clickedLinks_.emplace_back(href); },
                      [](std::string_view base, std::string_view href) { return JoinAddress(base, href); }}),
      fetcher_(settings_.limits) {
  resize(width, height);
}

HtmlView::~HtmlView() {
  // Outstanding fetches are cancelled before the document is destroyed.
  fetcher_.cancelAll();
  if (document_) layout_->destroy(document_);
}

void HtmlView::resize(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  layOut();
}

Rect HtmlView::pageRect() const {
  const int32_t bottom = height_ - (settings_.statusStrip ? kStatusStripHeight : 0);
  const int32_t right = width_ - (scrollBarShown() ? kHtmlScrollBarWidth : 0);
  return {0, 0, std::max(right, 0), std::max(bottom, 0)};
}

bool HtmlView::scrollBarShown() const {
  const int32_t viewHeight = height_ - (settings_.statusStrip ? kStatusStripHeight : 0);
  // Depends on pageHeight_, so whether the bar shows, and pageRect's width with it, follows the
  // last layout.
  return !settings_.hideScrollBar && pageHeight_ > viewHeight;
}

void HtmlView::layOut() {
  if (!layout_ || !document_) return;
  // Laid out without a bar first; a page taller than the view then takes the bar's room.
  const int32_t viewHeight = std::max(height_ - (settings_.statusStrip ? kStatusStripHeight : 0), 0);
  canvas_.setViewport(width_, viewHeight);
  // Example: a 400x300 view with the strip has a view height of 285; a page laid out 900 tall
  // shows the bar, so the second pass lays out at width 384.
  pageHeight_ = layout_->layOut(document_, std::max(width_, 1));
  if (scrollBarShown()) {
    canvas_.setViewport(pageRect().right, viewHeight);
    pageHeight_ = layout_->layOut(document_, std::max<int32_t>(pageRect().right, 1));
  }
  // The scroll position is clamped again because the page height may have changed.
  scrollTo(scrollY_);
  dirty_ = true;
}

void HtmlView::scrollTo(int64_t y) {
  // The furthest scroll is page height minus visible height, at least 0: a 900 page in 285 pixels
  // scrolls to at most 615.
  const int64_t most = std::max<int64_t>(int64_t(pageHeight_) - pageRect().height(), 0);
  const int32_t to = int32_t(std::clamp<int64_t>(y, 0, most));
  if (to != scrollY_) dirty_ = true;
  scrollY_ = to;
}

void HtmlView::setStatus(std::string text) {
  // Repeats are dropped so no duplicate StatusText events go out.
  if (text == status_) return;
  status_ = std::move(text);
  events_.push_back({HtmlEventKind::StatusText, status_});
  if (settings_.statusStrip) dirty_ = true;
}

void HtmlView::setProgress(int32_t progress, int32_t progressMax) {
  progress_ = progress;
  progressMax_ = progressMax;
  if (settings_.statusStrip) dirty_ = true;
}

void HtmlView::commandStates() {
  events_.push_back({HtmlEventKind::CommandState, "", 1, canGoForward()});
  events_.push_back({HtmlEventKind::CommandState, "", 2, canGoBack()});
}

// Leaves an empty queue behind.
std::vector<HtmlEvent> HtmlView::takeEvents() { return std::exchange(events_, {}); }

// ---- Navigation ----

void HtmlView::start(std::string_view address) {
  startAddress_ = address;
  navigate(address);
}

void HtmlView::navigate(std::string_view address) {
  const std::string target(address);
  events_.push_back({HtmlEventKind::BeforeNavigate, target});
  // Player links never reach begin; they become PlayerLink events only when nothing has been shown
  // yet or the shown content is local, and BeforeNavigate has already gone out either way.
  if (IsPlayerLink(target)) {
    // From a remote page the player's links are cancelled without a word.
    if (shown_.empty() || contentIsLocal()) events_.push_back({HtmlEventKind::PlayerLink, std::string(Trim(target))});
    return;
  }
  begin(target, true);
}

BrowserFollowUp HtmlView::browser(std::string_view action) {
  const std::string word = AnsiLower(action);
  // The lowercased word is only matched; any other action is navigated to as given.
  if (word == "back") back();
  else if (word == "forward") forward();
  else if (word == "refresh") refresh();
  else if (word == "stop") stop();
  else if (word == "print") return BrowserFollowUp::Print;
  else if (word == "openfile") return BrowserFollowUp::OpenFileDialog;
  else navigate(action);
  return BrowserFollowUp::None;
}

void HtmlView::back() {
  if (!canGoBack()) return;
  // Back and forward move the position first and load without adding to history, so the list stays
  // as it is.
  --position_;
  begin(history_[position_], false);
}

void HtmlView::forward() {
  if (!canGoForward()) return;
  ++position_;
  begin(history_[position_], false);
}

void HtmlView::refresh() {
  if (!history_.empty()) begin(history_[position_], false);
}

void HtmlView::stop() {
  // Does nothing unless a page is loading; a stopped load still reports DownloadComplete and
  // "Done".
  if (!loading_) return;
  fetcher_.cancelAll();
  loading_.reset();
  events_.push_back({HtmlEventKind::DownloadComplete, ""});
  setProgress(0, 0);
  setStatus("Done");
}

void HtmlView::begin(const std::string& address, bool addToHistory) {
  // cancelAll drops every request on the fetcher, pictures included, not only the page.
  if (loading_) fetcher_.cancelAll();
  events_.push_back({HtmlEventKind::DownloadBegin, ""});
  setProgress(0, 0);
  setStatus("Opening page " + address + "...");
  if (IsWebAddress(address)) {
    loading_ = Loading{address, fetcher_.start(address), addToHistory};
    return;
  }
  // A local page has fetch 0 and is shown before begin returns, so show still finds loading_ and
  // its history flag.
  loading_ = Loading{address, 0, addToHistory};
  bool found = false;
  const std::string html = readLocal(address, kMaxPageBytes, &found);
  show(address, found ? html : ErrorPage(address, "The file cannot be found."));
}

void HtmlView::show(const std::string& address, std::string_view html) {
  // The flag is read before loading_ is reset.
  const bool addToHistory = loading_ && loading_->history;
  loading_.reset();
  if (addToHistory) {
    // Entries after the current one are dropped: history a, b, c at position 1 followed by a new
    // page d gives a, b, d at position 2.
    if (!history_.empty()) history_.resize(position_ + 1);
    history_.push_back(address);
    position_ = history_.size() - 1;
  }
  shown_ = address;
  if (layout_) {
    if (document_) layout_->destroy(document_);
    canvas_.setPageAddress(address);
    // Text that is not valid UTF-8 is taken as ANSI and converted, then nesting is limited before
    // the parser sees it.
    const std::string utf8 = IsUtf8(html) ? std::string(html) : AnsiToUtf8(html);
    document_ = layout_->parse(LimitNesting(utf8, kMaxHtmlNesting), canvas_);
    // Set to 0 before layOut so a new page starts at the top.
    scrollY_ = 0;
    layOut();
  }
  events_.push_back({HtmlEventKind::DownloadComplete, ""});
  setProgress(0, 0);
  events_.push_back({HtmlEventKind::NavigateComplete, address});
  commandStates();
  setStatus("Done");
  dirty_ = true;
}

void HtmlView::tick() {
  bool picturesArrived = false;
  for (FetchResult& r : fetcher_.poll()) {
    if (loading_ && r.id == loading_->fetch) {
      // A failed page fetch is shown as an error page with the fetcher's error text.
      show(r.url, r.ok ? r.body : ErrorPage(r.url, r.error));
      continue;
    }
    const auto pending = pictureFetches_.find(r.id);
    // Results whose id belongs to neither the page nor a picture are ignored.
    if (pending == pictureFetches_.end()) continue;
    // A failed picture keeps its empty entry, so requestPicture never asks for it again.
    if (r.ok) pictures_[pending->second] = DecodeWebPicture(r.body);
    pictureFetches_.erase(pending);
    picturesArrived = true;
  }
  // One layout after all arrivals, as picture sizes can change the page.
  if (picturesArrived) layOut();
}

bool HtmlView::contentIsLocal() const {
  if (IsWebAddress(shown_)) return false;
  if (shown_ == startAddress_) return true;
  const std::optional<std::string> path = resolver_.resolve(LocalPathOf(shown_));
  if (!path) return false;
  const std::string page = std::filesystem::path(*path).lexically_normal().string();
  for (const std::string& folder : settings_.localFolders) {
    std::string root = std::filesystem::path(folder).lexically_normal().string();
    if (!root.ends_with('/')) root += '/';
    // The root is given a trailing slash, so folder /a/b matches /a/b/x.html but not /a/bc/x.html.
    if (page.starts_with(root)) return true;
  }
  return false;
}

std::string HtmlView::readLocal(const std::string& address, uint64_t maxBytes, bool* found) const {
  const std::optional<std::string> path = resolver_.resolve(LocalPathOf(address));
  FileBytes file = path ? ReadWholeFile(*path, maxBytes) : FileBytes{{}, FileError::Missing};
  // found is false when the address resolves to no path or the read fails.
  if (found) *found = bool(file);
  return std::string(file.bytes.begin(), file.bytes.end());
}

const PixelBuffer* HtmlView::picture(const std::string& address) {
  const auto it = pictures_.find(address);
  // Null for an address never requested, still pending, or failed.
  return it != pictures_.end() && it->second ? &*it->second : nullptr;
}

void HtmlView::requestPicture(const std::string& address) {
  // Each address is requested at most once; the empty entry marks it pending until the fetch
  // succeeds.
  if (pictures_.contains(address)) return;
  pictures_[address] = std::nullopt;
  if (IsWebAddress(address)) {
    pictureFetches_[fetcher_.start(address)] = address;
    return;
  }
  bool found = false;
  const std::string bytes = readLocal(address, kMaxPictureFileBytes, &found);
  // Local pictures are read and decoded at once.
  if (found) pictures_[address] = DecodeWebPicture(bytes);
}

// ---- The user ----

std::string HtmlView::linkAt(Point p) const {
  const Rect page = pageRect();
  if (!layout_ || !document_ || !page.contains(p)) return {};
  // View points become page points by removing the page corner and adding the scroll offset.
  return layout_->linkAt(document_, p.x - page.left, p.y - page.top + scrollY_);
}

void HtmlView::mouseMove(Point p) {
  const Rect page = pageRect();
  if (!layout_ || !document_) return;
  if (!page.contains(p)) {
    if (layout_->mouseLeave(document_)) dirty_ = true;
    return;
  }
  if (layout_->mouseMove(document_, p.x - page.left, p.y - page.top + scrollY_)) dirty_ = true;
  if (!loading_) {
    const std::string link = linkAt(p);
    // While no page is loading, the status shows the absolute address of the link under the mouse,
    // or "Done".
    setStatus(link.empty() ? "Done" : JoinAddress(shown_, link));
  }
}

void HtmlView::mouseDown(Point p) {
  const Rect page = pageRect();
  if (scrollBarShown() && p.x >= page.right && p.y < page.bottom) {
    // A page step is the visible height less one arrow step, at least 16: 285 pixels visible gives
    // 269.
    const int32_t pageStep = std::max<int32_t>(int32_t(page.height()) - kArrowPixels, kArrowPixels);
    if (p.y < kHtmlScrollBarWidth) scrollTo(int64_t(scrollY_) - kArrowPixels);
    else if (p.y >= page.bottom - kHtmlScrollBarWidth) scrollTo(int64_t(scrollY_) + kArrowPixels);
    else scrollTo(int64_t(scrollY_) + (p.y < page.height() / 2 ? -pageStep : pageStep));
    return;
  }
  if (layout_ && document_ && page.contains(p) &&
      layout_->mouseDown(document_, p.x - page.left, p.y - page.top + scrollY_))
    dirty_ = true;
}

void HtmlView::mouseUp(Point p) {
  const Rect page = pageRect();
  if (!layout_ || !document_ || !page.contains(p)) return;
  if (layout_->mouseUp(document_, p.x - page.left, p.y - page.top + scrollY_)) dirty_ = true;
  // Links are followed once the layout has finished with the click.
  for (const std::string& href : std::exchange(clickedLinks_, {})) {
    // Player links are passed unjoined so navigate still recognises them.
    const std::string target = IsPlayerLink(href) ? href : JoinAddress(shown_, href);
    navigate(target);
  }
}

// Each notch moves 48 pixels; positive notches scroll up.
void HtmlView::wheel(int32_t notches) { scrollTo(int64_t(scrollY_) - int64_t(notches) * kWheelPixels); }

// ---- Drawing ----

void HtmlView::paint(Canvas& canvas, Point at) {
  const Canvas::State saved = canvas.save();
  // Shifting the window origin puts the view's (0, 0) at `at`.
  canvas.setWindowOrigin({saved.origin.x - at.x, saved.origin.y - at.y});
  canvas.intersectClip(Rect{0, 0, width_, height_});
  const Rect page = pageRect();
  canvas.fillRect(page, kPageWhite);
  if (!layout_) {
    DrawText(canvas, fonts_.get(StatusFont()), page.inflate(-2), kNoBrowserText, kDtCenter | kDtVCenter | kDtWordBreak,
             0x000000);
  } else if (document_) {
    const Canvas::State beforePage = canvas.save();
    canvas.intersectClip(page);
    canvas_.setTarget(&canvas, {page.left, page.top});
    // The layout paints in page coordinates with the scroll as a negative y offset, clipped to the
    // visible page area.
    layout_->paint(document_, 0, -scrollY_, {0, 0, int32_t(page.width()), int32_t(page.height())});
    // Any clip the layout left set is dropped before the target is taken away.
    canvas_.clearClip();
    canvas_.setTarget(nullptr, {});
    canvas.restore(beforePage);
  }
  if (scrollBarShown()) {
    const Rect bar{page.right, 0, width_, page.bottom};
    canvas.fillRect(bar, 0xE0E0E0);
    canvas.drawFrameControl({bar.left, bar.top, bar.right, bar.top + kHtmlScrollBarWidth}, FrameControl::ScrollUp, {});
    canvas.drawFrameControl({bar.left, bar.bottom - kHtmlScrollBarWidth, bar.right, bar.bottom}, FrameControl::ScrollDown, {});
    const int64_t track = std::max<int64_t>(bar.height() - 2 * kHtmlScrollBarWidth, 0);
    // The thumb's length follows the visible fraction, at least 8: a 253-pixel track, 285 visible
    // and a 900 page give 80.
    const int64_t thumb = std::clamp<int64_t>(track * page.height() / std::max(pageHeight_, 1), 8, track);
    const int64_t room = std::max<int64_t>(int64_t(pageHeight_) - page.height(), 1);
    // The thumb moves over the track's spare room in proportion to the scroll: at 615 of 615 its
    // top is 16 + 173 = 189.
    const int32_t top = int32_t(bar.top + kHtmlScrollBarWidth + (track - thumb) * scrollY_ / room);
    canvas.drawFrameControl({bar.left, top, bar.right, top + int32_t(thumb)}, FrameControl::PushButton, {});
  }
  if (settings_.statusStrip) {
    const Rect strip{0, height_ - kStatusStripHeight, width_, height_};
    canvas.fillRect(strip, settings_.statusBackground);
    if (progressMax_ > 0) {
      // A finished load fills the strip with the background colour, so a full bar does not stay
      // drawn.
      const int64_t filled = strip.width() * std::clamp(progress_, 0, progressMax_) / progressMax_;
      canvas.fillRect({strip.left, strip.top, strip.left + int32_t(filled), strip.bottom},
                      progress_ < progressMax_ ? settings_.progressColour : settings_.statusBackground);
    }
    // Shadow on top and left, highlight on bottom and right, give the strip a sunken edge.
    canvas.fillRect({strip.left, strip.top, strip.right, strip.top + 1}, kButtonShadow);
    canvas.fillRect({strip.left, strip.top, strip.left + 1, strip.bottom}, kButtonShadow);
    canvas.fillRect({strip.left, strip.bottom - 1, strip.right, strip.bottom}, kButtonHighlight);
    canvas.fillRect({strip.right - 1, strip.top, strip.right, strip.bottom}, kButtonHighlight);
    DrawText(canvas, fonts_.get(StatusFont()),
             {strip.left + kStatusMargin, strip.top, strip.right - kStatusMargin, strip.bottom}, status_,
             kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix, 0x000000);
  }
  canvas.restore(saved);
  dirty_ = false;
}

}  // namespace ksx::controls
