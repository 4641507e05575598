#pragma once
// Writing the model as a KSD document at `doc.version` (1 and later), inside the
// secure layers `doc.secureLayers` lists. Blocks that carry their stored bytes are
// written as they were read; others are encoded in their layout.
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"

namespace ksx {

struct WriteResult {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
};

WriteResult WriteDocument(const Document& doc);

}  // namespace ksx
