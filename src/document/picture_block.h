#pragma once
// A picture or data block as the document holds it: the decoded pixels plus how
// the block was stored, so a document can be written back the way it was read.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/pixels.h"

namespace ksx {

// The stored layouts of picture blocks.
enum class BlockLayout : uint8_t {
  Raw,            // width × height × 3 bytes straight after the size (no form announced)
  FirstRaw,       // first form, n = 0
  FirstZlibRaw,   // first form, packed marker followed by n = 0
  FirstZlib,      // first form, packed marker, n packed bytes
  FirstJpeg,      // first form, n bytes of JPEG
  SecondStored,   // second form method 0, packed size 0
  SecondZlib,     // second form method 0, packed bytes
  SecondJpeg,     // second form method 1, n > 0
  SecondRaw1,     // second form method 1, n = 0
  SecondRaw2,     // second form method 2
  BackdropRaw,    // backdrop, n = 0
  BackdropJpeg,   // backdrop, n bytes of JPEG
};

struct PictureBlock {
  PixelBuffer pixels;           // empty when the block was refused or failed
  int32_t storedWidth = 0;      // the width and height the block header carried
  int32_t storedHeight = 0;
  BlockLayout layout = BlockLayout::Raw;
  std::vector<uint8_t> jpeg;    // the JPEG data of JPEG layouts
  std::vector<uint8_t> stored;  // every byte of the block as read, when the reader keeps them

  bool hasPixels() const { return !pixels.empty(); }
  friend bool operator==(const PictureBlock&, const PictureBlock&) = default;
};

// A packed data block (page transition data).
struct DataBlock {
  std::vector<uint8_t> data;
  bool packed = false;          // stored deflated
  std::vector<uint8_t> stored;  // as read, when the reader keeps them
  bool present() const { return !data.empty(); }
  friend bool operator==(const DataBlock&, const DataBlock&) = default;
};

// The picture of a Metafile object: a placeable-metafile header and the bits of an
// enhanced metafile, kept as bytes for the metafile player.
struct MetafileBlock {
  std::vector<uint8_t> header;  // 24 bytes
  std::vector<uint8_t> bits;
  friend bool operator==(const MetafileBlock&, const MetafileBlock&) = default;
};

}  // namespace ksx
