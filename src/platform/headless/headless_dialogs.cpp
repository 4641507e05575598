/*
 * Answers the player's dialogs from queues, one first-in-first-out queue per AnswerKind, instead
 * of showing anything. queueAnswer appends to a kind's queue and takeAnswer removes its oldest
 * entry; each dialog method takes at most one answer of its own kind and turns it into the
 * dialog's result, a missing answer cancelling the pickers. Message boxes are also written to the
 * trace, and a timed box may run the player's loop through wait_ until a button answer is queued.
 */
#include "platform/headless/headless_dialogs.h"

#include <cstdio>
#include <utility>

namespace ksx {
namespace {

// The names are the lower-case forms that the events parser writes; any other text gives none.
std::optional<MessageResult> ResultFromName(std::string_view name) {
  static constexpr std::pair<std::string_view, MessageResult> kNames[] = {
      {"ok", MessageResult::Ok},         {"cancel", MessageResult::Cancel}, {"yes", MessageResult::Yes},
      {"no", MessageResult::No},         {"abort", MessageResult::Abort},   {"retry", MessageResult::Retry},
      {"ignore", MessageResult::Ignore}, {"tryagain", MessageResult::TryAgain}, {"continue", MessageResult::Continue},
  };
  for (const auto& [known, result] : kNames) {
    if (name == known) return result;
  }
  return std::nullopt;
}

}  // namespace

MessageResult HeadlessDialogs::message(const MessageBoxRequest& request) {
  trace_.record("message", {{"title", request.title}, {"text", request.text}});
  int32_t count = ButtonCount(request.buttons);
  // Not answering is a choice a timed box has, even with one button; other boxes
  // without a choice leave the queued answers for one that has.
  const bool timed = request.timeoutMs > 0;
  if (count < 2 && !timed) return DefaultResult(request);
  if (timed) {
    auto& buttons = answers_[size_t(AnswerKind::Button)];
    auto answered = [&buttons] { return !buttons.empty(); };
    // With nothing queued yet, the loop runs for up to timeoutMs so that an answer line due in
    // that time can still arrive; without a wait function the box times out unless an answer was
    // already queued.
    if (!answered() && wait_) wait_(request.timeoutMs, answered);
  }
  std::optional<std::string> answer = takeAnswer(AnswerKind::Button);
  if (!answer) return timed ? MessageResult::TimedOut : DefaultResult(request);
  // An answer naming a button the box does not have presses its default one.
  std::optional<MessageResult> wanted = ResultFromName(*answer);
  // The answer is used up either way; an unknown name leaves wanted empty, so the loop is skipped
  // and the default is returned.
  for (int32_t i = 0; wanted && i < count; ++i) {
    if (ButtonResult(request.buttons, i) == *wanted) return *wanted;
  }
  return DefaultResult(request);
}

std::optional<PrinterChoice> HeadlessDialogs::choosePrinter(const PrinterRequest& request) {
  std::optional<std::string> answer = takeAnswer(AnswerKind::Printer);
  if (!answer || answer->empty()) return std::nullopt;
  // "file" picks printing to a file with no printer name; where the request does not offer that,
  // the answer cancels.
  if (*answer == "file") return request.offerFile ? std::optional<PrinterChoice>(PrinterChoice{{}, true}) : std::nullopt;
  return PrinterChoice{*answer, false};
}

std::optional<std::string> HeadlessDialogs::chooseSaveFile(const SaveFileRequest&) {
  std::optional<std::string> answer = takeAnswer(AnswerKind::File);
  if (!answer || answer->empty()) return std::nullopt;
  return answer;
}

std::optional<std::string> HeadlessDialogs::chooseOpenFile(const OpenFileRequest&) {
  // Open and save pickers share the File queue, so answers are taken in order by whichever picker
  // comes first.
  return chooseSaveFile({});
}

std::optional<std::string> HeadlessDialogs::chooseFolder(const FolderRequest&) {
  std::optional<std::string> answer = takeAnswer(AnswerKind::Folder);
  if (!answer || answer->empty()) return std::nullopt;
  return answer;
}

std::optional<uint32_t> HeadlessDialogs::chooseColour(const std::string&) {
  const std::optional<std::string> answer = takeAnswer(AnswerKind::Color);
  if (!answer) return std::nullopt;
  // Exactly three numbers 0..255: anything else cancels, as no colour was chosen.
  unsigned rgb[3] = {};
  int used = 0;
  // %n records how many characters were read, so trailing text such as "1,2,3x" fails the length
  // check; %3u reads at most three digits per number.
  if (std::sscanf(answer->c_str(), "%3u,%3u,%3u%n", &rgb[0], &rgb[1], &rgb[2], &used) != 3 ||
      size_t(used) != answer->size() || rgb[0] > 255 || rgb[1] > 255 || rgb[2] > 255)
    return std::nullopt;
  // Red goes in the low byte: "255,128,0" gives 0x0080FF.
  return rgb[0] | rgb[1] << 8 | rgb[2] << 16;
}

std::optional<std::string> HeadlessDialogs::chooseFont(const FontRequest&) {
  std::optional<std::string> answer = takeAnswer(AnswerKind::Font);
  if (!answer || answer->empty()) return std::nullopt;
  return answer;
}

std::optional<Login> HeadlessDialogs::askLogin(const LoginRequest&) {
  std::optional<std::string> answer = takeAnswer(AnswerKind::Password);
  if (!answer || answer->empty()) return std::nullopt;
  const size_t colon = answer->find(':');
  // The answer splits at the first colon: "bob:pa:ss" gives user "bob" and password "pa:ss"; with
  // no colon the whole answer is the user and the password is empty.
  Login login(answer->substr(0, colon), colon == std::string::npos ? "" : answer->substr(colon + 1));
  // The answer's bytes are zeroed once the login has been built from them.
  explicit_bzero(answer->data(), answer->size());
  return login;
}

std::optional<ListEditAnswer> HeadlessDialogs::editList(const ListEditRequest& request) {
  // A missing answer compares unequal to "ok", so with nothing queued the editor closes as
  // cancelled.
  return ListEditAnswer{takeAnswer(AnswerKind::Editor) == "ok", request.entries};
}

void HeadlessDialogs::queueAnswer(AnswerKind kind, std::string value) {
  answers_[size_t(kind)].push_back(std::move(value));
}

// Each kind has its own queue, so a file answer never reaches a folder or colour dialog.
std::optional<std::string> HeadlessDialogs::takeAnswer(AnswerKind kind) {
  auto& queue = answers_[size_t(kind)];
  if (queue.empty()) return std::nullopt;
  std::string value = std::move(queue.front());
  queue.pop_front();
  return value;
}

}  // namespace ksx
