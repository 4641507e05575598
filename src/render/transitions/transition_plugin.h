#pragma once
// The hook for transitions that a plug-in library draws (effect 18): the plug-in gets the
// three pictures and the page's type number once, then writes the frame on every tick.
#include <functional>
#include <memory>

#include "render/dib_frame.h"

namespace ksx {

class TransitionPlugin {
 public:
  virtual ~TransitionPlugin() = default;
  // Writes the frame for progress 0 … 1.
  virtual void next(float progress) = 0;
};

struct TransitionPluginPictures {
  DibFrame& frame;
  const DibFrame& oldPicture;
  const DibFrame& newPicture;
  int32_t type;
};

// Loads the page's transition library for these pictures (they outlive the plug-in);
// none when it cannot be loaded or lacks its entries, and then the frame stays the old
// page until the transition ends.
using TransitionPluginLoader = std::function<std::unique_ptr<TransitionPlugin>(const TransitionPluginPictures&)>;

}  // namespace ksx
