#pragma once
// The hook for transitions that a plug-in library draws (effect 18): the plug-in gets the
// three pictures and the page's type number once, then writes the frame on every tick.
#include <functional>
#include <memory>
#include <string>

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
  const std::string& file;  // the library the page names, as TransitionSettings has it
};

// Loads the page's transition library for these pictures (they outlive the plug-in;
// the file's name lasts only for the call); none when it cannot be loaded or lacks its
// entries, and then the frame stays the old page until the transition ends. The page
// transitions participant takes one (PageTransitions::setPluginLoader).
using TransitionPluginLoader = std::function<std::unique_ptr<TransitionPlugin>(const TransitionPluginPictures&)>;

}  // namespace ksx
