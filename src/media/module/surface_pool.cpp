/*
 * Reuses 32-bit surfaces across pictures. take pops idle surfaces from the shared free list, frees
 * any of another size, and allocates only when none fits. The returned shared_ptr's deleter puts
 * the surface back on the list, or frees it when keeping it would push the idle bytes past
 * idleLimit.
 */
#include "media/module/surface_pool.h"

namespace ksx::media {
namespace {

uint64_t Bytes(const Surface32& s) { return uint64_t(s.pixels.size()) * sizeof(uint32_t); }

}  // namespace

std::shared_ptr<Surface32> SurfacePool::take(int32_t width, int32_t height) {
  std::unique_ptr<Surface32> surface;
  {
    std::lock_guard lock(free_->mutex);
    auto& surfaces = free_->surfaces;
    while (!surfaces.empty() && !surface) {
      surface = std::move(surfaces.back());
      surfaces.pop_back();
      free_->idleBytes -= Bytes(*surface);
      if (surface->width != width || surface->height != height) surface.reset();  // another size: freed
    }
  }
  if (!surface) {
    surface = std::make_unique<Surface32>();
    surface->width = width;
    surface->height = height;
    surface->pixels.resize(size_t(width) * size_t(height));
  }
  // The holder returns it under the lock, so its last reads come before the next writes.
  return std::shared_ptr<Surface32>(surface.release(), [free = free_](Surface32* s) {
    std::unique_ptr<Surface32> back(s);
    std::lock_guard lock(free->mutex);
    if (free->idleBytes + Bytes(*back) > free->idleLimit) return;
    free->idleBytes += Bytes(*back);
    free->surfaces.push_back(std::move(back));
  });
}

}  // namespace ksx::media
