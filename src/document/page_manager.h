#pragma once
// The project's pages, the two shared layers, the window shape and the embedded files.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "document/embedded_store.h"
#include "document/page.h"

namespace ksx {

class PageHost;

inline constexpr std::string_view kMasterPageName = "Master Page 000";
inline constexpr std::string_view kMasterLayerName = "Master Layer 000";

// Kinds of GoToPage.
enum class PageStep : int { First = 0, Last = 1, Previous = 2, Next = 3 };

class CPageManager {
 public:
  CPageManager();

  std::vector<std::unique_ptr<Page>> pages;
  int32_t pageCount = 0;  // as announced by the document
  Page* currentPage = nullptr;
  std::string previousPageName;
  std::unique_ptr<Page> masterPage;
  std::unique_ptr<Page> masterLayer;
  std::string programFolder;
  std::string programDrive;
  std::string imagesFolderName = "Images";
  std::vector<Point> shapePoints;
  int32_t hasMask = 0;
  std::vector<uint8_t> shapeMask;
  int32_t shapeMaskWidth = 0;
  int32_t shapeMaskHeight = 0;
  int32_t shapeTolerance = 5;
  EmbeddedStore embeddedFiles;
  bool mastersStarted = false;

  // Values stored in the section that no player behaviour reads.
  std::array<std::string, 3> unusedTexts;
  std::array<int32_t, 5> unusedValues{};

  // Removes all pages; the current page becomes none.
  void DeleteAllPages();
  // Fresh, empty master page and master layer.
  void ResetMasters();

  Page* FindPage(std::string_view name);
  PageObject* FindObject(std::string_view qualifiedName);
  // The page that holds `object` (pages, master page, master layer), or none.
  Page* PageOf(const PageObject* object) const;

  // Page changes; `host` (may be null) closes the page left, releases its cached
  // background and runs its exit script. Return whether the current page changed.
  bool GoToPage(PageStep step, PageHost* host);
  bool GoToPageNamed(std::string_view name, bool ignoreCase, PageHost* host);
  // Clears the run-time state of the current page and both masters.
  void ResetPageState(PageHost* host);
};

}  // namespace ksx
