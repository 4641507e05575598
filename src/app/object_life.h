#pragma once
// What the running player does with an object beside painting it, by kind: when its
// page starts, when its page closes, which kinds move on by a frame timer of their own
// and which keep the paragraph clock running. One row per kind in object_life.cpp.
#include "document/object_kind.h"

namespace ksx {

struct PageObject;
struct PlayerContext;

// The object's page starts: its timers run, a linked picture is read.
void StartObjectOfKind(PlayerContext& context, PageObject& object);
// The object's page closes: its timers stop, a linked picture is let go.
void CloseObjectOfKind(PlayerContext& context, PageObject& object);
// The kind's frames move on with the object's window timer `timerId`.
bool HasFrameTimer(ObjectKind kind);
// The object asks for one more tick of the paragraph clock.
bool HoldsParagraphClock(PageObject& object);

}  // namespace ksx
