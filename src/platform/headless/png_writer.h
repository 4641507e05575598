#pragma once
// Screenshots: a client area as a 24-bit PNG file.
#include <string>

#include "base/pixels.h"

namespace ksx {

// False when the surface is empty or inconsistent, or the file cannot be written.
bool WritePng(const Surface32& surface, const std::string& path);

}  // namespace ksx
