#pragma once
// Boxes the user answers. Texts are Windows-1252; the implementation converts them.
#include <cstdint>
#include <string>
#include <string_view>

namespace ksx {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel, CancelTryContinue };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageResult { Ok, Cancel, Yes, No, TimedOut, Abort, Retry, Ignore, TryAgain, Continue };

struct MessageBoxRequest {
  std::string title;
  std::string text;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
  int32_t defaultButton = 0;  // index among the buttons, left to right
  int32_t timeoutMs = 0;      // 0: no time-out
};

// The result each button of a box gives, left to right.
int32_t ButtonCount(MessageButtons buttons);
MessageResult ButtonResult(MessageButtons buttons, int32_t index);
// The result of the default button (the first one when the index is out of range).
MessageResult DefaultResult(const MessageBoxRequest& request);
// The index of the box's Cancel button, or -1 when it has none.
int32_t CancelIndex(MessageButtons buttons);
// The words on the button that gives `result` ("OK", "Try Again", ...).
std::string_view ButtonLabel(MessageResult result);

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box and returns the button pressed. Closing a box without pressing a
  // button gives Cancel where the box has one, else its default button.
  virtual MessageResult message(const MessageBoxRequest& request) = 0;
};

}  // namespace ksx
