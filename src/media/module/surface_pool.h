#pragma once
// Surfaces for decoded pictures, used again once every holder has let go of one: a
// fresh 32-bit surface per picture would be allocated, zero-filled and faulted in page
// by page, only to be overwritten by the conversion at once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/pixels.h"

namespace ksx::media {

class SurfacePool {
 public:
  // Surfaces nobody holds are kept up to this many bytes; the rest are freed.
  explicit SurfacePool(uint64_t idleBytes) : free_(std::make_shared<Free>(idleBytes)) {}

  // A surface of that size; its pixels are whatever it held before. It comes back here
  // when its last holder lets go, even after the pool itself is gone.
  std::shared_ptr<Surface32> take(int32_t width, int32_t height);

 private:
  struct Free {
    explicit Free(uint64_t limit) : idleLimit(limit) {}
    const uint64_t idleLimit;
    std::mutex mutex;
    uint64_t idleBytes = 0;
    std::vector<std::unique_ptr<Surface32>> surfaces;
  };
  std::shared_ptr<Free> free_;
};

}  // namespace ksx::media
