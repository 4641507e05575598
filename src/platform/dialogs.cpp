/*
 * Maps each MessageButtons value to its buttons' results, left to right, and answers every helper
 * query from that table: the count, the result at an index, the default result, where Cancel sits,
 * and each result's label. Out-of-range enum values and indexes fall back to the first set or the
 * first button. By default Dialogs hands out a progress box that shows nothing and never reports a
 * cancel.
 */
#include "platform/dialogs.h"

#include <array>

namespace ksx {
namespace {

struct ButtonSet {
  int32_t count;
  std::array<MessageResult, 3> results;  // left to right
};

// Indexed by MessageButtons.
constexpr ButtonSet kButtonSets[] = {
    {1, {MessageResult::Ok}},
    {2, {MessageResult::Ok, MessageResult::Cancel}},
    {2, {MessageResult::Yes, MessageResult::No}},
    {3, {MessageResult::Yes, MessageResult::No, MessageResult::Cancel}},
    {3, {MessageResult::Abort, MessageResult::Retry, MessageResult::Ignore}},
    {2, {MessageResult::Retry, MessageResult::Cancel}},
    {3, {MessageResult::Cancel, MessageResult::TryAgain, MessageResult::Continue}},
};

// An enum value past the table reads as the Ok set, which has a single OK button.
const ButtonSet& SetOf(MessageButtons buttons) {
  const size_t index = size_t(buttons);
  return kButtonSets[index < std::size(kButtonSets) ? index : 0];
}

}  // namespace

int32_t ButtonCount(MessageButtons buttons) { return SetOf(buttons).count; }

MessageResult ButtonResult(MessageButtons buttons, int32_t index) {
  const ButtonSet& set = SetOf(buttons);
  // An index out of range gives the first button's result, so index 5 of YesNo gives Yes.
  return set.results[size_t(index >= 0 && index < set.count ? index : 0)];
}

MessageResult DefaultResult(const MessageBoxRequest& request) {
  int32_t index = request.defaultButton;
  if (index < 0 || index >= ButtonCount(request.buttons)) index = 0;
  return ButtonResult(request.buttons, index);
}

// YesNo and AbortRetryIgnore have no Cancel and give -1, while CancelTryContinue gives 0.
int32_t CancelIndex(MessageButtons buttons) {
  const ButtonSet& set = SetOf(buttons);
  for (int32_t i = 0; i < set.count; ++i) {
    if (set.results[size_t(i)] == MessageResult::Cancel) return i;
  }
  return -1;
}

std::string_view ButtonLabel(MessageResult result) {
  switch (result) {
    case MessageResult::Ok: return "OK";
    case MessageResult::Cancel: return "Cancel";
    case MessageResult::Yes: return "Yes";
    case MessageResult::No: return "No";
    case MessageResult::Abort: return "Abort";
    case MessageResult::Retry: return "Retry";
    case MessageResult::Ignore: return "Ignore";
    case MessageResult::TryAgain: return "Try Again";
    case MessageResult::Continue: return "Continue";
    // TimedOut comes from no button, so it has no words.
    case MessageResult::TimedOut: return "";
  }
  return "";
}

namespace {

class SilentProgressBox final : public ProgressBox {
 public:
  void show(const ProgressView&) override {}
  bool cancelled() override { return false; }
};

}  // namespace

// Front ends that do not override this get the silent box, so callers never receive null.
std::unique_ptr<ProgressBox> Dialogs::openProgress(const std::string&) { return std::make_unique<SilentProgressBox>(); }

}  // namespace ksx
