#pragma once
// Painting the current page: background, master page, page and master layer, each
// object through its kind's routine, then the window border.
#include <string>
#include <vector>

#include "document/document.h"
#include "render/draw_context.h"

namespace ksx {

// Paints what the canvas's clip allows of the client rectangle `client`.
void PaintPage(Document& document, DrawContext& context, const Rect& client);

// Background and the three layers (`drawMasters`: the master page beneath and the
// master layer above the current page, unless the current page is one of them).
void DrawPageLayers(CPageManager& pages, DrawContext& context, const DocumentSettings& settings,
                    bool drawMasters);

// The page's objects in list order. With `names`, only those objects, each drawn even
// when hidden (repainting chosen objects).
void DrawPageObjects(CPageManager& pages, Page& page, DrawContext& context,
                     const std::vector<std::string>* names = nullptr);

// One object: references through their target, the clip test, the hidden and
// drawable flags (ignored when `force`), then the kind's routine.
void DrawPageObject(CPageManager& pages, DrawContext& context, PageObject& object, bool force);

// The page colour over (0, 0, width, height), then the picture once or tiled.
void DrawPageBackground(Page& page, Canvas& canvas, int32_t width, int32_t height);

}  // namespace ksx
