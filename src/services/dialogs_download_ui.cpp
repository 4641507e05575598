/*
 * Puts the download dialog on the platform's dialogs. A progress window is opened on first use and
 * closed again by Cancel or by an error message, and the next show reopens it. Cancel
 * confirmation, retry and log-in go through modal requests.
 */
#include "services/dialogs_download_ui.h"

#include <chrono>
#include <thread>

#include "services/download_texts.h"

namespace ksx {

ProgressView DownloadProgressView(const DownloadView& view) {
  ProgressView shown;
  shown.text = view.status;
  // For example, status "Connecting", fileNumber 2 and fileCount 3 give "Connecting\nFile 2 of 3";
  // a single file shows no count.
  if (view.fileCount > 1 && view.fileNumber > 0) {
    shown.text += "\nFile " + std::to_string(view.fileNumber) + " of " + std::to_string(view.fileCount);
  }
  if (!view.amount.empty()) shown.text += "\n" + view.amount;
  if (!view.timeLeft.empty()) shown.text += "\nTime left: " + view.timeLeft;
  shown.percent = view.percent;
  return shown;
}

DialogsDownloadUi::DialogsDownloadUi(Dialogs& dialogs, Wait wait) : dialogs_(dialogs), wait_(std::move(wait)) {}

void DialogsDownloadUi::show(const DownloadView& view) {
  // The window is opened lazily, so after cancelPressed or askRetry has dropped it, the next show
  // opens a new one.
  if (!box_) box_ = dialogs_.openProgress(std::string(kDownloadTitle));
  box_->show(DownloadProgressView(view));
}

bool DialogsDownloadUi::cancelPressed() {
  if (!box_ || !box_->cancelled()) return false;
  box_.reset();  // a window closed by Cancel is opened again if the user goes on
  return true;
}

bool DialogsDownloadUi::confirmCancel() {
  MessageBoxRequest box;
  box.title = std::string(kDownloadTitle);
  box.text = std::string(kCancelQuestion);
  box.buttons = MessageButtons::YesNo;
  box.icon = MessageIcon::Question;
  box.defaultButton = 1;
  return dialogs_.message(box) == MessageResult::Yes;
}

std::optional<Login> DialogsDownloadUi::askLogin(const LoginPrompt& prompt) {
  LoginRequest request;
  request.title = std::string(kDownloadTitle);
  request.text = (prompt.proxy ? "The proxy " : "The server ") + prompt.server + " asks for a user name and password.";
  return dialogs_.askLogin(request);
}

bool DialogsDownloadUi::askRetry(const std::string& error, bool retryAllowed) {
  // The progress window is closed before the error box, so the two are never shown together.
  box_.reset();
  MessageBoxRequest box;
  box.title = std::string(kDownloadTitle);
  box.text = error;
  box.buttons = retryAllowed ? MessageButtons::RetryCancel : MessageButtons::Ok;
  box.icon = MessageIcon::Error;
  return dialogs_.message(box) == MessageResult::Retry;
}

void DialogsDownloadUi::wait(int32_t ms) {
  if (wait_) {
    wait_(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

}  // namespace ksx
