/*
 * Keeps one Window per Video object, keyed by the object's address and made on first use from the
 * object's fields. Each Window drives a media-engine stream through VideoState: Empty until an
 * open succeeds, then Cued, Running, Paused, Stopped, Ended and Closing. Commands call load, play,
 * pause, stop and the setters. followFrames keeps a frame timer on while any pictured window runs;
 * onFrameTimer copies new pictures into the object and posts PM_VIDEOEVENT at a real end, and
 * onEvent then runs the end action. Ticks of the position timer publish CBK_V* variables for the
 * current video, while close, object removal and page reset forget windows and close their
 * streams.
 */
#include "app/video_host.h"

#include <cstdio>
#include <filesystem>

#include "app/media_host.h"
#include "app/message_loop.h"
#include "app/page_change.h"
#include "app/page_timers.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "document/document.h"
#include "document/object_fields/video_fields.h"
#include "document/page_object.h"
#include "base/numbers.h"
#include "media/media_engine.h"
#include "render/canvas.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

// Period of the position timer set by play; each tick runs publishPosition for the current video.
constexpr int64_t kPositionPeriodMs = 500;
// The frame timer period: 40 ms means 25 picture checks a second.
constexpr int32_t kFrameStepMs = 40;
constexpr const char* kBlank = "                         ";  // what a cleared read-out shows

// Result codes the graph reports into CBK_Error.
constexpr int32_t kCannotRender = int32_t(0x80040265);  // no decoder takes the file
constexpr int32_t kInvalidArgument = int32_t(0x80070057);

// Event script slots of a video in scripted mode.
constexpr int kOnLoad = 1, kOnPlay = 2, kOnStop = 4, kOnEnd = 5;
// The endAction value for scripted mode; window() maps any field value outside 0..3 to it.
constexpr int32_t kScripted = 4;
constexpr int32_t kNextPage = 3;  // the page change kind

// Whole seconds as "%d:%02d:%02d" from an hour on, else "%02d:%02d".
std::string ClockText(int64_t seconds) {
  char text[48];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", int(seconds / 60), int(seconds % 60));
  }
  return text;
}

// Keeps only the low 32 bits, so -1 shows as 4294967295.
std::string UnsignedText(int64_t value) { return std::to_string(uint32_t(value)); }

// The file name without its folder and extension.
std::string StemOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The dialog that open shows when it is given an empty path.
OpenFileRequest VideoFileRequest() {
  return {"Open Video",
          {{"Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v; *.asf; *.wmv)",
            {"*.avi", "*.qt", "*.mov", "*.mpg", "*.mpeg", "*.m1v", "*.asf", "*.wmv"}}},
          {}};
}

}  // namespace

// The playback state of one object. owner points back at the object that keys it in windows_, and
// serial, unique within this host, is what end messages carry to find it again.
struct VideoHost::Window {
  PageObject* owner = nullptr;
  int64_t serial = 0;
  VideoState state = VideoState::Empty;
  std::string path;
  std::optional<media::StreamId> stream;
  bool audioOnly = false;
  bool loop = false;
  bool muted = false;
  double rate = 1;
  int32_t endAction = 0;
  bool fullScreenSetting = false;
  bool fullScreen = false;
  bool frameFormat = false;  // else media time
  int64_t totalMs = 0;
  int64_t totalFrames = 0;
  // The engine end count last acted on; a higher count means the stream reached its end since the
  // last check.
  int64_t endsSeen = 0;
  // True only while the picture is meant to be shown and there is a picture to show.
  bool shown = false;
  std::shared_ptr<const Surface32> frame;  // the picture last converted for the object

  bool scripted() const { return endAction == kScripted; }
  // Audio-only media never update the picture, loop or go full screen.
  bool hasPicture() const { return stream && !audioOnly; }
};

VideoHost::VideoHost(PlayerContext& context) : ctx_(context) { context.participants.add(*this); }

// Closes every stream still open; this is skipped if the engine is already gone.
VideoHost::~VideoHost() {
  for (auto& [object, w] : windows_)
    if (w->stream)
      if (media::MediaEngine* engine = ctx_.media.engine()) engine->close(*w->stream);
}

