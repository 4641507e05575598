#pragma once
// Changes the player makes to the desktop (a display mode, a keyboard grab, an
// inhibited screen saver) must not outlive it. Whoever makes one registers its undo
// here; the undos run at exit() and on fatal or terminating signals, each at most once,
// and then the signal takes its course as before.
#include <cstdint>

namespace ksx {

using ExitUndo = void (*)(void* context);

// Registers an undo; returns its id, or -1 when all slots are taken.
int32_t AddExitUndo(ExitUndo undo, void* context);
// Forgets an undo (its owner has undone the change itself or is gone).
void RemoveExitUndo(int32_t id);
// Runs every registered undo now, in registration order, and forgets them.
void RunExitUndos();

}  // namespace ksx
