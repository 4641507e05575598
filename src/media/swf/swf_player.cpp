/*
 * Runs a loaded movie for a host. Load parses the file, fixes the frame interval and view size,
 * and builds a Stage whose callbacks forward URL requests, FSCommands, unsupported reports, clock,
 * sound and seed to the host. advanceTo turns host time into stage ticks. view() maps the movie
 * frame into the view, and that one matrix serves scene building and, inverted, mouse input.
 * Rendering goes through an optional module table, whose renderer is created on first use and
 * destroyed with the player.
 */
#include "media/swf/swf_player.h"

#include <cmath>

#include "base/ansi.h"
#include "base/module_loader.h"
#include "media/swf/swf_render_table.h"
#include "media/swf/swf_stage.h"

namespace ksx::swf {
namespace {

// A host that falls behind catches up at most this many frames at once.
constexpr int64_t kMaxCatchUpFrames = 10;

// Null when the module is not present; looked up on each call.
const SwfRenderTable* Renderer() { return ModuleTable<SwfRenderTable>("swf"); }

// Packs into 0xRRGGBB with alpha dropped.
uint32_t Packed(Rgba c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

}  // namespace

std::unique_ptr<SwfPlayer> SwfPlayer::Load(std::span<const uint8_t> file, SwfPlayerHost host) {
  std::shared_ptr<const Movie> movie = LoadMovie(file);
  if (!movie) return nullptr;
  std::unique_ptr<SwfPlayer> p(new SwfPlayer);
  p->host_ = std::move(host);
  p->movie_ = movie;
  const double rate = movie->header.frameRate;
  // The rate is capped at 120, and a rate of 0.01 or less falls back to 12. Example: 24 fps gives
  // a frame interval of about 41.67 ms.
  p->frameMs_ = rate > 0.01 ? 1000.0 / std::min(rate, 120.0) : 1000.0 / 12;
  p->width_ = std::max(1, movie->header.widthPixels());
  p->height_ = std::max(1, movie->header.heightPixels());
  StageCallbacks callbacks;
  // Points into the heap-allocated player, so the lambdas below stay valid for as long as the
  // player lives.
  SwfPlayerHost* h = &p->host_;
  callbacks.getUrl = [h](std::string_view url, std::string_view target) {
    // The prefix test ignores case and only the text after the 10-character prefix is passed on,
    // so "fscommand:quit" calls fsCommand with "quit".
    if (url.size() >= 10 && AnsiEqualsIgnoreCase(url.substr(0, 10), "FSCommand:")) {
      if (h->fsCommand) h->fsCommand(url.substr(10), target);
    } else if (h->getUrl) {
      h->getUrl(url, target);
    }
  };
  callbacks.unsupported = [h](std::string_view what) {
    if (h->unsupported) h->unsupported(what);
  };
  callbacks.wallClockMs = p->host_.wallClockMs;
  callbacks.sound = p->host_.sound;
  callbacks.seed = p->host_.seed;
  p->stage_ = std::make_unique<Stage>(movie, std::move(callbacks));
  return p;
}

// Destroyed through the same module table that created it, and only if render ever created one.
SwfPlayer::~SwfPlayer() {
  if (renderer_)
    if (const SwfRenderTable* table = Renderer()) table->destroy(renderer_);
}

const SwfHeader& SwfPlayer::header() const { return movie_->header; }

void SwfPlayer::setViewSize(int32_t width, int32_t height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

// Earlier times are ignored. Example: with a 40 ms interval, ms 1000 makes 25 frames due; if only
// 5 have run, the gap of 20 exceeds 10, so framesRun_ jumps to 15 and frames 16 to 25 tick, each
// with its own frame time.
void SwfPlayer::advanceTo(double ms) {
  if (ms < clockMs_) return;
  clockMs_ = ms;
  const int64_t due = int64_t(std::floor(ms / frameMs_));
  if (due - framesRun_ > kMaxCatchUpFrames) framesRun_ = due - kMaxCatchUpFrames;
  while (framesRun_ < due) {
    ++framesRun_;
    stage_->tick(double(framesRun_) * frameMs_);
  }
}

Matrix SwfPlayer::view() const {
  const TwipsRect& f = movie_->header.frame;
  // Widths are clamped to at least 1 so an empty frame rectangle cannot divide by zero.
  const double w = std::max(1.0, double(f.xMax) - f.xMin), h = std::max(1.0, double(f.yMax) - f.yMin);
  // Shown whole: scaled to the smaller ratio and centred.
  const double s = std::min(width_ / w, height_ / h);
  // Example: a frame of 0–8000 by 0–6000 in a 400×400 view gives s = min(0.05, 0.0667) = 0.05, so
  // the drawing is 400×300 with y offset 50.
  return {s, 0, 0, s, (width_ - w * s) / 2 - f.xMin * s, (height_ - h * s) / 2 - f.yMin * s};
}

// Samples the pixel centre, hence the +0.5, then undoes the view matrix.
PointF SwfPlayer::toStage(int32_t x, int32_t y) const { return view().inverse().apply({x + 0.5, y + 0.5}); }

// Refills the member scene_ each call, so the returned reference changes on the next call.
const Scene& SwfPlayer::scene() {
  scene_.width = width_;
  scene_.height = height_;
  Rgba bg = movie_->background;
  // An override is stored as 0xRRGGBB and is always opaque.
  if (background_) bg = {uint8_t(*background_ >> 16), uint8_t(*background_ >> 8), uint8_t(*background_), 255};
  scene_.background = bg;
  stage_->buildScene(scene_, view());
  return scene_;
}

bool SwfPlayer::render(Surface32& target) {
  target.width = width_;
  target.height = height_;
  // Cleared to the background first, so the target holds that colour even when the module is
  // missing.
  target.pixels.assign(size_t(width_) * size_t(height_), background());
  const SwfRenderTable* table = Renderer();
  if (!table) {
    if (host_.unsupported) host_.unsupported("drawing movies (the swf module is missing)");
    return false;
  }
  // The renderer is created lazily and kept for later frames.
  if (!renderer_) renderer_ = table->create();
  table->render(renderer_, scene(), target);
  return true;
}

void SwfPlayer::play() { stage_->setPlaying(stage_->root(), true); }
void SwfPlayer::stop() { stage_->setPlaying(stage_->root(), false); }
bool SwfPlayer::isPlaying() const { return stage_->root()->playing; }
// Converted to signed before the step, so at frame 0 gotoFrame receives -1 rather than a wrapped
// value.
void SwfPlayer::back() { stage_->gotoFrame(stage_->root(), int64_t(stage_->root()->frame) - 1, false); }
void SwfPlayer::forward() { stage_->gotoFrame(stage_->root(), int64_t(stage_->root()->frame) + 1, false); }
void SwfPlayer::rewind() { stage_->gotoFrame(stage_->root(), 0, false); }
void SwfPlayer::setLoop(bool loop) { stage_->loop = loop; }
int32_t SwfPlayer::frameNum() const { return int32_t(stage_->root()->frame); }
int32_t SwfPlayer::totalFrames() const { return int32_t(movie_->timeline.frameCount()); }

void SwfPlayer::setFrameNum(int32_t frame) {
  // Keeps the current playing state across the jump.
  stage_->gotoFrame(stage_->root(), frame, stage_->root()->playing);
}

std::string SwfPlayer::getVariable(std::string_view path) {
  const Value v = stage_->vm().getVariable(path, stage_->root());
  // An undefined variable reads as an empty string.
  return v.isUndefined() ? std::string() : stage_->vm().toString(v);
}

void SwfPlayer::setVariable(std::string_view path, std::string_view value) {
  stage_->vm().setVariable(path, stage_->root(), Value::Text(std::string(value)));
}

void SwfPlayer::setQuality(std::string_view quality) {
  // Matching ignores case; AUTOLOW counts as LOW, and anything unrecognised becomes High.
  const std::string q = AnsiUpper(quality);
  stage_->quality = q == "LOW" || q == "AUTOLOW" ? Quality::Low
                    : q == "MEDIUM"               ? Quality::Medium
                    : q == "BEST"                 ? Quality::Best
                                                  : Quality::High;
}

std::string SwfPlayer::quality() const {
  static constexpr const char* kNames[] = {"LOW", "MEDIUM", "HIGH", "BEST"};
  // Indexed by the Quality value, in the order LOW, MEDIUM, HIGH, BEST.
  return kNames[size_t(stage_->quality)];
}

void SwfPlayer::setBackground(std::optional<uint32_t> rgb) { background_ = rgb; }
// An override is masked to 24 bits; otherwise the movie's own colour is packed.
uint32_t SwfPlayer::background() const { return background_ ? *background_ & 0xFFFFFF : Packed(movie_->background); }

// Host pixel coordinates become stage coordinates through the inverse view.
void SwfPlayer::mouseMove(int32_t x, int32_t y) { stage_->mouseMove(toStage(x, y)); }
void SwfPlayer::mouseDown(int32_t x, int32_t y) { stage_->mouseDown(toStage(x, y)); }
void SwfPlayer::mouseUp(int32_t x, int32_t y) { stage_->mouseUp(toStage(x, y)); }
void SwfPlayer::keyDown(int code, int ascii) { stage_->keyDown(code, ascii); }
void SwfPlayer::keyUp(int code) { stage_->keyUp(code); }
bool SwfPlayer::cursorShown() const { return stage_->mouseShown(); }

}  // namespace ksx::swf
