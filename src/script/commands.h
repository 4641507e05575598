#pragma once
// What the command families share, and the family of the script layer itself. The
// families that act on the running player live with it (app/player_commands.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/geometry.h"

namespace ksx {

class CommandDispatch;
class ScriptEngine;
class VariableStore;
struct Page;
struct PageObject;

// The audio, CD and visualisation commands, which run without effect.
void RegisterAudioCommands(CommandDispatch& dispatch);

// The timer a ScriptTimer selector names (letter case ignored): "timera", "timerb" and
// "timerc" are 1001..1003, "timer" and a number N in 1..1000 is 1000 + N; anything
// else is timer 4.
int32_t ScriptTimerId(std::string_view selector);

// True when `argument` names an existing text variable, as a text argument would
// be replaced by one.
bool NamesTextVariable(const VariableStore& variables, std::string_view argument);

// The page area an object covers: its rectangle, and for a group its members' areas.
Rect ObjectArea(const Page& page, const PageObject& object);

// The object's rectangle with its corners in order: a line keeps its end points there.
Rect OrderedRect(const PageObject& object);

// An object named `name` (a CBK_ variable's mirror) shows `text` as its caption.
void ShowInObject(ScriptEngine& engine, std::string_view name, std::string text);

// A program start's result: the number "CBK_ReturnVal" and the object of that name.
void ShowReturnValue(ScriptEngine& engine, uint32_t result);

}  // namespace ksx
