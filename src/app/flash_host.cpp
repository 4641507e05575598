/*
 * Keeps one movie player for each Flash page object, keyed by the object's address, and ties that
 * player to the page's life. A host is made when the object starts or is shown, and dropped when
 * the object is closed or removed. Each host reads its settings from the object's fields and loads
 * the movie file. One shared timer, whose period follows the fastest frame rate, advances every
 * movie by the loop's clock since its load. Shown movies are painted over the page and take the
 * mouse events inside their rectangle. fscommand calls named "ksx" are queued and run later as
 * scripts.
 */
#include "app/flash_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/message_loop.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "app/player_options.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "base/ansi.h"
#include "base/file_access.h"
#include "document/object_fields/flash_fields.h"
#include "document/page.h"
#include "media/swf/swf_player.h"
#include "platform/input_event.h"
#include "render/canvas.h"
#include "render/draw_context.h"

namespace ksx {
namespace {

// Movie sounds do not reach the mixer yet: the first one a movie starts says so.
class UnplayedSound final : public swf::SoundOutput {
 public:
  explicit UnplayedSound(ScriptBridge& scripts) : scripts_(scripts) {}
  // A started sound and a streamed block both report the gap, while the stop calls need nothing
  // because nothing plays.
  void startSound(uint16_t, std::shared_ptr<const swf::PcmSound>, int32_t) override { tell(); }
  void stopSound(uint16_t) override {}
  void stopAllSounds() override {}
  void streamBlock(uintptr_t, const swf::PcmSound&) override { tell(); }

