#pragma once
// A model that cannot be written in the requested layout; WriteDocument turns it
// into WriteResult::error.
#include <stdexcept>

namespace ksx {

struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace ksx
