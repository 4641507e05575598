#pragma once
// Dialogs of headless runs: answers come from a queue that the events file's `answer`
// lines feed; without one a message box takes its default button and a picker is
// cancelled, and a box with a time-out times out. Every message box goes to the trace.
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/trace_sink.h"

namespace ksx {

enum class AnswerKind { File, Folder, Color, Font, Button, Printer, Password, Editor };
inline constexpr size_t kAnswerKinds = 8;

class HeadlessDialogs final : public Dialogs {
 public:
  explicit HeadlessDialogs(TraceSink& trace) : trace_(trace) {}

  // Lets time pass while a box with a time-out is open: the player's loop runs for
  // `ms` or until `answered()` holds, so answers queued meanwhile still reach the box.
  using Wait = std::function<void(int32_t ms, const std::function<bool()>& answered)>;
  void setWait(Wait wait) { wait_ = std::move(wait); }

  MessageResult message(const MessageBoxRequest& request) override;
  // A printer answer names the printer, or is "file" (only where the dialog offers it);
  // a password answer is "USER:PASSWORD". Empty answers cancel.
  std::optional<PrinterChoice> choosePrinter(const PrinterRequest& request) override;
  // File and folder answers come back as written: a path of this machine, or a
  // document path with its drive letter. A colour answer is "R,G,B"; a font answer a
  // font description.
  std::optional<std::string> chooseSaveFile(const SaveFileRequest& request) override;
  std::optional<std::string> chooseOpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> chooseFolder(const FolderRequest& request) override;
  std::optional<uint32_t> chooseColour(const std::string& title) override;
  std::optional<std::string> chooseFont(const FontRequest& request) override;
  std::optional<Login> askLogin(const LoginRequest& request) override;
  // Closes at once as an "ok" or "cancel" answer says, the entries unchanged.
  std::optional<ListEditAnswer> editList(const ListEditRequest& request) override;

  // Queues the answer for the next dialog of that kind (Windows-1252; for buttons one of
  // "ok", "cancel", "yes", "no", "abort", "retry", "ignore", "tryagain", "continue").
  void queueAnswer(AnswerKind kind, std::string value);
  // The oldest queued answer of that kind; none means the dialog is cancelled.
  std::optional<std::string> takeAnswer(AnswerKind kind);

 private:
  TraceSink& trace_;
  Wait wait_;
  std::array<std::deque<std::string>, kAnswerKinds> answers_;
};

}  // namespace ksx
