// Any bytes as a .CUR cursor file: it decodes to a picture of at most the largest
// cursor side, or to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "input/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto cursor = ksx::DecodeCursorFile(std::span<const uint8_t>(data, size));
  if (cursor && (cursor->picture.width > ksx::kMaxCursorSide || cursor->picture.height > ksx::kMaxCursorSide))
    std::abort();
  return 0;
}
