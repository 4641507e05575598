#pragma once
// Fade-outs of objects a hover showed: the level falls to 5/7 of itself on every tick
// of the page's fade timer and is drawn as the opacity; at 0.1 or less the object is
// hidden and gets its own opacity back. The page counts its running fades.
#include <cstdint>
#include <functional>

#include "document/page_host.h"
#include "document/page_manager.h"

namespace ksx {

inline constexpr int32_t kFadeTickMs = 100;

// The fade timer of `page`: 6 on the master layer, 5 on the master page, else 1.
int32_t FadeTimerId(const CPageManager& pages, const Page& page);

// Starts fading `object` from `startLevel`; a `Group` fades its members on the page
// instead, each from its own opacity. An object already fading is left alone. True
// when a fade started (the caller starts the page's fade timer).
bool StartFade(Page& page, PageObject& object, double startLevel);

// One tick of `object`'s fade: the level steps down and becomes the opacity, or the
// fade ends with the object hidden through `host` and its opacity restored. True when
// it ended on this tick; false also for an object that is not fading.
bool FadeStep(PageHost* host, Page& page, PageObject& object);

// One tick for every fading object of `page`; `repaint` gets each stepped object.
void StepFades(PageHost* host, Page& page, const std::function<void(PageObject&)>& repaint);

// Stops a running fade without hiding: the opacity comes back and the page's count
// goes down (showing an object, a page change, deleting it).
void CancelFade(Page& page, PageObject& object);

}  // namespace ksx
