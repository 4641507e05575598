#pragma once
// Run-time changes to a page's objects: creation with unique names, show/hide, drawing
// order and moving. Side effects on timers and hosted windows go through a PageHost;
// a null host means there is no running player to tell.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/font_record.h"
#include "document/page.h"
#include "document/page_host.h"
#include "document/page_object.h"

namespace ksx {

struct TextExtent {
  int32_t cx = 0;
  int32_t cy = 0;
};
// Measures a text in a font; the font layer provides it.
using TextMeasure = std::function<TextExtent(const FontRecord&, std::string_view)>;

// `requested`, or `baseName` when it is empty, made unique on the page by appending
// 1, 2, 3 ... to it.
std::string UniqueObjectName(const Page& page, std::string_view requested, std::string_view baseName);

// Creation: each new object goes on top of the page (the end of its list), gets a
// unique name and counts towards the page's created objects.
PageObject& CreateText(Page& page, int32_t x, int32_t y, std::string_view text, std::string_view name,
                       const TextMeasure& measure);
PageObject& CreateTextButton(Page& page, int32_t x, int32_t y, std::string_view text, std::string_view name);
PageObject& CreateParagraph(Page& page, const Rect& rect, std::string_view text, std::string_view name);
PageObject& CreateRectangle(Page& page, const Rect& rect, uint32_t colour, std::string_view name);
PageObject& CreateCircle(Page& page, const Rect& rect, uint32_t colour, std::string_view name);
// The rectangle holds the two end points as they are given.
PageObject& CreateLine(Page& page, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                       std::string_view name);
PageObject& CreateHotSpot(Page& page, const Rect& rect, std::string_view name);
PageObject& CreateScriptObject(Page& page, int32_t x, int32_t y, std::string_view name);

// Shows or hides `object` (a group: its members on `page`, then itself); with
// `alsoInitial`, also the state it takes whenever its page starts.
void SetHidden(PageHost* host, Page& page, PageObject& object, bool hidden, bool alsoInitial);

// Drawing order (first = bottom-most). Objects not on `page` are left alone.
void BringToFront(Page& page, const PageObject& object);
void SendToBack(Page& page, const PageObject& object);
// One place up or down; a group's members follow it, in member order.
void MoveForward(Page& page, const PageObject& object);
void MoveBackward(Page& page, const PageObject& object);

// Moves `object` to left `x`, top `y`, keeping its size; a group carries its members
// along by the same offset, a group without members stays where it is.
void MoveObjectTo(PageHost* host, Page& page, PageObject& object, int32_t x, int32_t y);

}  // namespace ksx