 private:
  void tell() { scripts_.unsupported("Flash movie sounds"); }
  ScriptBridge& scripts_;
};

// Maps the field values: 0 is LOW, 2 is MEDIUM, and anything else, including 1, is HIGH.
std::string QualityName(int32_t setting) {
  return setting == 0 ? "LOW" : setting == 2 ? "MEDIUM" : "HIGH";
}

// Swaps the low and high bytes, so red moves from the low byte to the high one: 0x0000FF becomes
// 0xFF0000.
uint32_t RgbFromColorRef(uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// The words of the Flash command that act on the movie shown.
struct Step {
  std::string_view word;
  void (*apply)(swf::SwfPlayer&);
};
// Any Flash command word that is neither listed here nor a menu word is taken as a movie path to
// load.
constexpr Step kSteps[] = {
    {"play", [](swf::SwfPlayer& m) { m.play(); }},
    {"stop", [](swf::SwfPlayer& m) { m.stop(); }},
    {"back", [](swf::SwfPlayer& m) { m.back(); }},
    {"forward", [](swf::SwfPlayer& m) { m.forward(); }},
    {"rewind", [](swf::SwfPlayer& m) { m.rewind(); }},
    {"loop", [](swf::SwfPlayer& m) { m.setLoop(true); }},
};

bool IsMouse(InputKind kind) {
  return kind == InputKind::MouseMove || kind == InputKind::MouseDown || kind == InputKind::MouseUp ||
         kind == InputKind::MouseDoubleClick;
}

}  // namespace

// Registers with the context's participants, which supply the page and object callbacks below.
FlashHost::FlashHost(PlayerContext& context) : p_(context) { context.participants.add(*this); }

FlashHost::~FlashHost() = default;

swf::SwfPlayer* FlashHost::movie(const PageObject& object) {
  const auto it = hosts_.find(&object);
  return it == hosts_.end() ? nullptr : it->second.player.get();
}

void FlashHost::create(PageObject& object) {
  const FlashFields fields{object};
  // operator[] makes a fresh host or reuses an existing one, and load replaces its player either
  // way.
  Host& host = hosts_[&object];
  host.shown = true;
  host.loop = fields.loop() != 0;
  host.hideMenu = fields.hideMenu() != 0;
  host.quality = QualityName(fields.quality());
  // Without the use-background flag, the host keeps its default background.
  if (fields.useBackground()) host.background = RgbFromColorRef(fields.background());
  load(object, host, p_.app.expandPath(fields.movie()));
  if (swf::SwfPlayer* player = host.player.get()) {
    // The start frame and the play state are applied only when a movie actually loaded.
    if (fields.useStartFrame()) player->setFrameNum(fields.startFrame());
    if (fields.autoplay())
      player->play();
    else
      player->stop();
  }
  repaint(object);
  // Every change to the set of players calls follow, so the timer keeps matching the fastest
  // movie.
  follow();
}

void FlashHost::load(const PageObject& object, Host& host, std::string path) {
  host.path = std::move(path);
  // The old player is dropped and the clock restarts before reading the file. A failed load
  // therefore leaves no movie, and the object paints white.
  host.player.reset();
  host.loadedMs = p_.loop.now();
  const std::optional<std::string> file = p_.app.resolve(host.path);
  // The file is read with swf::kMaxMovieBytes as its limit; a name that does not resolve counts as
  // a missing file.
  FileBytes bytes = file ? ReadWholeFile(*file, swf::kMaxMovieBytes) : FileBytes{{}, FileError::Missing};
  if (!bytes) return;
  swf::SwfPlayerHost callbacks;
  // fscommand calls not named ksx, in any case, are dropped. For the rest, the arguments are
  // queued and a PM_FLASHSCRIPT message is posted, so the script runs later from the loop rather
  // than inside this callback.
  callbacks.fsCommand = [this](std::string_view command, std::string_view arguments) {
    if (!AnsiEqualsIgnoreCase(command, "ksx")) return;
    queued_.emplace_back(arguments);
    Message message;
    message.id = PM_FLASHSCRIPT;
    p_.loop.post(std::move(message));
  };
  callbacks.getUrl = [this](std::string_view, std::string_view) { p_.scripts.unsupported("getURL from a Flash movie"); };
  callbacks.unsupported = [this](std::string_view what) { p_.scripts.unsupported(what); };
  // A single sound sink is shared by every movie and is made on the first load.
  if (!sound_) sound_ = std::make_unique<UnplayedSound>(p_.scripts);
  callbacks.sound = sound_.get();
  host.player = swf::SwfPlayer::Load(bytes.bytes, std::move(callbacks));
  if (!host.player) return;
  // The view size follows the object's visual rectangle, and moveHostedViews keeps it in step.
  const Rect r = VisualRect(object);
  host.player->setViewSize(r.width(), r.height());
  host.player->setLoop(host.loop);
  host.player->setQuality(host.quality);
  host.player->setBackground(host.background);
}

void FlashHost::destroy(const PageObject& object) {
  const auto it = hosts_.find(&object);
  if (it == hosts_.end()) return;
  // The area is redrawn only if the movie was showing.
  if (it->second.shown) p_.loop.invalidate(VisualRect(object));
  hosts_.erase(it);
  // Dropping the capture lets later mouse events look for a new target.
  if (captured_ == &object) captured_ = nullptr;
  follow();
}

void FlashHost::repaint(const PageObject& object) {
  const auto it = hosts_.find(&object);
  if (it != hosts_.end() && it->second.shown) p_.loop.invalidate(VisualRect(object));
}

void FlashHost::act(PageObject& object, std::string_view action) {
  const auto it = hosts_.find(&object);
  if (it == hosts_.end()) return;
  Host& host = it->second;
  const std::string word = AnsiLower(action);
  if (word == "showmenu" || word == "hidemenu") {
    host.hideMenu = word == "hidemenu";
    return;
  }
  // These menu words change nothing, and they return before the step lookup so they are never
  // mistaken for a movie path.
  if (word == "minmenu" || word == "fullmenu") return;  // no context menu is ever shown
  // Setting the host flag as well means a later reload in load() keeps looping.
  if (word == "loop") host.loop = true;
  const auto step = std::find_if(std::begin(kSteps), std::end(kSteps), [&](const Step& s) { return s.word == word; });
  // Any other word, in its original case, is expanded and loaded as a path that replaces the
  // current movie. A step word with no movie does nothing.
  if (step == std::end(kSteps))
    load(object, host, p_.app.expandPath(action));
  else if (host.player)
    step->apply(*host.player);
  repaint(object);
  follow();
}

std::string FlashHost::property(PageObject& object, std::string_view name) {
  const auto it = hosts_.find(&object);
  if (it == hosts_.end()) return {};
  const Host& host = it->second;
  swf::SwfPlayer* player = host.player.get();
  const std::string key = AnsiLower(name);
  // The player version comes from the player's profile, not from the movie.
  if (key == "playerversion")
    return std::to_string(p_.services.profile.getInt(kPlayerSection, "FlashVersion", kDefaultFlashVersion));
  if (key == "movie") {
    // Linux paths end their folders with "/" where documents write "\".
    const size_t cut = host.path.find_last_of("\\/");
    return cut == std::string::npos ? host.path : host.path.substr(cut + 1);
  }
  if (key == "fileversion") return player ? std::to_string(player->header().version) : "-1";
  if (key == "originalwidth") return std::to_string(player ? player->header().widthPixels() : 0);
  if (key == "originalheight") return std::to_string(player ? player->header().heightPixels() : 0);
  // Without a movie, only the version, file name and size keys have real answers. playing gives
  // "false", totalframes gives "0", and the rest give empty text.
  if (!player) return key == "playing" ? "false" : key == "totalframes" ? "0" : "";
  if (key == "scale") return "ShowAll";
  if (key == "bgcolor") {
    char hex[8];
    // Printed as six upper-case hex digits, so 0xFF0000 gives "FF0000".
    std::snprintf(hex, sizeof hex, "%06X", unsigned(player->background()));
    return hex;
  }
  if (key == "quality") return player->quality();
  if (key == "playing") return player->isPlaying() ? "true" : "false";
  if (key == "totalframes") return std::to_string(player->totalFrames());
  return {};
}

void FlashHost::onTimer() {
  const int64_t now = p_.loop.now();
  for (auto& [object, host] : hosts_) {
    if (!host.player) continue;
    // Each movie's time is counted in milliseconds from its own load, so a reload restarts it at
    // zero.
    host.player->advanceTo(double(now - host.loadedMs));
    // Every shown movie is redrawn on every tick, whether its frame changed or not.
    if (host.shown) p_.loop.invalidate(VisualRect(*object));
  }
}

void FlashHost::runQueuedScript() {
  if (queued_.empty()) return;
  // Runs one script per call, matching the one message each fscommand posted.
  const std::string text = std::move(queued_.front());
  queued_.pop_front();
  p_.scripts.runScriptText(text, false);
}

void FlashHost::follow() {
  double fastest = 0;
  for (const auto& [object, host] : hosts_)
    if (host.player) fastest = std::max(fastest, std::min(host.player->header().frameRate, 100.0));
  const int64_t period = fastest > 0 ? std::max<int64_t>(MessageLoop::kMinTimerMs, int64_t(1000 / fastest)) : 0;
  // The timer is touched only when its period changes, and having no movies kills it.
  if (period == timerPeriod_) return;
  if (period)
    p_.loop.setTimer(kTimerFlash, period);
  else
    p_.loop.killTimer(kTimerFlash);
  timerPeriod_ = period;
}

void FlashHost::startMasters(Page& page) {
  // Hidden Flash objects get no movie here; showHostedViews makes one when a script shows them.
  for (auto& object : page.objects)
    if (object->kind == ObjectKind::Flash && !object->hidden) create(*object);
}

void FlashHost::startObject(Page&, PageObject& object) {
  if (object.kind != ObjectKind::Flash) return;
  const auto it = hosts_.find(&object);
  // An existing host keeps its player across page starts, and only its visibility is updated.
  if (it != hosts_.end()) {
    it->second.shown = !object.hidden;
    p_.loop.invalidate(VisualRect(object));
  } else if (!object.hidden) {
    create(object);
  }
}

void FlashHost::closeObject(Page&, PageObject& object) { destroy(object); }

void FlashHost::objectRemoved(Page&, PageObject& object) { destroy(object); }

void FlashHost::showHostedViews(Page&, PageObject& object, bool visible) {
  if (object.kind != ObjectKind::Flash) return;
  const auto it = hosts_.find(&object);
  // An object hidden as its page started gets its movie when a script shows it.
  if (it == hosts_.end()) {
    if (visible) create(object);
    return;
  }
  it->second.shown = visible;
  // Hiding the captured movie also ends the capture.
  if (!visible && captured_ == &object) captured_ = nullptr;
  p_.loop.invalidate(VisualRect(object));
}

void FlashHost::moveHostedViews(Page&, PageObject& object) {
  swf::SwfPlayer* player = movie(object);
  if (!player) return;
  const Rect r = VisualRect(object);
  player->setViewSize(r.width(), r.height());
  repaint(object);
}

void FlashHost::paintOver(Canvas& canvas) {
  for (auto& [object, host] : hosts_) {
    if (!host.shown) continue;
    const Rect r = VisualRect(*object);
    // Movies outside the canvas's visible area are not rendered at all.
    if (!canvas.isVisible(r)) continue;
    if (!host.player) {
      // A file that is no movie leaves the control empty: its white face.
      canvas.fillRect(r, 0xFFFFFF);
      continue;
    }
    // Renders into the host's own surface and then copies it to the object's top-left corner.
    host.player->render(host.frame);
    canvas.copySurface(host.frame, {0, 0, host.frame.width, host.frame.height}, {r.left, r.top});
  }
}

bool FlashHost::takeInput(const InputEvent& event) {
  if (!IsMouse(event.kind)) return false;
  const PageObject* target = captured_;
  if (!target) {
    // When movies overlap, the last one found while iterating the hosts wins.
    for (const auto& [object, host] : hosts_)
      if (host.shown && VisualRect(*object).contains({event.x, event.y})) target = object;
  }
  if (!target) return false;
  Host& host = hosts_.at(target);
  // Right clicks are always taken and never passed on. They report the missing menu only when the
  // menu is not hidden.
  if (event.button == MouseButton::Right) {
    if (!host.hideMenu) p_.scripts.unsupported("the Flash context menu");
    return true;
  }
  swf::SwfPlayer* player = host.player.get();
  // Events over a movie that failed to load are still taken, so they never reach the page beneath
  // it.
  if (!player) return true;
  const Rect r = VisualRect(*target);
  // Coordinates are passed on relative to the object's top-left corner.
  const int32_t x = event.x - r.left, y = event.y - r.top;
  switch (event.kind) {
    case InputKind::MouseMove:
      player->mouseMove(x, y);
      break;
    case InputKind::MouseDown:
    case InputKind::MouseDoubleClick:
      // A press or double click starts a capture, so a drag that leaves the movie still reaches
      // it. The remaining mouse event, a release, ends the capture.
      captured_ = target;
      player->mouseDown(x, y);
      break;
    default:
      captured_ = nullptr;
      player->mouseUp(x, y);
      break;
  }
  repaint(*target);
  return true;
}

}  // namespace ksx
