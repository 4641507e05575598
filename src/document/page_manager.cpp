/*
 * Looks up pages and objects by name and moves the current page through the project's page list. A
 * name may carry a page part before "::"; without one, the current page is meant. The two masters
 * live outside `pages`, so lookups test their fixed names first and PageOf searches them last. A
 * page change first has the host close the page being left, then picks a target and hands it to
 * ChangeTo. ChangeTo releases the old background, records the previous name, runs the exit script
 * and only then makes the target current.
 */
#include "document/page_manager.h"

#include <algorithm>

#include "base/ansi.h"
#include "document/page_host.h"

namespace ksx {
namespace {

// Separates the page part from the object part, as in "Intro::Logo".
constexpr std::string_view kQualifier = "::";

std::unique_ptr<Page> FreshPage(std::string_view name) {
  auto page = std::make_unique<Page>();
  page->name = std::string(name);
  return page;
}

// Compares addresses, so it finds that very object, not one equal to it.
bool HoldsObject(const Page& page, const PageObject* object) {
  return std::any_of(page.objects.begin(), page.objects.end(),
                     [object](const auto& held) { return held.get() == object; });
}

}  // namespace

// Both masters exist from construction on; FindPage and FindObject dereference them without
// checks.
CPageManager::CPageManager() { ResetMasters(); }

// The masters are kept; currentPage is cleared because it would point into the freed pages.
void CPageManager::DeleteAllPages() {
  pages.clear();
  currentPage = nullptr;
}

void CPageManager::ResetMasters() {
  masterPage = FreshPage(kMasterPageName);
  masterLayer = FreshPage(kMasterLayerName);
}

Page* CPageManager::FindPage(std::string_view name) {
  std::string pageName;
  // Only the page part is used: "Intro::Logo" gives "Intro". A name without "::" means the current
  // page, and with no current page there is nothing to find.
  if (const size_t split = name.find(kQualifier); split != std::string_view::npos) {
    pageName = std::string(name.substr(0, split));
  } else if (currentPage) {
    pageName = currentPage->name;
  } else {
    return nullptr;
  }
  // Authors may rename the masters; lookups always know them by their fixed names.
  masterPage->name = std::string(kMasterPageName);
  masterLayer->name = std::string(kMasterLayerName);
  // Either the fixed name or the short "Master Page" picks a master; the match is case-sensitive
  // here, unlike in FindObject.
  if (pageName == kMasterPageName || pageName == "Master Page") return masterPage.get();
  if (pageName == kMasterLayerName || pageName == "Master Layer") return masterLayer.get();
  // The first page in list order with the exact name wins, so a duplicate name hides later pages.
  for (const auto& page : pages) {
    if (page->name == pageName) return page.get();
  }
  return nullptr;
}

PageObject* CPageManager::FindObject(std::string_view qualifiedName) {
  Page* page = currentPage;
  std::string_view objectName = qualifiedName;
  const size_t split = qualifiedName.find(kQualifier);
  masterPage->name = std::string(kMasterPageName);
  masterLayer->name = std::string(kMasterLayerName);
  if (split != std::string_view::npos) {
    const std::string_view pagePart = qualifiedName.substr(0, split);
    // The split is at the first "::", so "a::b::c" looks for object "b::c" on page "a".
    objectName = qualifiedName.substr(split + kQualifier.size());
    const std::string lowered = AnsiLower(pagePart);
    // Cleared so that an unknown page part returns null instead of searching the current page.
    page = nullptr;
    // The page part is matched ignoring case, so "master PAGE::Logo" reaches the master page and
    // "intro::Logo" finds a page named "Intro".
    if (pagePart == kMasterPageName || pagePart == "Master Page" || lowered == "master page") {
      page = masterPage.get();
    } else if (pagePart == kMasterLayerName || pagePart == "Master Layer" || lowered == "master layer") {
      page = masterLayer.get();
    } else {
      for (const auto& candidate : pages) {
        if (AnsiLower(candidate->name) == lowered) {
          page = candidate.get();
          break;
        }
      }
    }
  }
  return page ? page->find(objectName, true) : nullptr;
}

// Ordinary pages are searched before the masters; a null object, or one held nowhere, gives null.
Page* CPageManager::PageOf(const PageObject* object) const {
  if (!object) return nullptr;
  for (const auto& page : pages) {
    if (HoldsObject(*page, object)) return page.get();
  }
  if (HoldsObject(*masterPage, object)) return masterPage.get();
  if (HoldsObject(*masterLayer, object)) return masterLayer.get();
  return nullptr;
}

namespace {

// Steps 3–7 of a page change, once the page left is closed and the target found.
bool ChangeTo(CPageManager& manager, Page* target, PageHost* host) {
  Page* current = manager.currentPage;
  if (!target) return false;
  // The old background is released only when leaving for a different page.
  if (current && target != current && host) host->releaseBackgroundCache(*current);
  // This runs even when the target is the current page, so "LASTPAGE" then names the current page
  // itself.
  if (current) manager.previousPageName = current->name;
  if (target == current) return false;
  if (current && host) host->runExitScript(*current);
  // The exit script may have replaced the pages; never make a freed page current.
  const bool stillThere = std::any_of(manager.pages.begin(), manager.pages.end(),
                                      [target](const auto& page) { return page.get() == target; });
  // Only `pages` is searched, so a master never becomes current through here.
  if (!stillThere) return false;
  manager.currentPage = target;
  return true;
}

}  // namespace

bool CPageManager::GoToPage(PageStep step, PageHost* host) {
  if (currentPage && host) host->closePage(*currentPage);
  Page* target = nullptr;
  // `here` is end() when there is no current page or it is not in `pages`; Previous and Next then
  // find no target.
  const auto here = std::find_if(pages.begin(), pages.end(),
                                 [this](const auto& page) { return page.get() == currentPage; });
  switch (step) {
    case PageStep::First:
      if (!pages.empty()) target = pages.front().get();
      break;
    case PageStep::Last:
      if (!pages.empty()) target = pages.back().get();
      break;
    case PageStep::Previous:
      // Previous on the first page and Next on the last find nothing; there is no wrap-around.
      if (here != pages.end() && here != pages.begin()) target = std::prev(here)->get();
      break;
    case PageStep::Next:
      if (here != pages.end() && std::next(here) != pages.end()) target = std::next(here)->get();
      break;
  }
  return ChangeTo(*this, target, host);
}

bool CPageManager::GoToPageNamed(std::string_view name, bool ignoreCase, PageHost* host) {
  if (currentPage && host) host->closePage(*currentPage);
  // "LASTPAGE", in exactly this case, names the page most recently left, as ChangeTo recorded it.
  const std::string wanted = name == "LASTPAGE" ? previousPageName : std::string(name);
  Page* target = nullptr;
  for (const auto& page : pages) {
    if (ignoreCase ? AnsiEqualsIgnoreCase(page->name, wanted) : page->name == wanted) {
      target = page.get();
      break;
    }
  }
  return ChangeTo(*this, target, host);
}

void CPageManager::ResetPageState(PageHost* host) {
  // A null current page is skipped; the masters are reset on every call.
  for (Page* page : {currentPage, masterPage.get(), masterLayer.get()}) {
    if (!page) continue;
    // The count of running effects is zeroed even when no host is given.
    page->runningEffects = 0;
    if (host) host->resetTransientState(*page);
  }
}

}  // namespace ksx
