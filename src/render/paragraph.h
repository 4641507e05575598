#pragma once
// The `Paragraph` kind: text wrapped into the object's area with its own scroll bar,
// and the scroll bar's mouse handling.
#include <string>
#include <string_view>
#include <vector>

#include "render/draw_context.h"

namespace ksx {

// The width of the scroll bar strip on the right of the text area, and of its arrows.
inline constexpr int32_t kParagraphBarWidth = 15;

// The caption with tabs and carriage returns as single spaces, runs of spaces made one
// and spaces after a line feed or a converted character dropped, cut after every space.
std::vector<std::string> ParagraphWords(std::string_view caption);

void DrawParagraph(DrawContext& context, PageObject& object);

// What a press on the paragraph started.
enum class ParagraphPress { None, Arrow, Thumb, Page, Text };

// Mouse handling at a point in page coordinates; each changes the scroll position as
// the bar's parts do. An arrow press wants the repeat timer started.
ParagraphPress PressParagraph(PageObject& object, Point at);
// The thumb (or the text) dragged to `y`; true when the first line changed.
bool DragParagraph(PageObject& object, int32_t y);
void ReleaseParagraph(PageObject& object);
// One repeat step while an arrow is held; true when the object needs repainting.
bool RepeatParagraph(PageObject& object);
// Whether an arrow, a page area or the thumb is held.
bool ParagraphPressed(const PageObject& object);

// Drops the layout so the next draw wraps the text again (after a font change).
void DiscardParagraphLayout(PageObject& object);

}  // namespace ksx