VideoHost::Window* VideoHost::find(const PageObject& video) const {
  const auto it = windows_.find(&video);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Settings are read from the object's fields only when the window is made. Sound other than 1
// mutes, loop 1 loops, speed is in thousandths (1000 becomes rate 1.0), end actions 0 to 3 are
// kept, and any other value means scripted.
VideoHost::Window& VideoHost::window(PageObject& video) {
  if (Window* w = find(video)) return *w;
  const VideoFields fields{video};
  auto w = std::make_unique<Window>();
  w->owner = &video;
  w->serial = nextSerial_++;
  w->muted = fields.sound() != 1;
  w->loop = fields.loop() == 1;
  w->rate = fields.speed() * 0.001;
  w->endAction = fields.endAction() >= 0 && fields.endAction() <= 3 ? fields.endAction() : kScripted;
  w->fullScreenSetting = fields.fullScreen() == 1;
  return *windows_.emplace(&video, std::move(w)).first->second;
}

// Sets CBK_Error as a number and passes its decimal text to showInObject.
void VideoHost::reportError(int32_t code) {
  ctx_.variables.setNumber("CBK_Error", code);
  ctx_.pageChange.showInObject("CBK_Error", std::to_string(code));
}

// Returns false, leaving the window untouched, when the dialog is cancelled or answers empty, or
// when the resolved path is not a regular file. The path is recorded before the engine tries to
// open it, and an engine failure reports kCannotRender and returns false.
bool VideoHost::open(Window& w, const std::string& path, bool grab) {
  std::string chosen = path;
  if (chosen.empty()) {
    std::optional<std::string> answer = ctx_.services.dialogs.chooseOpenFile(VideoFileRequest());
    if (!answer || answer->empty()) return false;
    chosen = *answer;
  }
  const std::optional<std::string> file = ctx_.app.resolve(chosen);
  std::error_code error;
  // The error_code overload keeps filesystem errors from throwing; any error counts as not a file.
  if (!file || !std::filesystem::is_regular_file(*file, error)) return false;
  w.path = chosen;
  media::MediaEngine* engine = ctx_.media.engine();
  // A window that already holds a medium drops its picture and stream before the new one opens.
  if (w.state != VideoState::Empty) {
    showPicture(w, false);
    if (w.stream && engine) engine->close(*w.stream);
    w.stream.reset();
  }
  w.stream = engine ? engine->open(*file) : std::nullopt;
  if (!w.stream) {
    reportError(kCannotRender);
    return false;
  }
  const media::StreamId id = *w.stream;
  const media::StreamInfo info = engine->info(id);
  w.audioOnly = !info.hasVideo;
  if (!w.audioOnly) {
    // Without a picture the end is never noticed, so it never loops either.
    engine->setLoop(id, w.loop);
    // A rejected rate reports kInvalidArgument, but the stored rate is kept.
    if (!engine->setRate(id, w.rate)) reportError(kInvalidArgument);
  }
  w.frameFormat = false;
  w.totalMs = info.durationMs;
  w.totalFrames = info.frameCount;
  engine->setMuted(id, w.muted);
  // Starting from the engine's current end count means only ends that happen after this point are
  // acted on.
  w.endsSeen = engine->endCount(id);
  w.frame = engine->frame(id);
  // Only load grabs: the still is cleared, then replaced by the first picture if one converts, and
  // the object's area is repainted.
  if (grab) {
    VideoFields{*w.owner}.still().reset();
    std::optional<PixelBuffer> still = w.frame ? PixelsFromSurface(*w.frame) : std::nullopt;
    if (still) {
      PictureBlock& block = VideoFields{*w.owner}.still().emplace();
      block.storedWidth = still->width;
      block.storedHeight = still->height;
      block.pixels = std::move(*still);
    }
    ctx_.loop.invalidate(w.owner->rect);
  }
  // A successful open always leaves the window Cued with the position timer off, even if it was
  // running before.
  w.state = VideoState::Cued;
  ctx_.loop.killTimer(kTimerVideo);
  return true;
}

void VideoHost::load(PageObject& video, const std::string& path) {
  Window& w = window(video);
  // The load script runs only for scripted windows, and only after a successful open.
  if (open(w, path, true) && w.scripted()) runEvent(video, kOnLoad);
}

void VideoHost::play(PageObject& video) {
  Window* w = &window(video);
  if (w->state == VideoState::Running || w->state == VideoState::Closing) return;
  if (w->state == VideoState::Empty) {
    // An Empty window first opens the object's own file, with its path expanded; totals are
    // published only for media with video.
    if (!open(*w, ctx_.app.expandPath(VideoFields{video}.file()), false)) return;
    if (!w->audioOnly) publishTotals(*w);
    if (w->scripted()) {
      runEvent(video, kOnLoad);
      // An event script may close the video and erase its window, so the pointer is looked up
      // again and play returns if the window is gone.
      if (!(w = find(video))) return;
    }
  }
  if (w->state == VideoState::Ended) {
    // An Ended window is first stopped, which rewinds it to 0 and may run its stop script, so
    // playing starts over.
    stop(video);
    if (!(w = find(video))) return;
  }
  current_ = &video;
  // Clears the position read-outs but keeps the totals.
  clearVariables(false);
  media::MediaEngine* engine = ctx_.media.engine();
  const VideoState from = w->state;
  // The engine starts only from Stopped, Paused or Cued. The play script runs on a fresh start but
  // not when resuming from a pause.
  if (w->stream && engine &&
      (from == VideoState::Stopped || from == VideoState::Paused || from == VideoState::Cued)) {
    engine->play(*w->stream);
    w->state = VideoState::Running;
    ctx_.loop.setTimer(kTimerVideo, kPositionPeriodMs);
    followFrames();
    if (w->scripted() && from != VideoState::Paused) {
      runEvent(video, kOnPlay);
      if (!(w = find(video))) return;
    }
  }
  // Audio-only media stop here. A video is shown, unhidden and, if its field asks for it, put full
  // screen.
  if (!w->hasPicture()) return;
  if (w->fullScreenSetting) setFullScreen(video, true);
  showPicture(*w, true);
  video.hidden = 0;
}

// Toggles between Paused and Running. From any other state except Closing it pauses, and without a
// stream or engine it does nothing.
void VideoHost::pause(PageObject& video) {
  Window& w = window(video);
  media::MediaEngine* engine = ctx_.media.engine();
  if (!w.stream || !engine || w.state == VideoState::Closing) return;
  if (w.state == VideoState::Paused) {
    engine->play(*w.stream);
    w.state = VideoState::Running;
  } else {
    engine->pause(*w.stream);
    w.state = VideoState::Paused;
  }
  followFrames();
}

void VideoHost::stopMedia(Window& w) {
  media::MediaEngine* engine = ctx_.media.engine();
  // A Cued window stays Cued; any other state becomes Stopped. The stream is rewound to 0 and the
  // shown picture refreshed.
  if (w.state != VideoState::Cued) w.state = VideoState::Stopped;
  if (w.stream && engine) {
    engine->stop(*w.stream);
    engine->seek(*w.stream, 0);
    updatePicture(w);
  }
  ctx_.loop.killTimer(kTimerVideo);
  followFrames();
}

void VideoHost::stop(PageObject& video) {
  Window& w = window(video);
  // Nothing loaded stays so: a later play still loads the object's own file.
  if (!w.stream || w.state == VideoState::Stopped || w.state == VideoState::Closing) return;
  stopMedia(w);
  if (w.scripted()) runEvent(video, kOnStop);
}

void VideoHost::close(PageObject& video) {
  Window& w = window(video);
  // Full screen is left and the picture hidden before forget erases the window. The next use of
  // the object builds a fresh window from its fields.
  w.state = VideoState::Closing;
  leaveFullScreen(w);
  showPicture(w, false);
  video.hidden = 1;
  ctx_.loop.invalidate(video.rect);
  // Unlike play, this blanks the totals as well as the position.
  clearVariables(true);
  current_ = nullptr;
  ctx_.loop.killTimer(kTimerVideo);
  forget(video);
}

void VideoHost::seek(PageObject& video, int64_t value, bool relative) {
  Window& w = window(video);
  media::MediaEngine* engine = ctx_.media.engine();
  if (!w.stream || !engine || w.state == VideoState::Closing) return;
  // In frame format the value counts frames; otherwise it counts milliseconds. Relative targets
  // add to the current position and are floored at 0, so -3000 relative at 2000 ms seeks to 0.
  if (w.frameFormat) {
    const int64_t target = relative ? engine->frameIndex(*w.stream) + value : value;
    engine->seekFrame(*w.stream, std::max<int64_t>(target, 0));
  } else {
    const double target = relative ? engine->positionMs(*w.stream) + double(value) : double(value);
    engine->seek(*w.stream, std::max(target, 0.0));
  }
  updatePicture(w);
}

void VideoHost::setRate(PageObject& video, double rate) {
  Window& w = window(video);
  media::MediaEngine* engine = ctx_.media.engine();
  if (!w.stream || !engine) return;
  // The stored rate changes only when the engine accepts the new rate.
  if (engine->setRate(*w.stream, rate)) {
    w.rate = rate;
  } else {
    reportError(kInvalidArgument);
  }
}

void VideoHost::changeRate(PageObject& video, double change) {
  // Adds to the engine's current rate, not the stored one, and a zero change does nothing.
  if (change != 0) setRate(video, rate(video) + change);
}

double VideoHost::rate(PageObject& video) {
  Window& w = window(video);
  media::MediaEngine* engine = ctx_.media.engine();
  // Returns 0 without a stream or engine. Like the setters, calling it creates the window if there
  // is none.
  return w.stream && engine ? engine->rate(*w.stream) : 0;
}

// Keeps the top-left corner and ignores sizes below 1. Both the old and the new rectangles are
// invalidated so the uncovered area repaints, and the far edges are clamped to int32.
void VideoHost::resize(PageObject& video, int64_t width, int64_t height) {
  if (width < 1 || height < 1) return;
  window(video);
  ctx_.loop.invalidate(video.rect);
  video.rect.right = SaturateTo<int32_t>(int64_t(video.rect.left) + width);
  video.rect.bottom = SaturateTo<int32_t>(int64_t(video.rect.top) + height);
  ctx_.loop.invalidate(video.rect);
}

// Only windows with a picture go full screen. The whole window is invalidated because paintOver
// stretches a full-screen picture over the entire canvas.
void VideoHost::setFullScreen(PageObject& video, std::optional<bool> on) {
  Window& w = window(video);
  if (!w.hasPicture()) return;
  const bool target = on.value_or(!w.fullScreen);
  if (target == w.fullScreen) return;
  w.fullScreen = target;
  ctx_.scripts.invalidateWindow();
}

void VideoHost::leaveFullScreen(Window& w) {
  if (!w.fullScreen) return;
  w.fullScreen = false;
  ctx_.scripts.invalidateWindow();
}

void VideoHost::setLoop(PageObject& video, bool on) {
  Window& w = window(video);
  // The flag is stored even without a picture, and it reaches the engine only when there is one;
  // open applies it when a medium opens.
  w.loop = on;
  if (media::MediaEngine* engine = w.hasPicture() ? ctx_.media.engine() : nullptr) engine->setLoop(*w.stream, on);
}

void VideoHost::setMuted(PageObject& video, bool muted) {
  Window& w = window(video);
  media::MediaEngine* engine = ctx_.media.engine();
  // Ignored unless the open stream has audio, in which case the stored flag also stays as it was.
  if (!w.stream || !engine || !engine->info(*w.stream).hasAudio) return;
  w.muted = muted;
  engine->setMuted(*w.stream, muted);
}

void VideoHost::setFrameFormat(PageObject& video, bool frames) {
  Window& w = window(video);
  // Frame format needs a known frame count above 0, while time format only needs a stream.
  if (!w.stream || (frames && w.totalFrames <= 0)) return;
  w.frameFormat = frames;
}

void VideoHost::step(PageObject& video, bool forward) {
  Window& w = window(video);
  media::MediaEngine* engine = ctx_.media.engine();
  if (!w.stream || !engine || w.state == VideoState::Closing) return;
  // Stepping always leaves the window Paused, moving one frame either way.
  w.state = VideoState::Paused;
  engine->stepFrames(*w.stream, forward ? 1 : -1);
  updatePicture(w);
  followFrames();
}

double VideoHost::param(const PageObject& video, std::string_view name) const {
  const Window* w = find(video);
  // Booleans come back as 1 or 0; objects without a window and unknown names give 0.
  if (!w) return 0;
  if (name == "fullscreen") return w->fullScreen;
  if (name == "loop") return w->loop;
  if (name == "mute") return w->muted;
  if (name == "time") return !w->frameFormat;
  if (name == "frame") return w->frameFormat;
  return 0;
}

std::optional<VideoState> VideoHost::state(const PageObject& video) const {
  const Window* w = find(video);
  return w ? std::optional(w->state) : std::nullopt;
}

void VideoHost::runEvent(PageObject& video, int slot) {
  // Runs the object's script in that slot on its page; an object on no page runs nothing.
  if (Page* page = ctx_.doc.pages.PageOf(&video)) ctx_.scripts.runScript(video.script(slot), *page, &video);
}

void VideoHost::showPicture(Window& w, bool shown) {
  w.shown = shown && w.hasPicture();
  // Dropping the cached frame makes updatePicture convert again even if the engine still holds the
  // same frame.
  w.frame.reset();
  w.owner->run.videoPicture.reset();
  if (w.shown) updatePicture(w);
  ctx_.loop.invalidate(w.owner->rect);
}

void VideoHost::updatePicture(Window& w) {
  media::MediaEngine* engine = w.hasPicture() ? ctx_.media.engine() : nullptr;
  if (!engine) return;
  std::shared_ptr<const Surface32> frame = engine->frame(*w.stream);
  // Returns for hidden windows, when there is no frame, or when the frame is the one already
  // converted.
  if (!w.shown || !frame || frame == w.frame) return;
  // Converted once for each new picture, however often it is painted.
  w.frame = frame;
  std::optional<PixelBuffer> picture = PixelsFromSurface(*frame);
  w.owner->run.videoPicture = picture ? std::make_shared<const PixelBuffer>(std::move(*picture)) : nullptr;
  // A full-screen picture is drawn by paintOver across the whole window, so the whole window is
  // invalidated instead of the object's rectangle.
  if (w.fullScreen) {
    ctx_.scripts.invalidateWindow();
  } else {
    ctx_.loop.invalidate(w.owner->rect);
  }
}

void VideoHost::onFrameTimer() {
  media::MediaEngine* engine = ctx_.media.engine();
  if (!engine) return;
  for (auto& [object, w] : windows_) {
    // Only Running windows with a picture are checked, so the end of audio-only media is never
    // seen here.
    if (!w->hasPicture() || w->state != VideoState::Running) continue;
    updatePicture(*w);
    const int64_t ends = engine->endCount(*w->stream);
    if (ends == w->endsSeen) continue;
    w->endsSeen = ends;
    // A loop starts again by itself; a real end is posted, and acted on when it arrives.
    if (engine->state(*w->stream) == media::PlayState::Ended) {
      Message end;
      end.id = PM_VIDEOEVENT;
      end.wParam = w->serial;
      ctx_.loop.post(std::move(end));
    }
  }
}

void VideoHost::onEvent(const Message& message) {
  // Matching by serial means a message for a window forgotten since finds nothing. A window that
  // is no longer Running ignores its end.
  for (auto& [object, w] : windows_)
    if (w->serial == message.wParam) {
      if (w->state == VideoState::Running) endReached(*w);
      return;
    }
}

void VideoHost::endReached(Window& w) {
  PageObject& video = *w.owner;
  // End actions 1 to 3 leave full screen first: 1 stops and rewinds, 2 closes the object, and 3
  // hides the picture and changes to the next page. Scripted windows run the end script, and 0
  // keeps the last picture.
  if (w.endAction >= 1 && w.endAction <= 3) leaveFullScreen(w);
  w.state = VideoState::Ended;
  followFrames();
  switch (w.endAction) {
    case 1:
      stopMedia(w);
      break;
    case 2:
      close(video);
      break;
    case 3:
      showPicture(w, false);
      ctx_.pageChange.changePage(kNextPage, {});
      break;
    case kScripted:
      runEvent(video, kOnEnd);
      break;
    default:  // the last picture stays
      break;
  }
}

void VideoHost::publishTotals(const Window& w) {
  // Truncates to whole seconds, so 125999 ms gives 125 s, shown as "02:05".
  const int64_t seconds = w.totalMs / 1000;
  setVariable("CBK_VName", StemOf(w.path));
  setVariable("CBK_VTotal", ClockText(seconds));
  setVariable("CBK_VTotalSec", double(seconds), std::to_string(seconds));
  setVariable("CBK_VTotalFrames", double(w.totalFrames), UnsignedText(w.totalFrames));
}

void VideoHost::publishPosition(Window& w) {
  media::MediaEngine* engine = ctx_.media.engine();
  if (!w.stream || !engine || w.state == VideoState::Empty || w.state == VideoState::Closing) return;
  // Only the active format's value is read from the engine; the other is published as 0.
  const int64_t frame = w.frameFormat ? engine->frameIndex(*w.stream) : 0;
  const int64_t seconds = w.frameFormat ? 0 : int64_t(engine->positionMs(*w.stream) / 1000);
  setVariable("CBK_VTime", ClockText(seconds));
  setVariable("CBK_VTimeSec", double(seconds), UnsignedText(seconds));
  setVariable("CBK_VFrame", double(frame), UnsignedText(frame));
}

void VideoHost::clearVariables(bool totals) {
  static constexpr const char* kPosition[] = {"CBK_VTime", "CBK_VTimeSec", "CBK_VFrame"};
  static constexpr const char* kTotals[] = {"CBK_VName", "CBK_VTotal", "CBK_VTotalSec", "CBK_VTotalFrames"};
  // The position variables are always reset; the totals are reset only when asked, as on close.
  ctx_.variables.setText("CBK_VTime", kBlank);
  ctx_.variables.setNumber("CBK_VTimeSec", 0);
  ctx_.variables.setNumber("CBK_VFrame", 0);
  for (const char* name : kPosition) ctx_.pageChange.showInObject(name, kBlank);
  if (!totals) return;
  ctx_.variables.setText("CBK_VTotal", kBlank);
  ctx_.variables.setNumber("CBK_VTotalSec", 0);
  ctx_.variables.setNumber("CBK_VTotalFrames", 0);
  for (const char* name : kTotals) ctx_.pageChange.showInObject(name, kBlank);
}

void VideoHost::setVariable(const char* name, double number, const std::string& text) {
  ctx_.variables.setNumber(name, number);
  ctx_.pageChange.showInObject(name, text);
}

void VideoHost::setVariable(const char* name, const std::string& text) {
  ctx_.variables.setText(name, text);
  ctx_.pageChange.showInObject(name, text);
}

void VideoHost::followFrames() {
  bool running = false;
  // Tracks in framesOn_ whether any pictured window is Running, so the frame timer is set or
  // killed only when that answer changes.
  for (const auto& [object, w] : windows_) running = running || (w->hasPicture() && w->state == VideoState::Running);
  if (running == framesOn_) return;
  framesOn_ = running;
  if (running) {
    ctx_.loop.setTimer(kTimerVideoFrames, kFrameStepMs);
  } else {
    ctx_.loop.killTimer(kTimerVideoFrames);
  }
}

void VideoHost::tick(const PageTick& tick) {
  // Only ticks of the position timer count, and only for the video that play last made current.
  if (tick.timerId != kTimerVideo || !current_) return;
  if (Window* w = find(*current_)) publishPosition(*w);
}

void VideoHost::forget(PageObject& video) {
  Window* w = find(video);
  // Does nothing for objects without a window. Otherwise it closes the stream, drops the object's
  // picture and erases the window, then rechecks the frame timer.
  if (!w) return;
  if (media::MediaEngine* engine = w->stream ? ctx_.media.engine() : nullptr) engine->close(*w->stream);
  if (current_ == &video) current_ = nullptr;
  video.run.videoPicture.reset();
  windows_.erase(&video);
  followFrames();
}

void VideoHost::objectRemoved(Page&, PageObject& object) { forget(object); }

void VideoHost::resetPage(Page& page) {
  if (windows_.empty()) return;
  // Forgets every object on the page, not only videos; forget skips objects that have no window.
  for (const auto& object : page.objects) forget(*object);
}

void VideoHost::paintOver(Canvas& canvas) {
  // Each shown full-screen picture is stretched over the entire canvas surface.
  for (const auto& [object, w] : windows_)
    if (w->fullScreen && w->shown && object->run.videoPicture)
      canvas.stretchPixels(*object->run.videoPicture,
                           {0, 0, canvas.surface().width, canvas.surface().height});
}

}  // namespace ksx
