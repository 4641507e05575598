#pragma once
// Boxes the user answers. Texts are Windows-1252; the implementation converts them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/login.h"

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

// The print dialog: a list of printers, and "print to file" where the caller offers it.
struct PrinterRequest {
  std::string title;
  std::vector<std::string> printers;  // the first is the default
  bool offerFile = false;
};
struct PrinterChoice {
  std::string printer;  // empty when printing to a file
  bool toFile = false;
};

// One entry of a file dialog's type list: a description and its patterns ("*.txt").
struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
};

struct SaveFileRequest {
  std::string title;
  std::string suggestedName;
  std::vector<FileFilter> filters;  // none: every file
};

// A file to open, chosen among those matching one of the filters.
struct OpenFileRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::string suggestedName;
};

// A folder; `root` is a folder of this machine the choice starts in, empty for anywhere.
struct FolderRequest {
  std::string title;
  std::string root;
};

// A font, pre-selected from `current` (a description "face|STYLE|points|charset|EFFECT|"
// whose empty fields keep the dialog's defaults) among `faces`.
struct FontRequest {
  std::string title;
  std::vector<std::string> faces;
  std::string current;
};

// The song-list editor: the user removes, adds, reorders, loads and saves entries.
struct ListEditRequest {
  std::string title;
  std::vector<std::string> entries;
};
struct ListEditAnswer {
  bool accepted = false;  // OK; Cancel leaves the list as it was
  std::vector<std::string> entries;
};

// The log-in prompt of a download; the text names the server, never a password.
struct LoginRequest {
  std::string title;
  std::string text;
};

// A progress window the caller feeds: some lines of text and a bar.
struct ProgressView {
  std::string text;     // lines separated by '\n'
  int32_t percent = -1;  // 0..100; -1 when there is nothing to measure
};

class ProgressBox {
 public:
  virtual ~ProgressBox() = default;  // closes the window
  virtual void show(const ProgressView& view) = 0;
  // True once the user has pressed Cancel or closed the window (it is gone then).
  virtual bool cancelled() = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box and returns the button pressed. Closing a box without pressing a
  // button gives Cancel where the box has one, else its default button.
  virtual MessageResult message(const MessageBoxRequest& request) = 0;
  // Each of these gives none when cancelled; where a front end has no such dialog it
  // is cancelled.
  virtual std::optional<PrinterChoice> choosePrinter(const PrinterRequest&) { return std::nullopt; }
  // The file and folder choices are paths of this machine as its file system spells
  // them, not document texts.
  virtual std::optional<std::string> chooseSaveFile(const SaveFileRequest&) { return std::nullopt; }
  virtual std::optional<std::string> chooseOpenFile(const OpenFileRequest&) { return std::nullopt; }
  virtual std::optional<std::string> chooseFolder(const FolderRequest&) { return std::nullopt; }
  // A colour as the system keeps one, red in the low byte.
  virtual std::optional<uint32_t> chooseColour(const std::string& /*title*/) { return std::nullopt; }
  // The choice as a font description (see FontRequest).
  virtual std::optional<std::string> chooseFont(const FontRequest&) { return std::nullopt; }
  virtual std::optional<Login> askLogin(const LoginRequest&) { return std::nullopt; }
  // None where the front end has no such editor.
  virtual std::optional<ListEditAnswer> editList(const ListEditRequest&) { return std::nullopt; }
  // Never null: a front end without a window of its own gives a box that shows nothing.
  virtual std::unique_ptr<ProgressBox> openProgress(const std::string& title);
};

}  // namespace ksx
