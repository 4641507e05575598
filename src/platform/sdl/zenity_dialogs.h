#pragma once
// Message boxes on a desktop: zenity runs as a child process while the caller keeps
// its window alive; without zenity, SDL's own message box stands in.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"

namespace ksx {

// zenity on the PATH; empty when there is none.
std::string FindZenity();

// The argument list (after the program name) that shows `request`; `parentWindow`
// is an X11 window id to attach the box to, 0 for none.
std::vector<std::string> ZenityArguments(const MessageBoxRequest& request, uint64_t parentWindow);

// What zenity's exit says about the box: the button, TimedOut, or none when zenity
// failed to show it. `output` is what it printed (the label of an extra button).
std::optional<MessageResult> ZenityOutcome(const MessageBoxRequest& request, int exitStatus,
                                           std::string_view output);

// One open zenity box. The caller polls it from its loop.
class ZenityBox {
 public:
  // None when the process cannot be started.
  static std::unique_ptr<ZenityBox> Start(const std::string& zenityPath, const MessageBoxRequest& request,
                                          uint64_t parentWindow, int64_t nowMs);
  ~ZenityBox();  // closes a box still open
  ZenityBox(const ZenityBox&) = delete;
  ZenityBox& operator=(const ZenityBox&) = delete;

  // Nothing while the box is open; its result once it has closed. A box past its
  // time-out is closed here (zenity counts whole seconds only) and gives TimedOut.
  // Once finished, later calls return the same result.
  std::optional<MessageResult> poll(int64_t nowMs);
  // True once poll() found that zenity could not show the box.
  bool failed() const { return failed_; }
  pid_t pid() const { return pid_; }

 private:
  ZenityBox(MessageBoxRequest request, pid_t pid, int output, int64_t deadlineMs)
      : request_(std::move(request)), pid_(pid), output_(output), deadlineMs_(deadlineMs) {}
  void drainOutput();
  void finish(int status);

  MessageBoxRequest request_;
  pid_t pid_;
  int output_;
  int64_t deadlineMs_;  // 0: none
  std::string printed_;
  std::optional<MessageResult> result_;
  bool failed_ = false;
};

// SDL's message box: the same buttons and default, no time-out. Blocks.
MessageResult SdlMessageBox(const MessageBoxRequest& request);

class ZenityDialogs final : public Dialogs {
 public:
  // Called while a box is open, with the longest it may take (milliseconds): the
  // player's loop keeps painting and ticking there.
  using Pump = std::function<void(int32_t maxWaitMs)>;

  // An empty `zenityPath` means SDL's boxes only.
  explicit ZenityDialogs(Pump pump = {}, uint64_t parentWindow = 0, std::string zenityPath = FindZenity());

  MessageResult message(const MessageBoxRequest& request) override;
  // A list of the printers (and "Print to file" where offered), a save and an open
  // dialog, a user name and password box, and zenity's progress window; without zenity each is
  // cancelled (the progress window shows nothing).
  std::optional<PrinterChoice> choosePrinter(const PrinterRequest& request) override;
  std::optional<std::string> chooseSaveFile(const SaveFileRequest& request) override;
  std::optional<std::string> chooseOpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> chooseFolder(const FolderRequest& request) override;
  // zenity has no font dialog of its own: a form asks for face, style, size and effect.
  std::optional<uint32_t> chooseColour(const std::string& title) override;
  std::optional<std::string> chooseFont(const FontRequest& request) override;
  std::optional<Login> askLogin(const LoginRequest& request) override;
  std::unique_ptr<ProgressBox> openProgress(const std::string& title) override;
  bool usesZenity() const { return !zenityPath_.empty(); }

 private:
  void waitWhile(const std::function<bool()>& open);
  // What zenity printed when it ended with OK; none when cancelled or not shown.
  std::optional<std::string> ask(std::vector<std::string> args);

  Pump pump_;
  uint64_t parentWindow_;
  std::string zenityPath_;
};

}  // namespace ksx
