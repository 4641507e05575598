// Feeds arbitrary bytes to the picture decoders: they must refuse or decode, never read
// outside the input or allocate past the pixel-block ceiling.
#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/bmp_decoder.h"
#include "codecs/dib.h"
#include "codecs/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  (void)ksx::LoadBmpMemory(bytes);
  (void)ksx::LoadJpegMemory(bytes);
  (void)ksx::DibToPixels(bytes);
  return 0;
}
