/*
 * Gives each object kind its lifecycle hooks through a table of ObjectLife rows. A row can say
 * what runs when the object starts with its page, what runs when it closes, and whether it has a
 * frame timer. It can also say whether it holds the paragraph clock, what happens when LoadText or
 * DisplayValue gives it a new text, and whether showing it again gives it focus. Each exported
 * function looks up the object's kind and calls that row's hook, doing nothing when the hook is
 * empty. Only the image, video, paragraph, animated picture, effect, edit box and timer object
 * rows have any hook.
 */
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
#include "app/video_host.h"
#include "app/window_interaction.h"
#include "base/ansi.h"
#include "base/numbers.h"
#include "codecs/bmp_decoder.h"
#include "codecs/jpeg_decoder.h"
#include "document/document.h"
#include "document/kind_table.h"
#include "document/object_fields/animated_gif_fields.h"
#include "document/object_fields/edit_box_fields.h"
#include "document/object_fields/effect_fields.h"
#include "document/object_fields/image_fields.h"
#include "document/object_fields/timer_fields.h"
#include "render/animated_gif_draw.h"
#include "render/paragraph.h"
#include "script/number_text.h"
#include "script/variable_store.h"

namespace ksx {
namespace {

using ObjectStep = void (*)(PlayerContext& context, PageObject& object);
using NewText = void (*)(PlayerContext& context, PageObject& object, const std::string& text);

// Rows below fill these members by position, so the order of members is the order of each row's
// entries.
struct ObjectLife {
  ObjectStep start = nullptr;
  ObjectStep close = nullptr;
  bool frameTimer = false;  // moves on with its window timer `timerId`
  bool (*holdsParagraphClock)(PageObject& object) = nullptr;
  NewText loaded = nullptr;     // LoadText
  NewText displayed = nullptr;  // DisplayValue
  bool focusWhenShownAgain = false;
};

bool EndsWithBmp(std::string_view name) {
  // Compares the last four characters case-insensitively; a name shorter than four characters
  // never counts.
  return name.size() >= 4 && AnsiEqualsIgnoreCase(name.substr(name.size() - 4), ".bmp");
}

// Player timers a timer object's id must never stop: a document cannot end the page
// clock or the deferred actions by closing a page.
bool IsPlayerTimer(int32_t id) {
  // The fixed player timer ids, plus the script timer range with both ends included.
  static constexpr int32_t kFixed[] = {kTimerPending,  kTimerFadePage,    kTimerScriptSlot0, kTimerFadeMasterPage,
                                       kTimerFadeMasterLayer, kTimerEffects, kTimerEnterScript, kTimerParagraph,
                                       kTimerVideo,    kTimerClock,       kTimerReopen};
  return std::find(std::begin(kFixed), std::end(kFixed), id) != std::end(kFixed) ||
         (id >= kFirstScriptTimer && id <= kLastScriptTimer);
}

// Only auto-play animations move on their own; the others wait for AGifPlay.
void StartAnimation(PlayerContext& p, PageObject& object) {
  // A hidden animation, or one without auto-play, starts no frame timer.
  if (object.hidden == 0 && AnimatedGifFields{object}.autoPlay() != 0)
    p.timers.startFrameTimer(object, StartInterval(object));
}

void StopAnimation(PlayerContext& p, PageObject& object) { p.timers.stopFrameTimer(object); }

void StartEffect(PlayerContext& p, PageObject& object) {
  // All effect objects share the one effect timer; starting a visible one sets it to that object's
  // interval, restarting it and replacing any earlier period.
  if (object.hidden == 0) p.loop.setTimer(kTimerEffects, EffectFields{object}.intervalMs());
}

void CloseTimerObject(PlayerContext& p, PageObject& object) {
  const int32_t id = TimerFields{object}.timerId();
  // An id that belongs to a player timer is left running.
  if (!IsPlayerTimer(id)) p.loop.killTimer(id);
}

// A linked picture is read from the images folder each time its page starts.
void LoadLinkedImage(PlayerContext& p, PageObject& object) {
  const ImageFields image{object};
  // Only a linked picture with a file name in its caption is loaded.
  if (image.linked() != 1 || object.caption.empty()) return;
  PlayerApp& app = p.app;
  const auto file =
      app.resolve(app.expandPath("<SrcDir>") + "\\" + p.doc.pages.imagesFolderName + "\\" + object.caption);
  if (!file) return;
  // Names not ending in .bmp are decoded as JPEG.
  std::optional<PixelBuffer> picture = EndsWithBmp(object.caption) ? LoadBmpFile(*file) : LoadJpegFile(*file);
  // A failed or empty decode keeps the previous picture and rectangle.
  if (!picture || picture->width <= 0 || picture->height <= 0) return;
  const int32_t width = picture->width, height = picture->height;
  PictureBlock block;
  block.pixels = std::move(*picture);
  block.storedWidth = width;
  block.storedHeight = height;
  image.source() = std::move(block);
  // The object is resized to the picture, keeping its top-left; sums are clamped to int32_t.
  object.rect.right = SaturateTo<int32_t>(int64_t(object.rect.left) + width);
  object.rect.bottom = SaturateTo<int32_t>(int64_t(object.rect.top) + height);
}

void ReleaseLinkedImage(PlayerContext&, PageObject& object) {
  const ImageFields image{object};
  // Unlinked pictures keep their data, which is stored in the object.
  if (image.linked() == 1) image.source().reset();
}

// A page that is left closes its videos, whatever they were doing.
void CloseVideo(PlayerContext& p, PageObject& video) { p.videos.close(video); }

// A text a script gave the box feeds its bound variables.
void UpdateEditBox(PlayerContext& p, PageObject& box, const std::string& text) {
  p.interaction.editTextChanged(box);
  const EditBoxFields fields{box};
  // The text variable gets the text as it is. For the number variable, input type 1 stores it as
  // an integer and type 2 as a decimal; other types store no number.
  if (!fields.textVariable().empty()) p.variables.setText(fields.textVariable(), text);
  if (fields.numberVariable().empty()) return;
  if (fields.inputType() == 1) p.variables.setNumber(fields.numberVariable(), double(TextToInteger(text)));
  if (fields.inputType() == 2) p.variables.setNumber(fields.numberVariable(), TextToDouble(text));
}

// A loaded text is laid out again from the top, even when it is the same text.
void ResetParagraph(PlayerContext&, PageObject& paragraph, const std::string&) { DiscardParagraphLayout(paragraph); }

// Row entries are, in order: start, close, frame timer, paragraph clock test, LoadText hook,
// DisplayValue hook and refocus. The edit box uses the same update for LoadText and DisplayValue.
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
    {ObjectKind::Video, {nullptr, CloseVideo}},
    {ObjectKind::Polygon, {}},
    {ObjectKind::Metafile, {}},
    {ObjectKind::Paragraph, {nullptr, nullptr, false, RepeatParagraph, ResetParagraph}},
    {ObjectKind::AnimatedGif, {StartAnimation, StopAnimation, true}},
    {ObjectKind::Script, {}},
    {ObjectKind::Panorama, {}},
    {ObjectKind::Matrix, {}},
    {ObjectKind::Effect, {StartEffect}},
    {ObjectKind::PlugIn, {}},
    {ObjectKind::EditBox, {nullptr, nullptr, false, nullptr, UpdateEditBox, UpdateEditBox, true}},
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
  // False for kinds without a test.
  return holds && holds(object);
}

void TextLoadedInto(PlayerContext& context, PageObject& object, const std::string& text) {
  if (const NewText loaded = kLives[object.kind].loaded) loaded(context, object, text);
}

void ValueDisplayedIn(PlayerContext& context, PageObject& object, const std::string& value) {
  if (const NewText displayed = kLives[object.kind].displayed) displayed(context, object, value);
}

bool TakesFocusWhenShownAgain(ObjectKind kind) { return kLives[kind].focusWhenShownAgain; }

}  // namespace ksx
