/*
 * Paints the current page: the window area outside the page, the page background, the master page,
 * the page's objects and the master layer, then an optional border. DrawObject routes each object.
 * References are drawn through their target, guarded by a chain of the references being drawn.
 * Other objects pass the clip, hidden and drawable tests before their kind's routine runs. The
 * background picture is turned into a surface once and cached on the page.
 */
#include "render/page_painter.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "base/numbers.h"
#include "codecs/surface_ops.h"
#include "render/object_draw_table.h"

namespace ksx {
namespace {

constexpr ColorRef kWhite = Rgb(255, 255, 255);

// Returns null, so the plain colour is used, when there is no picture, its size is not positive,
// its pixels are empty, or the converted surface has no pixels.
const Surface32* BackgroundSurface(Page& page) {
  const PictureBlock* image = page.backgroundImage ? &*page.backgroundImage : nullptr;
  if (!image || image->pixels.width <= 0 || image->pixels.height <= 0 || image->pixels.empty()) return nullptr;
  if (!page.cachedBackground) page.cachedBackground = std::make_shared<const Surface32>(PixelsToSurface(image->pixels));
  return page.cachedBackground->pixels.empty() ? nullptr : page.cachedBackground.get();
}

// The page whose background shows on the current page.
Page* BackgroundSource(CPageManager& pages) {
  // DrawPageLayers checks the current page for null before calling this. The master background
  // wins over the first page, and the first page lends its background only to other pages.
  Page* current = pages.currentPage;
  if (current->useMasterBackground) return pages.masterPage.get();
  if (current->useFirstPageBackground && !pages.pages.empty() && pages.pages.front().get() != current)
    return pages.pages.front().get();
  return current;
}

// The references on the way to the object being drawn, so a reference to itself or a
// cycle of them draws nothing more.
using ReferenceChain = std::unordered_set<const PageObject*>;

void DrawObject(CPageManager& pages, DrawContext& context, PageObject& object, bool force,
                ReferenceChain& chain);

void DrawThroughReference(CPageManager& pages, DrawContext& context, PageObject& reference,
                          ReferenceChain& chain) {
  PageObject* target = pages.FindObject(reference.caption);
  // Stops when the caption names no object, when this reference is already being drawn further up,
  // or when the target is on the chain, which ends self-reference and longer cycles.
  if (!target || !chain.insert(&reference).second || chain.count(target)) return;
  reference.rect.right = SaturateTo<int32_t>(int64_t(reference.rect.left) + target->rect.width());
  reference.rect.bottom = SaturateTo<int32_t>(int64_t(reference.rect.top) + target->rect.height());
  // The target's offset, mark and hidden flag change only for this draw and are restored after it,
  // so the target still draws normally at its own place.
  const Point savedOffset = target->run.displayOffset;
  const bool savedMark = target->run.drawnByReference;
  const int32_t savedHidden = target->hidden;
  // A reference at (100, 50) and a target at (10, 20) give an offset of (90, 30).
  target->run.displayOffset = {SaturateTo<int32_t>(int64_t(reference.rect.left) - target->rect.left),
                               SaturateTo<int32_t>(int64_t(reference.rect.top) - target->rect.top)};
  target->run.drawnByReference = true;
  target->hidden = 0;
  DrawObject(pages, context, *target, false, chain);
  target->hidden = savedHidden;
  target->run.displayOffset = savedOffset;
  target->run.drawnByReference = savedMark;
  // Removed again so that a later reference to the same target is not taken for a cycle.
  chain.erase(&reference);
}

void DrawObject(CPageManager& pages, DrawContext& context, PageObject& object, bool force,
                ReferenceChain& chain) {
  if (object.isReference) {
    if (!object.hidden || force) DrawThroughReference(pages, context, object, chain);
    return;
  }
  const DrawFunction draw = DrawFunctionOf(object.kind);
  // Plug-ins skip the clip test and the hidden and drawable flags.
  if (object.kind != ObjectKind::PlugIn) {
    if (!context.canvas.isVisible(VisualRect(object))) return;
    if ((object.hidden || !object.drawable) && !force) return;
  }
  if (draw) {
    draw(context, object);
  } else if (context.reportUnsupported) {
    context.reportUnsupported(ObjectKindLabel(object.kind));
  }
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void DrawPageObject(CPageManager& pages, DrawContext& context, PageObject& object, bool force) {
  ReferenceChain chain;
  DrawObject(pages, context, object, force, chain);
}

void DrawPageObjects(CPageManager& pages, Page& page, DrawContext& context,
                     const std::vector<std::string>* names) {
  // A script run from a draw may not change the list, but a reference target's draw
  // can reach back here; index-based iteration stays valid either way.
  for (size_t i = 0; i < page.objects.size(); ++i) {
    PageObject& object = *page.objects[i];
    if (names && !Listed(*names, object.name)) continue;
    // Forced when names are given, so listed objects draw even when hidden.
    DrawPageObject(pages, context, object, names != nullptr);
  }
}

void DrawPageBackground(Page& page, Canvas& canvas, int32_t width, int32_t height) {
  const Rect pageArea{0, 0, width, height};
  const Surface32* image = page.backgroundImageOn ? BackgroundSurface(page) : nullptr;
  if (!image) {
    canvas.fillRect(pageArea, page.backgroundColour);
    return;
  }
  const int64_t iw = image->width, ih = image->height;
  const Rect whole{0, 0, image->width, image->height};
  if (!page.tileBackground) {
    // The colour shows only where the picture does not reach: each pixel is written once.
    canvas.fillRegion(Region(pageArea).subtract(Region(whole)), page.backgroundColour);
    // The picture is drawn at its own size from the page's top-left and is never scaled.
    canvas.copySurface(*image, whole, {0, 0});
    return;
  }
  // The tiles cover the page (a column and a row more than fit), so no colour shows.
  const int64_t columns = (iw + width + 1) / iw, rows = (ih + height + 1) / ih;
  // Only tiles that touch the clip box are copied. An 800 by 600 page with a 300 by 200 picture
  // gives (300 + 801) / 300 = 3 columns and (200 + 601) / 200 = 4 rows.
  const Rect visible = canvas.clipBox();
  for (int64_t row = 0; row < rows; ++row) {
    for (int64_t column = 0; column < columns; ++column) {
      const Rect tile{int32_t(column * iw), int32_t(row * ih), int32_t((column + 1) * iw), int32_t((row + 1) * ih)};
      if (!tile.intersect(visible).isEmpty()) canvas.copySurface(*image, whole, {tile.left, tile.top});
    }
  }
  // Tiles that overrun the page leave no trace.
  canvas.fillRect({0, SaturateTo<int32_t>(int64_t(height) + 1), SaturateTo<int32_t>(int64_t(width) + 1),
                   SaturateTo<int32_t>(int64_t(height) + ih)},
                  kWhite);
  // Together with the strip below the page, this paints white over the tiles that overrun the page
  // on the right.
  canvas.fillRect({SaturateTo<int32_t>(int64_t(width) + 1), 0, SaturateTo<int32_t>(int64_t(width) + iw),
                   SaturateTo<int32_t>(int64_t(height) + ih)},
                  kWhite);
}

void DrawPageLayers(CPageManager& pages, DrawContext& context, const DocumentSettings& settings,
                    bool drawMasters) {
  Page* current = pages.currentPage;
  if (!current) return;
  if (!settings.noBackground)
    DrawPageBackground(*BackgroundSource(pages), context.canvas, settings.pageWidth, settings.pageHeight);
  // When the current page is itself a master, neither master is drawn over it.
  const bool isMaster = current == pages.masterPage.get() || current == pages.masterLayer.get();
  if (drawMasters && !isMaster && pages.masterPage) DrawPageObjects(pages, *pages.masterPage, context);
  DrawPageObjects(pages, *current, context);
  if (drawMasters && !isMaster && pages.masterLayer) DrawPageObjects(pages, *pages.masterLayer, context);
}

void PaintPage(Document& document, DrawContext& context, const Rect& client) {
  CPageManager& pages = document.pages;
  if (!pages.currentPage) return;
  const DocumentSettings& settings = document.settings;
  Canvas& canvas = context.canvas;
  // The page's own area gets its background below; only the rest of the window is filled here.
  if (!settings.noBackground)
    canvas.fillRegion(Region(client).subtract(Region(Rect{0, 0, settings.pageWidth, settings.pageHeight})),
                      pages.currentPage->backgroundColour);
  DrawPageLayers(pages, context, settings, true);
  if (settings.windowBorder) {
    const Canvas::State saved = canvas.save();
    canvas.setPen({Pen::Style::Solid, 0, 1});
    // These are the last pixel column and row of the client rectangle; the restore undoes the pen
    // change.
    const int32_t r = client.right - 1, b = client.bottom - 1;
    canvas.moveTo({client.left, client.top});
    for (Point p : {Point{r, client.top}, Point{r, b}, Point{client.left, b}, Point{client.left, client.top}})
      canvas.lineTo(p);
    canvas.restore(saved);
  }
}

}  // namespace ksx
