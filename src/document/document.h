#pragma once
// A loaded project: the settings of its header and its page manager.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "document/page_manager.h"
#include "document/picture_block.h"

namespace ksx {

// Project-level settings of the document header, with the values a fresh window has.
struct DocumentSettings {
  int32_t dragWindow = 1;
  int32_t backdropDisplay = 0;
  int32_t backdropEnabled = 0;
  uint32_t backdropColour = 0;
  int32_t backdropImageWidth = 0;
  int32_t backdropImageHeight = 0;
  int32_t windowLayer = 0;
  bool desktopMode = false;
  int32_t backdropFullScreen = 0;
  int32_t kioskMode = 0;
  int32_t backdropHasImage = 0;
  std::optional<PictureBlock> backdropImage;
  std::string title = "Untitled";
  int32_t showCaption = 1;
  int32_t windowBorder = 0;
  int32_t windowShape = 0;
  int32_t pageWidth = 100;
  int32_t pageHeight = 100;
  int32_t lowColourAction = 0;
  std::string lowColourDocument;
  std::string lowColourPage;
  int32_t alwaysOnTop = 0;
  int32_t rememberPosition = 0;
  std::string profileSection = "KSX";
  int32_t noPalette = 1;
  int32_t noBackground = 0;
  int32_t displayModeRequest = 0;
  bool displayModeForced = false;
  int32_t displayMode = 0;
  int32_t processPriority = 1;
  int32_t minimizeBox = 1;
  int32_t maximizeBox = 0;
  int32_t resizable = 0;
  int32_t flashHostOption = 0;
  friend bool operator==(const DocumentSettings&, const DocumentSettings&) = default;
};

// Header values that no player behaviour reads, kept in file order so that a
// document can be written back as it was.
struct UnusedHeaderValues {
  int32_t afterTitle = 0;           // between windowBorder and windowShape
  std::string afterShape;           // version 7 and later
  int32_t beforeSize = 0;
  std::array<std::string, 3> afterLowColour;
  int32_t afterLowColourValue = 0;
  std::array<int32_t, 2> v12{};
  std::vector<int32_t> v14a, v14b;
  std::array<std::string, 6> v17;
  std::string v29;
  std::array<int32_t, 2> v19{};
  int32_t v20 = 0;
  int32_t storedDisplayModeRequest = 0;  // as stored, before values above 1 become 1
  std::string storedProfileSection;      // as stored, before empty becomes "KSX"
  int32_t storedWindowLayer = 0;         // as stored, before 2 becomes desktop mode
  int32_t storedNoBackground = 0;        // as stored, before a caption or top-most window clears it
  friend bool operator==(const UnusedHeaderValues&, const UnusedHeaderValues&) = default;
};

// One wrapper of the secure layer around the document proper.
struct SecureLayer {
  std::string magic;   // the outer magic string
  uint32_t secure = 1;
  bool packed = true;  // the plain bytes are stored deflated
  bool noDocument = false;  // the layer announces no plain bytes: an empty project
  std::vector<uint8_t> stored;  // the packed bytes as read, when the reader keeps them
  friend bool operator==(const SecureLayer&, const SecureLayer&) = default;
};

struct Document {
  std::string magic = "Kestrelix30";
  int32_t version = 30;
  uint32_t secure = 0;                   // the inner document's own value (version 13 and later)
  std::vector<SecureLayer> secureLayers;  // outermost first
  DocumentSettings settings;
  UnusedHeaderValues unused;
  CPageManager pages;
};

}  // namespace ksx
