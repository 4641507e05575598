#pragma once
// The download dialog on the platform's dialogs: a progress window fed with the
// status, the amount and the time left; message boxes for cancel and retry; the
// log-in prompt. Headless, the same calls reach the events file's answers.
#include <functional>
#include <memory>

#include "platform/dialogs.h"
#include "services/download_dialog.h"

namespace ksx {

// The lines the progress window shows.
ProgressView DownloadProgressView(const DownloadView& view);

class DialogsDownloadUi final : public DownloadUi {
 public:
  using Wait = std::function<void(int32_t ms)>;
  // Without `wait` the time passes in a plain sleep.
  explicit DialogsDownloadUi(Dialogs& dialogs, Wait wait = {});

  void show(const DownloadView& view) override;
  bool cancelPressed() override;
  bool confirmCancel() override;
  std::optional<Login> askLogin(const LoginPrompt& prompt) override;
  bool askRetry(const std::string& error, bool retryAllowed) override;
  void wait(int32_t ms) override;

 private:
  Dialogs& dialogs_;
  Wait wait_;
  std::unique_ptr<ProgressBox> box_;
};

}  // namespace ksx
