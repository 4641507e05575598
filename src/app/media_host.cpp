/*
 * Builds the media stack lazily in mci(). The first call loads the media module, then picks either
 * a virtual mix output driven by the services' mix clock or a device output. It then makes the
 * engine over that output and an MCI layer whose callbacks pump messages while waiting, post
 * completion notices and resolve paths. A failed load is remembered, so later calls return null at
 * once. send, operate and say service the engine before acting and call follow afterwards, which
 * sets or kills the media timer and invalidates shown videos. onTimer repeats that cycle, and
 * paintOver converts each shown video's newest frame once and caches it by alias.
 */
#include "app/media_host.h"

#include <algorithm>
#include <vector>

#include "app/player_app.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/message_loop.h"
#include "app/script_bridge.h"
#include "document/document.h"
#include "base/ansi.h"
#include "document/object_fields/mci_fields.h"
#include "document/page_object.h"
#include "media/decoder.h"
#include "media/mci_layer.h"
#include "media/media_engine.h"
#include "media/mix_output.h"
#include "media/speech.h"
#include "media/stream_info.h"
#include "media/wav_writer.h"
#include "render/canvas.h"

namespace ksx {
namespace {

// A "wait" gives the rest of the player this long between looks at the device.
constexpr int64_t kWaitStepMs = 10;
// How often shown videos are redrawn and queued speech looks for its next utterance.
constexpr int32_t kMediaStepMs = 40;

// The style value passed to the message box that reports missing speech.
constexpr uint32_t kWarningIcon = 0x30;
constexpr const char* kNoSpeechEngine =
    "You don't have Text-to-Speech engine Installed.\nThe TTS features will be disabled.";

struct NotifyName {
  int32_t code;
  const char* name;
};
// Names used in the notify trace; a code not in this table is traced as "failure".
constexpr NotifyName kNotifyNames[] = {{media::kMciNotifySuccessful, "successful"},
                                       {media::kMciNotifySuperseded, "superseded"},
                                       {media::kMciNotifyAborted, "aborted"}};

// Sound that started before media was first used is silence in the sound file, so that
// its sample 0 stays at time 0.
void PadWithSilence(media::WavWriter& wav, int64_t toFrame) {
  std::vector<int16_t> silence(4096 * media::kMixChannels);
  // Writes zero frames in blocks of at most 4096: 10000 missing frames go out as 4096, 4096 and
  // 1808. Nothing is written when the file is already at toFrame. A failed write ends the padding
  // instead of looping forever.
  while (wav.framesWritten() < toFrame) {
    const int64_t n = std::min<int64_t>(toFrame - wav.framesWritten(), 4096);
    if (!wav.write(std::span(silence).first(size_t(n) * media::kMixChannels))) return;
  }
}

// A file is a sound when ".wav" stands after its first two characters; any other file
// opens as a video in a child window.
bool IsSoundFile(const std::string& path) {
  // The match is case-insensitive and finds the first ".wav" anywhere. "ab.wav" (at index 2) is a
  // sound, but "a.wav" (at 1) opens as a video.
  const size_t at = AnsiLower(path).find(".wav");
  return at != std::string::npos && at >= 2;
}

}  // namespace

MediaHost::MediaHost(PlayerContext& context) : ctx_(context) { context.participants.add(*this); }

MediaHost::~MediaHost() {
  // Devices and speech go before the engine, and the engine before the output it feeds.
  speech_.reset();
  mci_.reset();
  engine_.reset();
}

media::MciLayer* MediaHost::mci() {
  // Once the stack is made, or loading has failed, this returns without retrying.
  if (mci_ || loadFailed_) return mci_.get();
  const media::MediaModule* module = media::LoadMediaModule();
  if (!module) {
    loadFailed_ = true;
    return nullptr;
  }
  PlayerServices& s = ctx_.services;
  if (s.mixClock) {
    // With a mix clock, the file is padded up to the clock's present frame (ms times kMixRate /
    // 1000) before any media sound is mixed in. Only the device output is fed by startFeeding; a
    // clocked engine advances through service calls.
    if (s.soundFile) PadWithSilence(*s.soundFile, s.mixClock->nowMs() * media::kMixRate / 1000);
    output_ = std::make_unique<media::VirtualMixOutput>(*s.mixClock, s.soundFile);
  } else {
    output_ = std::make_unique<media::DeviceMixOutput>(s.audio);
  }
  engine_ = std::make_unique<media::MediaEngine>(*module, *output_);
  if (!s.mixClock) engine_->startFeeding();
  media::MciLayer::Callbacks callbacks;
  // Runs while an MCI wait blocks: it pumps messages for kWaitStepMs, then services the engine so
  // the awaited playback moves on. The wait stops once the pump returns anything but Continue.
  callbacks.pump = [this] {
    const bool goOn = ctx_.scripts.pumpFor(kWaitStepMs) == PumpResult::Continue;
    engine_->service();
    return goOn;
  };
  callbacks.notify = [this](const std::string& alias, int32_t code) {
    // Posted rather than handled here, so the completion arrives later through the loop, with the
    // code in wParam and the alias in text.
    Message completion;
    completion.id = MM_MCINOTIFY;
    completion.wParam = code;
    completion.text = alias;
    ctx_.loop.post(std::move(completion));
  };
  // A path that cannot be resolved is passed on as empty text.
  callbacks.resolvePath = [this](const std::string& path) { return ctx_.app.resolve(path).value_or(std::string()); };
  mci_ = std::make_unique<media::MciLayer>(*engine_, std::move(callbacks));
  return mci_.get();
}

media::MediaEngine* MediaHost::engine() { return mci() ? engine_.get() : nullptr; }

void MediaHost::traceCommand(std::string_view object, std::string_view command) {
  ctx_.services.trace.record("media", {{"object", object}, {"command", command}});
}

std::string MediaHost::send(std::string_view command) {
  // Traced before loading, so commands also appear in the trace when media cannot play here.
  traceCommand({}, command);
  media::MciLayer* layer = mci();
  if (!layer) return {};
  engine_->service();
  std::string reply = layer->send(command).text;
  follow();
  return reply;
}

void MediaHost::operate(PageObject& object, std::string_view word) {
  // Verbs are lowercased, so "PLAY" works. An object with an empty caption is ignored entirely.
  const std::string verb = AnsiLower(word);
  const std::string& path = object.caption;
  if (path.empty()) return;
  const std::string& name = object.name;
  if (verb == "close") {
    // Only objects in open_ are closed, with stop sent before close.
    if (!open_.erase(&object)) return;
    traceCommand(name, verb);
    if (media::MciLayer* layer = mci()) {
      layer->sendTo("stop", name);
      layer->sendTo("close", name);
    }
    return;
  }
  traceCommand(name, verb);
  media::MciLayer* layer = mci();
  if (!open_.contains(&object)) {
    // Failed opens count as open too: later words go to a device that may not exist.
    open_.insert(&object);
    if (layer) {
      const std::string expanded = ctx_.app.expandPath(path);
      if (IsSoundFile(path)) {
        layer->open(expanded, name);
      } else {
        const Rect& r = object.rect;
        // A video opens as a hidden child window at the object's rect: a rect from (10,20) to
        // (330,260) gives "window at 10 20 320 240".
        layer->open(expanded, name, "style child parent " + std::to_string(kPlayerWindowHandle));
        layer->sendTo("put", name,
                      "window at " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                          std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
        layer->sendTo("window", name, "state hide");
      }
    }
  }
  if (!layer) return;
  // Words other than these three only open the device.
  if (verb == "play" || verb == "pause" || verb == "stop") layer->sendTo(verb, name);
  follow();
}

void MediaHost::catchUp() {
  // Service first, so the engine mixes up to now. Padding then adds silence only for frames still
  // missing at the clock's time, which also covers a run where media never loaded.
  if (engine_) engine_->service();
  PlayerServices& s = ctx_.services;
  if (s.mixClock && s.soundFile) PadWithSilence(*s.soundFile, s.mixClock->nowMs() * media::kMixRate / 1000);
}

void MediaHost::startSpeech() {
  if (speech_ || speechDisabled_) return;
  auto speech = mci() ? std::make_unique<media::Speech>(*engine_) : nullptr;
  // If either mci() or start fails, the speech object is discarded, so speech_ stays null and say
  // does nothing.
  if (!speech || !speech->start()) {
    speechDisabled_ = true;
    tellNoSpeech();
    return;
  }
  speech_ = std::move(speech);
}

void MediaHost::say(std::string_view text) {
  if (!speech_) return;
  ctx_.services.trace.record("speak", {{"text", text}});
  engine_->service();
  speech_->say(text);
  follow();
}

void MediaHost::checkSpeech() {
  // Sets no flag, so every call on a player that cannot speak shows the notice again.
  if (!mci() || !engine_->speechWorks()) tellNoSpeech();
}

void MediaHost::tellNoSpeech() {
  ctx_.scripts.messageBox({ctx_.doc.settings.title, kNoSpeechEngine, kWarningIcon, 0});
}

void MediaHost::onTimer() {
  // Each tick services the engine and advances the MCI layer and speech; follow then decides
  // whether the timer keeps running.
  if (engine_) engine_->service();
  if (mci_) mci_->tick();
  if (speech_) speech_->tick();
  follow();
}

void MediaHost::notified(const std::string& alias, int32_t code) {
  // Only traces the outcome.
  const auto it = std::find_if(std::begin(kNotifyNames), std::end(kNotifyNames),
                               [&](const NotifyName& n) { return n.code == code; });
  traceCommand(alias, std::string("notify ") + (it != std::end(kNotifyNames) ? it->name : "failure"));
}

void MediaHost::follow() {
  // Something is moving while speech is speaking, a notify is pending or a video is shown in the
  // player window; each such video's rect is invalidated. timerOn_ guards the calls so the timer
  // is set once and killed once.
  bool moving = speech_ && speech_->speaking();
  if (mci_) {
    moving = moving || mci_->notifyPending();
    for (const std::string& alias : mci_->aliases()) {
      const std::optional<media::MciVideoView> view = mci_->view(alias);
      if (!view || !view->shown || view->parent != kPlayerWindowHandle) continue;
      ctx_.loop.invalidate(view->rect);
      moving = true;
    }
  }
  if (moving) {
    if (!timerOn_) ctx_.loop.setTimer(kTimerMedia, kMediaStepMs);
  } else if (timerOn_) {
    ctx_.loop.killTimer(kTimerMedia);
  }
  timerOn_ = moving;
}

void MediaHost::paintOver(Canvas& canvas) {
  if (!mci_) return;
  // pictures_ is rebuilt from the aliases painted this time, so entries of closed or hidden videos
  // drop out.
  std::map<std::string, ShownPicture> kept;
  for (const std::string& alias : mci_->aliases()) {
    const std::optional<media::MciVideoView> view = mci_->view(alias);
    if (!view || !view->shown || view->parent != kPlayerWindowHandle || !view->frame) continue;
    // Converted once for each new picture, however often it is painted.
    ShownPicture shown = pictures_[alias];
    // The cache is keyed on the frame pointer. A failed conversion caches a null picture, so that
    // frame is not tried again.
    if (shown.frame != view->frame) {
      std::optional<PixelBuffer> picture = PixelsFromSurface(*view->frame);
      shown = {view->frame, picture ? std::make_shared<const PixelBuffer>(std::move(*picture)) : nullptr};
    }
    if (shown.picture) canvas.stretchPixels(*shown.picture, view->rect);
    kept.emplace(alias, std::move(shown));
  }
  pictures_ = std::move(kept);
}

void MediaHost::startObject(Page&, PageObject& object) {
  // Only MCI objects whose start flag is 0 play as their page starts; the others are not opened
  // here.
  if (object.kind == ObjectKind::MciObject && MciFields{object}.startFlag() == 0) operate(object, "play");
}

void MediaHost::closeObject(Page&, PageObject& object) {
  if (object.kind == ObjectKind::MciObject) operate(object, "close");
}

// Any object is passed in, but close does nothing for one that is not in open_.
void MediaHost::objectRemoved(Page&, PageObject& object) { operate(object, "close"); }

}  // namespace ksx
