#pragma once
// The events file of headless runs: one event a line, "MS ACTION ARGS", in time order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_dialogs.h"

namespace ksx {

enum class EventAction {
  Move, Down, Up, Click, DoubleClick, RightDown, RightUp,
  Key, Hold, Release, Type, Close, Answer, Screenshot, Vars,
};

// Which window a screenshot writes.
enum class ShotWindow { Client, Backdrop, Viewer };

struct ScheduledEvent {
  int64_t time = 0;  // virtual ms
  EventAction action = EventAction::Move;
  int32_t x = 0, y = 0;      // pointer actions
  int32_t key = 0;           // Key, Hold, Release: virtual-key code
  uint32_t modifiers = 0;    // kModShift | kModCtrl | kModAlt
  AnswerKind answerKind = AnswerKind::Button;
  // Type: the characters (Windows-1252). Answer: the value (Windows-1252; buttons in
  // lower case, an empty file or folder is a cancel). Screenshot, Vars: the file (as given).
  std::string text;
  ShotWindow window = ShotWindow::Client;  // Screenshot
  int32_t line = 0;
};

struct EventsError {
  int32_t line = 0;
  std::string message;  // "line N: ..."
};

struct ParsedEvents {
  std::vector<ScheduledEvent> events;
  std::optional<EventsError> error;  // the first malformed line; then no events
};

ParsedEvents ParseEvents(std::string_view text);

}  // namespace ksx
