#include "platform/dialogs.h"

namespace ksx {

int32_t ButtonCount(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return 1;
    case MessageButtons::OkCancel: return 2;
    case MessageButtons::YesNo: return 2;
    case MessageButtons::YesNoCancel: return 3;
  }
  return 1;
}

MessageResult ButtonResult(MessageButtons buttons, int32_t index) {
  switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::OkCancel: return index == 1 ? MessageResult::Cancel : MessageResult::Ok;
    case MessageButtons::YesNo: return index == 1 ? MessageResult::No : MessageResult::Yes;
    case MessageButtons::YesNoCancel:
      return index == 1 ? MessageResult::No : index == 2 ? MessageResult::Cancel : MessageResult::Yes;
  }
  return MessageResult::Ok;
}

MessageResult DefaultResult(const MessageBoxRequest& request) {
  int32_t index = request.defaultButton;
  if (index < 0 || index >= ButtonCount(request.buttons)) index = 0;
  return ButtonResult(request.buttons, index);
}

}  // namespace ksx
