#pragma once
// What the running player does with an object beside painting it, by kind: when its
// page starts and closes, which kinds move on by a frame timer of their own or keep the
// paragraph clock running, and what the text commands do beside setting the caption.
// One row per kind in object_life.cpp.
#include <string>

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

// LoadText gave the object `text`: a paragraph is laid out again from the top, an edit
// box takes the text as typed and feeds its variables.
void TextLoadedInto(PlayerContext& context, PageObject& object, const std::string& text);
// DisplayValue gave the object `value`: an edit box takes it as typed.
void ValueDisplayedIn(PlayerContext& context, PageObject& object, const std::string& value);
// Show on a shown object of the kind gives it the keys.
bool TakesFocusWhenShownAgain(ObjectKind kind);

}  // namespace ksx
