#pragma once
// A page: a background and an ordered stack of objects (first = bottom-most).
// The master page and the master layer are pages too.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/page_object.h"
#include "document/picture_block.h"
#include "document/script.h"

namespace ksx {

// The names on a page, so scripts that create thousands of objects do not search the
// list once per object. Objects are only appended between removals; the index follows
// appends and starts again after a removal.
struct PageNameIndex {
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, uint64_t> nextSuffix;  // base -> below it all are taken
  size_t indexed = 0;                                    // objects[0, indexed) are in `names`
  uint64_t removals = 0;
};

struct Page {
  std::string name = "Page 1";
  uint32_t backgroundColour = Rgb(255, 255, 255);
  int32_t backgroundImageOn = 0;
  std::optional<PictureBlock> backgroundImage;
  int32_t tileBackground = 0;
  int32_t useFirstPageBackground = 0;
  int32_t useMasterBackground = 0;
  int32_t cursor = 0;        // 0 = default
  int32_t storedCursor = 0;  // the stored value the cursor number comes from
  std::vector<std::unique_ptr<PageObject>> objects;
  Script enterScript;
  Script exitScript;
  int32_t transitionEffect = 0;
  int32_t transitionDuration = 500;
  std::string transitionFile;
  int32_t transitionParam1 = 0, transitionParam2 = 0, transitionParam3 = 1, transitionParam4 = 0;
  DataBlock transitionData;

  // Values stored with the page that no player behaviour reads, in record order.
  int32_t kept2 = 0;
  std::string kept3;
  int32_t kept4 = 0;
  int32_t kept11 = 0x5900;
  std::array<std::string, 2> unusedTexts14;
  std::array<int32_t, 2> unusedValues16{};
  int32_t kept17 = 0;
  std::array<int32_t, 5> unusedValues21{};

  // Run-time state.
  int32_t createdCount = 0;    // objects created by scripts on this page
  int32_t runningEffects = 0;  // fades and effects still running
  // The background picture as surface pixels, made on first paint and dropped when
  // the picture changes, so a repaint only copies rows.
  std::shared_ptr<const Surface32> cachedBackground;

  PageObject* find(std::string_view name, bool ignoreCase) const;  // FindOnPage
  bool nameExists(std::string_view name) const;                     // NameExists
  // `base`, or base1, base2 ... the first that no object on the page has.
  std::string freeName(const std::string& base) const;
  // Call when objects left the list.
  void objectsRemoved() { ++removals; }

 private:
  const PageNameIndex& nameIndex() const;
  uint64_t removals = 0;
  mutable PageNameIndex names_;
};

}  // namespace ksx
