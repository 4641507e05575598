#include "app/object_life.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "app/message_loop.h"
#include "app/page_timers.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "codecs/bmp_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "document/document.h"
#include "document/kind_table.h"
#include "document/object_fields/animated_gif_fields.h"
#include "document/object_fields/effect_fields.h"
#include "document/object_fields/image_fields.h"
#include "document/object_fields/timer_fields.h"
#include "render/animated_gif_draw.h"
#include "render/paragraph.h"

namespace ksx {
namespace {

using ObjectStep = void (*)(PlayerContext& context, PageObject& object);

struct ObjectLife {
  ObjectStep start = nullptr;
  ObjectStep close = nullptr;
  bool frameTimer = false;  // moves on with its window timer `timerId`
  bool (*holdsParagraphClock)(PageObject& object) = nullptr;
};

bool EndsWithBmp(std::string_view name) {
  return name.size() >= 4 && AnsiEqualsIgnoreCase(name.substr(name.size() - 4), ".bmp");
}

// Player timers a timer object's id must never stop: a document cannot end the page
// clock or the deferred actions by closing a page.
bool IsPlayerTimer(int32_t id) {
  static constexpr int32_t kFixed[] = {kTimerPending,  kTimerFadePage,    kTimerScriptSlot0, kTimerFadeMasterPage,
                                       kTimerFadeMasterLayer, kTimerEffects, kTimerEnterScript, kTimerParagraph,
                                       kTimerVideo,    kTimerClock,       kTimerReopen};
  return std::find(std::begin(kFixed), std::end(kFixed), id) != std::end(kFixed) ||
         (id >= kFirstScriptTimer && id <= kLastScriptTimer);
}

// Only auto-play animations move on their own; the others wait for AGifPlay.
void StartAnimation(PlayerContext& p, PageObject& object) {
  if (object.hidden == 0 && AnimatedGifFields{object}.autoPlay() != 0)
    p.timers.startFrameTimer(object, StartInterval(object));
}

void StopAnimation(PlayerContext& p, PageObject& object) { p.timers.stopFrameTimer(object); }

void StartEffect(PlayerContext& p, PageObject& object) {
  if (object.hidden == 0) p.loop.setTimer(kTimerEffects, EffectFields{object}.intervalMs());
}

void CloseTimerObject(PlayerContext& p, PageObject& object) {
  const int32_t id = TimerFields{object}.timerId();
  if (!IsPlayerTimer(id)) p.loop.killTimer(id);
}

// A linked picture is read from the images folder each time its page starts.
void LoadLinkedImage(PlayerContext& p, PageObject& object) {
  const ImageFields image{object};
  if (image.linked() != 1 || object.caption.empty()) return;
  PlayerApp& app = p.app;
  const auto file =
      app.resolve(app.expandPath("<SrcDir>") + "\\" + p.doc.pages.imagesFolderName + "\\" + object.caption);
  if (!file) return;
  std::optional<PixelBuffer> picture = EndsWithBmp(object.caption) ? LoadBmpFile(*file) : LoadJpegFile(*file);
  if (!picture || picture->width <= 0 || picture->height <= 0) return;
  const int32_t width = picture->width, height = picture->height;
  PictureBlock block;
  block.pixels = std::move(*picture);
  block.storedWidth = width;
  block.storedHeight = height;
  image.source() = std::move(block);
  object.rect.right = SaturateTo<int32_t>(int64_t(object.rect.left) + width);
  object.rect.bottom = SaturateTo<int32_t>(int64_t(object.rect.top) + height);
}

void ReleaseLinkedImage(PlayerContext&, PageObject& object) {
  const ImageFields image{object};
  if (image.linked() == 1) image.source().reset();
}

constexpr KindTable<ObjectLife> kLives({
    {ObjectKind::Text, {}},
    {ObjectKind::Rectangle, {}},
    {ObjectKind::Image, {LoadLinkedImage, ReleaseLinkedImage}},
    {ObjectKind::HotSpot, {}},
    {ObjectKind::BitmapButton, {}},
    {ObjectKind::Line, {}},
    {ObjectKind::Circle, {}},
    {ObjectKind::Group, {}},
    {ObjectKind::TextBTN, {}},
    {ObjectKind::Video, {}},
    {ObjectKind::Polygon, {}},
    {ObjectKind::Metafile, {}},
    {ObjectKind::Paragraph, {nullptr, nullptr, false, RepeatParagraph}},
    {ObjectKind::AnimatedGif, {StartAnimation, StopAnimation, true}},
    {ObjectKind::Script, {}},
    {ObjectKind::Panorama, {}},
    {ObjectKind::Matrix, {}},
    {ObjectKind::Effect, {StartEffect}},
    {ObjectKind::PlugIn, {}},
    {ObjectKind::EditBox, {}},
    {ObjectKind::MciObject, {}},
    {ObjectKind::AppWindow, {}},
    {ObjectKind::HtmlView, {}},
    {ObjectKind::SecondTimerObject, {}},
    {ObjectKind::Flash, {}},
    {ObjectKind::TimerObject, {nullptr, CloseTimerObject}},
    {ObjectKind::ListBox, {}},
    {ObjectKind::ShapedHotSpot, {}},
});

}  // namespace

void StartObjectOfKind(PlayerContext& context, PageObject& object) {
  if (const ObjectStep start = kLives[object.kind].start) start(context, object);
}

void CloseObjectOfKind(PlayerContext& context, PageObject& object) {
  if (const ObjectStep close = kLives[object.kind].close) close(context, object);
}

bool HasFrameTimer(ObjectKind kind) { return kLives[kind].frameTimer; }

bool HoldsParagraphClock(PageObject& object) {
  const auto holds = kLives[object.kind].holdsParagraphClock;
  return holds && holds(object);
}

}  // namespace ksx
