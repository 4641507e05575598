/*
 * Builds and changes a page's objects at run time. The Create functions append an object with
 * defaults and a name from UniqueObjectName; the other functions show or hide, restack or move an
 * existing object. For a group, each operation recurses into the members that an exact-case name
 * lookup finds. Each public call makes one Visited set, so groups that list each other or repeat a
 * member still touch each object at most once. When a PageHost is given, it receives the side
 * effects: fade cancels, hosted windows and the per-kind timers chosen through kShowHide. With a
 * null host, only the object's fields change.
 */
#include "document/object_operations.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "base/numbers.h"
#include "document/kind_table.h"
#include "document/object_fields/animated_gif_fields.h"
#include "document/object_fields/effect_fields.h"
#include "document/object_fields/shape_fields.h"
#include "document/object_fields/text_fields.h"
#include "document/object_fields/timer_fields.h"

namespace ksx {
namespace {

// Groups may name themselves or each other; every operation touches an object once.
using Visited = std::unordered_set<const PageObject*>;

// The name is computed before the push, so the new object cannot collide with itself. The object
// lives behind a unique_ptr, so the returned reference stays valid when later appends grow the
// vector.
PageObject& Append(Page& page, ObjectKind kind, std::string_view requested, std::string_view baseName) {
  auto object = std::make_unique<PageObject>();
  object->kind = kind;
  object->name = UniqueObjectName(page, requested, baseName);
  page.objects.push_back(std::move(object));
  ++page.createdCount;
  return *page.objects.back();
}

// Narrows a 64-bit value to int32 through SaturateTo. Callers add coordinates in 64 bits first, so
// the sum itself cannot overflow.
int32_t Clamp(int64_t v) { return SaturateTo<int32_t>(v); }

// Turns a corner and a size into a rectangle. For x 10, y 20, width 80 and height 25 it gives left
// 10, top 20, right 90, bottom 45.
Rect SizedAt(int32_t x, int32_t y, int64_t width, int64_t height) {
  return {x, y, Clamp(int64_t(x) + width), Clamp(int64_t(y) + height)};
}

using ObjectList = std::vector<std::unique_ptr<PageObject>>;

// Matches by pointer identity, not by name, so two objects with equal names are told apart.
// Returns end() for an object that is not on this page.
ObjectList::iterator Position(Page& page, const PageObject* object) {
  return std::find_if(page.objects.begin(), page.objects.end(),
                      [object](const auto& held) { return held.get() == object; });
}

// What showing or hiding a kind does besides the hidden flag: the timers it runs.
using ShowHide = void (*)(PageHost& host, PageObject& object, bool hidden);

// Hiding kills the timer whose id the object holds. Showing rewinds the animation to frame 0
// before the host starts the frame timer again.
void ShowHideFrameTimer(PageHost& host, PageObject& object, bool hidden) {
  if (hidden) {
    host.killTimer(object.timerId);
  } else {
    AnimatedGifFields{object}.currentFrame() = 0;
    host.startFrameTimer(object);
  }
}

// Every Effect object uses this same timer id, whichever one is shown or hidden. Only the interval
// comes from the object's own effect fields.
void ShowHideEffectTimer(PageHost& host, PageObject& object, bool hidden) {
  if (hidden) host.killTimer(100);
  else host.setTimer(100, EffectFields{object}.intervalMs());
}

// Both the timer id and its interval come from the object's timer fields.
void ShowHideObjectTimer(PageHost& host, PageObject& object, bool hidden) {
  const TimerFields timer{object};
  if (hidden) host.killTimer(timer.timerId());
  else host.setTimer(timer.timerId(), timer.intervalMs());
}

// Indexed by kind. A null entry means showing or hiding that kind changes only flags and hosted
// windows. AnimatedGif, Effect and TimerObject are the only kinds with timer work.
constexpr KindTable<ShowHide> kShowHide({
    {ObjectKind::Text, nullptr},
    {ObjectKind::Rectangle, nullptr},
    {ObjectKind::Image, nullptr},
    {ObjectKind::HotSpot, nullptr},
    {ObjectKind::BitmapButton, nullptr},
    {ObjectKind::Line, nullptr},
    {ObjectKind::Circle, nullptr},
    {ObjectKind::Group, nullptr},
    {ObjectKind::TextBTN, nullptr},
    {ObjectKind::Video, nullptr},
    {ObjectKind::Polygon, nullptr},
    {ObjectKind::Metafile, nullptr},
    {ObjectKind::Paragraph, nullptr},
    {ObjectKind::AnimatedGif, ShowHideFrameTimer},
    {ObjectKind::Script, nullptr},
    {ObjectKind::Panorama, nullptr},
    {ObjectKind::Matrix, nullptr},
    {ObjectKind::Effect, ShowHideEffectTimer},
    {ObjectKind::PlugIn, nullptr},
    {ObjectKind::EditBox, nullptr},
    {ObjectKind::MciObject, nullptr},
    {ObjectKind::AppWindow, nullptr},
    {ObjectKind::HtmlView, nullptr},
    {ObjectKind::SecondTimerObject, nullptr},
    {ObjectKind::Flash, nullptr},
    {ObjectKind::TimerObject, ShowHideObjectTimer},
    {ObjectKind::ListBox, nullptr},
    {ObjectKind::ShapedHotSpot, nullptr},
});

// Recurses into a group's members before setting the group's own flags. Members missing from the
// page are skipped. The group itself gets no host calls. An ordinary object, when shown, first has
// its fade cancelled, then gets its hosted windows updated, then its kind's timer effect.
void SetHiddenOnce(PageHost* host, Page& page, PageObject& object, bool hidden, bool alsoInitial,
                   Visited& visited) {
  // A repeat visit returns at once, which ends cycles such as group A listing B while B lists A.
  if (!visited.insert(&object).second) return;
  if (object.kind == ObjectKind::Group) {
    for (const std::string& member : object.members) {
      if (PageObject* found = page.find(member, false)) SetHiddenOnce(host, page, *found, hidden, alsoInitial, visited);
    }
  } else if (!hidden && host) {
    // Fades are cancelled only on showing, and only for non-group objects.
    host->cancelFade(page, object);
  }
  object.hidden = hidden;
  if (alsoInitial) object.initiallyHidden = hidden;
  // A group stops after its flags, because the hosted-window and timer steps below are applied to
  // members only. Without a host, nothing further can be done.
  if (object.kind == ObjectKind::Group || !host) return;

  host->showHostedWindows(page, object, !hidden);
  // Kinds with a null table entry skip this step.
  if (const ShowHide effect = kShowHide[object.kind]) effect(*host, object, hidden);
}

// One place towards the end (+1) or the start (-1); a group's members follow.
void Step(Page& page, const PageObject& object, int direction, Visited& visited) {
  // A repeat visit returns, so cyclic or repeated membership moves each object at most one place
  // per call.
  if (!visited.insert(&object).second) return;
  const auto at = Position(page, &object);
  // An object not on the page stays where it is, and so do its members.
  if (at == page.objects.end()) return;
  // The object at either end has no neighbour on that side and stays. For example, stepping B
  // forward in [A, B, C] gives [A, C, B].
  if (direction > 0 && std::next(at) != page.objects.end()) std::iter_swap(at, std::next(at));
  if (direction < 0 && at != page.objects.begin()) std::iter_swap(at, std::prev(at));
  if (object.kind != ObjectKind::Group) return;
  // Members step after the group, each one place in the same direction, in member order.
  for (const std::string& member : object.members) {
    if (const PageObject* found = page.find(member, false)) Step(page, *found, direction, visited);
  }
}

void MoveOnce(PageHost* host, Page& page, PageObject& object, int32_t x, int32_t y, Visited& visited) {
  if (!visited.insert(&object).second) return;
  if (object.kind == ObjectKind::Group) {
    // An empty group returns before its rectangle changes, so it keeps its place.
    if (object.members.empty()) return;
    // The offset is taken from the group's old corner, before the group's own rectangle is updated
    // below. Moving a group at left 100 to 150 gives dx 50, so a member at left 120 goes to 170.
    const int64_t dx = int64_t(x) - object.rect.left;
    const int64_t dy = int64_t(y) - object.rect.top;
    for (const std::string& member : object.members) {
      if (PageObject* found = page.find(member, false)) {
        MoveOnce(host, page, *found, Clamp(found->rect.left + dx), Clamp(found->rect.top + dy), visited);
      }
    }
  }
  // Width and height come from the current rectangle and are added back at the new corner, so the
  // size is kept unless the far edge saturates.
  object.rect = SizedAt(x, y, object.rect.width(), object.rect.height());
  // Groups get no hosted-window move of their own; their members got theirs in the recursion.
  if (host && object.kind != ObjectKind::Group) host->moveHostedWindows(page, object);
}

}  // namespace

// An empty request falls back to the base name. Page::freeName then adds a number only when the
// name is taken.
std::string UniqueObjectName(const Page& page, std::string_view requested, std::string_view baseName) {
  return page.freeName(std::string(requested.empty() ? baseName : requested));
}

PageObject& CreateText(Page& page, int32_t x, int32_t y, std::string_view text, std::string_view name,
                       const TextMeasure& measure) {
  PageObject& object = Append(page, ObjectKind::Text, name, "Text");
  object.caption = std::string(text);
  const TextFields fields{object};
  fields.colour() = Rgb(0, 0, 0);
  fields.hoverColour() = Rgb(128, 0, 0);
  fields.pressedColour() = Rgb(192, 0, 0);
  // Without a font layer to ask, the text has no extent yet.
  const TextExtent extent = measure ? measure(object.font, object.caption) : TextExtent{};
  // With no measure function the extent is zero, so the text starts as an empty rectangle at x, y.
  object.rect = SizedAt(x, y, extent.cx, extent.cy);
  return object;
}

PageObject& CreateTextButton(Page& page, int32_t x, int32_t y, std::string_view text, std::string_view name) {
  PageObject& object = Append(page, ObjectKind::TextBTN, name, "TextBTN");
  object.caption = std::string(text);
  // Unlike text, the button gets a fixed size instead of a measured one, and it is made clickable.
  object.rect = SizedAt(x, y, 80, 25);
  object.clickable = 1;
  const TextButtonFields button{object};
  button.face() = Rgb(192, 192, 192);
  button.textColour() = Rgb(0, 0, 0);
  button.flatHoverFace() = Rgb(0, 0, 128);
  button.flatHoverText() = Rgb(255, 255, 255);
  return object;
}

PageObject& CreateParagraph(Page& page, const Rect& rect, std::string_view text, std::string_view name) {
  PageObject& object = Append(page, ObjectKind::Paragraph, name, "Paragraph");
  object.rect = rect;
  object.caption = std::string(text);
  ParagraphFields{object}.textColour() = Rgb(0, 0, 0);
  return object;
}

PageObject& CreateRectangle(Page& page, const Rect& rect, uint32_t colour, std::string_view name) {
  PageObject& object = Append(page, ObjectKind::Rectangle, name, "Rectangle");
  object.rect = rect;
  ShapeFields{object}.fill() = colour;
  return object;
}

PageObject& CreateCircle(Page& page, const Rect& rect, uint32_t colour, std::string_view name) {
  PageObject& object = Append(page, ObjectKind::Circle, name, "Circle");
  object.rect = rect;
  ShapeFields{object}.fill() = colour;
  return object;
}

PageObject& CreateLine(Page& page, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                       std::string_view name) {
  PageObject& object = Append(page, ObjectKind::Line, name, "Line");
  object.rect = {x1, y1, x2, y2};
  LineFields{object}.colour() = colour;
  return object;
}

PageObject& CreateHotSpot(Page& page, const Rect& rect, std::string_view name) {
  PageObject& object = Append(page, ObjectKind::HotSpot, name, "HotSpot");
  object.rect = rect;
  object.clickable = 1;
  return object;
}

PageObject& CreateScriptObject(Page& page, int32_t x, int32_t y, std::string_view name) {
  PageObject& object = Append(page, ObjectKind::Script, name, "Script");
  object.rect = SizedAt(x, y, 16, 16);
  object.caption = "Any comments here";
  return object;
}

// Each call starts an empty Visited set, so one call's visits do not block the next call.
void SetHidden(PageHost* host, Page& page, PageObject& object, bool hidden, bool alsoInitial) {
  Visited visited;
  SetHiddenOnce(host, page, object, hidden, alsoInitial, visited);
}

// Rotating the one slot to the end keeps everything else in order. For example, bringing A to the
// front of [A, B, C] gives [B, C, A]. A group's members do not follow.
void BringToFront(Page& page, const PageObject& object) {
  const auto at = Position(page, &object);
  if (at != page.objects.end()) std::rotate(at, std::next(at), page.objects.end());
}

// Rotating the slot to the start keeps the others in order. For example, sending C to the back of
// [A, B, C] gives [C, A, B]. A group's members stay where they are.
void SendToBack(Page& page, const PageObject& object) {
  const auto at = Position(page, &object);
  if (at != page.objects.end()) std::rotate(page.objects.begin(), at, std::next(at));
}

void MoveForward(Page& page, const PageObject& object) {
  Visited visited;
  Step(page, object, +1, visited);
}

void MoveBackward(Page& page, const PageObject& object) {
  Visited visited;
  Step(page, object, -1, visited);
}

void MoveObjectTo(PageHost* host, Page& page, PageObject& object, int32_t x, int32_t y) {
  Visited visited;
  MoveOnce(host, page, object, x, y, visited);
}

}  // namespace ksx
