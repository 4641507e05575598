// Feeds arbitrary bytes to the animation decoder: it must refuse or decode, never read
// outside the input, loop forever or allocate past the pixel-block ceiling.
#include <cstddef>
#include <cstdint>
#include <span>

#include "codecs/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto gif = ksx::DecodeGifData(std::span<const uint8_t>(data, size));
  if (!gif) return 0;
  (void)gif->backgroundColour();
  for (size_t n = 0; n < gif->frames.size() && n < 3; ++n) {
    (void)gif->picture(n);
    (void)gif->picture(n, 0x123456);
    (void)ksx::FrameDelay(*gif, n);
  }
  return 0;
}
