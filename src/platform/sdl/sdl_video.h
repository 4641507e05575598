#pragma once
// SDL's video subsystem, shared by the window and the clipboard. The hints that make
// SDL behave like the player's original platform are set before the first start.
#include <string>

namespace ksx {

// Starts (or counts another user of) SDL video; false with the reason when no display
// can be reached.
bool AcquireSdlVideo(std::string* error);
void ReleaseSdlVideo();

}  // namespace ksx
