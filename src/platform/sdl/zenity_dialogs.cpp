#include "platform/sdl/zenity_dialogs.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/ansi.h"

extern char** environ;

namespace ksx {
namespace {

int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The button a box gives when it is closed without one: Cancel where there is one,
// else the default.
MessageResult ClosedResult(const MessageBoxRequest& request) {
  return CancelIndex(request.buttons) >= 0 ? MessageResult::Cancel : DefaultResult(request);
}

// How our buttons sit on zenity's: its cancel button (the one closing the box presses
// and --default-cancel focuses) is our Cancel, else our last button; its OK button is
// the first of the others, and a third button is its extra button.
struct ZenityButtons {
  int32_t ok = 0;
  int32_t cancel = -1;
  int32_t extra = -1;
};

ZenityButtons ZenityLayout(MessageButtons buttons) {
  const int32_t count = ButtonCount(buttons);
  ZenityButtons z;
  if (count < 2) return z;
  const int32_t cancel = CancelIndex(buttons);
  z.cancel = cancel >= 0 ? cancel : count - 1;
  z.ok = z.cancel == 0 ? 1 : 0;
  if (count == 3) z.extra = 3 - z.ok - z.cancel;
  return z;
}

std::string LabelOf(MessageButtons buttons, int32_t index) {
  return std::string(ButtonLabel(ButtonResult(buttons, index)));
}

int32_t DefaultIndex(const MessageBoxRequest& request) {
  int32_t index = request.defaultButton;
  return index < 0 || index >= ButtonCount(request.buttons) ? 0 : index;
}

const char* IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return "dialog-information";
    case MessageIcon::Warning: return "dialog-warning";
    case MessageIcon::Error: return "dialog-error";
    case MessageIcon::Question: return "dialog-question";
    case MessageIcon::None: return nullptr;
  }
  return nullptr;
}

// zenity reads its arguments in the locale's character set and refuses what it cannot
// convert; the texts we pass are UTF-8, so the child gets a UTF-8 locale if ours is not.
std::vector<std::string> ZenityEnvironment() {
  const char* chosen = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      chosen = value;
      break;
    }
  }
  std::string charset = chosen ? AnsiLower(chosen) : "";
  bool utf8 = charset.find("utf-8") != std::string::npos || charset.find("utf8") != std::string::npos;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (!utf8 && std::string_view(*e).starts_with("LC_ALL=")) continue;
    env.emplace_back(*e);
  }
  if (!utf8) env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

}  // namespace

std::string FindZenity() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = std::string(dir) + "/zenity";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::vector<std::string> ZenityArguments(const MessageBoxRequest& request, uint64_t parentWindow) {
  std::vector<std::string> args;
  const char* icon = IconName(request.icon);
  if (request.buttons == MessageButtons::Ok) {
    args.push_back(request.icon == MessageIcon::Error     ? "--error"
                   : request.icon == MessageIcon::Warning ? "--warning"
                                                          : "--info");
    if (request.icon == MessageIcon::Question) args.push_back(std::string("--icon-name=") + icon);
  } else {
    args.push_back("--question");
    if (icon && request.icon != MessageIcon::Question) args.push_back(std::string("--icon-name=") + icon);
  }
  // One argument each, "--name=value", so no text can pass for an option.
  args.push_back("--title=" + AnsiToUtf8(request.title));
  args.push_back("--text=" + AnsiToUtf8(request.text));
  args.push_back("--no-markup");
  const ZenityButtons z = ZenityLayout(request.buttons);
  args.push_back("--ok-label=" + LabelOf(request.buttons, z.ok));
  if (z.cancel >= 0) args.push_back("--cancel-label=" + LabelOf(request.buttons, z.cancel));
  if (z.extra >= 0) args.push_back("--extra-button=" + LabelOf(request.buttons, z.extra));
  if (z.cancel >= 0 && DefaultIndex(request) == z.cancel) args.push_back("--default-cancel");
  if (request.timeoutMs > 0) {
    // Whole seconds, rounded up; the box is closed on time by its owner anyway.
    args.push_back("--timeout=" + std::to_string((int64_t(request.timeoutMs) + 999) / 1000));
  }
  if (parentWindow != 0) args.push_back("--attach=" + std::to_string(parentWindow));
  return args;
}

std::optional<MessageResult> ZenityOutcome(const MessageBoxRequest& request, int exitStatus,
                                           std::string_view output) {
  const ZenityButtons z = ZenityLayout(request.buttons);
  switch (exitStatus) {
    case 0: return ButtonResult(request.buttons, z.ok);
    case 1:
      // The cancel button, the extra button (which prints its label), or the box closed.
      if (z.extra >= 0 && Trim(output) == LabelOf(request.buttons, z.extra)) {
        return ButtonResult(request.buttons, z.extra);
      }
      return z.cancel >= 0 ? ButtonResult(request.buttons, z.cancel) : ClosedResult(request);
    case 5: return MessageResult::TimedOut;
    default: return std::nullopt;
  }
}

std::unique_ptr<ZenityBox> ZenityBox::Start(const std::string& zenityPath, const MessageBoxRequest& request,
                                            uint64_t parentWindow, int64_t nowMs) {
  if (zenityPath.empty()) return nullptr;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return nullptr;
  fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);

  std::vector<std::string> args = ZenityArguments(request, parentWindow);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(zenityPath.c_str()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  // GTK's chatter about parents and themes is no concern of the player's.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env = ZenityEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, zenityPath.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    return nullptr;
  }
  int64_t deadline = request.timeoutMs > 0 ? nowMs + request.timeoutMs : 0;
  return std::unique_ptr<ZenityBox>(new ZenityBox(request, pid, pipeEnds[0], deadline));
}

ZenityBox::~ZenityBox() {
  if (!result_) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (output_ >= 0) close(output_);
}

void ZenityBox::drainOutput() {
  if (output_ < 0) return;
  char buffer[256];
  for (;;) {
    ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) break;
    // Only a button label is expected; anything longer is not one.
    if (printed_.size() < 4096) printed_.append(buffer, size_t(n));
  }
}

void ZenityBox::finish(int status) {
  drainOutput();
  close(output_);
  output_ = -1;
  if (WIFEXITED(status)) {
    std::optional<MessageResult> outcome = ZenityOutcome(request_, WEXITSTATUS(status), printed_);
    failed_ = !outcome;
    result_ = outcome.value_or(DefaultResult(request_));
  } else {
    result_ = ClosedResult(request_);
  }
}

std::optional<MessageResult> ZenityBox::poll(int64_t nowMs) {
  if (result_) return result_;
  drainOutput();
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    finish(status);
  } else if (done < 0) {
    // Someone else reaped it; nothing more will be known.
    close(output_);
    output_ = -1;
    result_ = ClosedResult(request_);
  } else if (deadlineMs_ != 0 && nowMs >= deadlineMs_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
    close(output_);
    output_ = -1;
    result_ = MessageResult::TimedOut;
  }
  return result_;
}

MessageResult SdlMessageBox(const MessageBoxRequest& request) {
  int32_t count = ButtonCount(request.buttons);
  std::string labels[3];
  for (int32_t i = 0; i < count; ++i) labels[i] = LabelOf(request.buttons, i);
  int32_t defaultIndex = DefaultIndex(request);
  SDL_MessageBoxButtonData buttons[3] = {};
  bool hasCancel = CancelIndex(request.buttons) >= 0;
  for (int32_t i = 0; i < count; ++i) {
    buttons[i].buttonid = i;
    buttons[i].text = labels[i].c_str();
    if (i == defaultIndex) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    bool isCancel = ButtonResult(request.buttons, i) == MessageResult::Cancel;
    // Escape closes the box: Cancel where there is one, else the default.
    if (hasCancel ? isCancel : i == defaultIndex) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  std::string title = AnsiToUtf8(request.title);
  std::string text = AnsiToUtf8(request.text);
  SDL_MessageBoxData data{};
  data.flags = request.icon == MessageIcon::Error     ? SDL_MESSAGEBOX_ERROR
               : request.icon == MessageIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
  data.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.title = title.c_str();
  data.message = text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return DefaultResult(request);
  if (pressed < 0 || pressed >= count) return ClosedResult(request);
  return ButtonResult(request.buttons, pressed);
}

ZenityDialogs::ZenityDialogs(Pump pump, uint64_t parentWindow, std::string zenityPath)
    : pump_(std::move(pump)), parentWindow_(parentWindow), zenityPath_(std::move(zenityPath)) {}

void ZenityDialogs::waitWhile(const std::function<bool()>& open) {
  constexpr int32_t kStepMs = 20;
  while (open()) {
    if (pump_) {
      pump_(kStepMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
  }
}

MessageResult ZenityDialogs::message(const MessageBoxRequest& request) {
  if (std::unique_ptr<ZenityBox> box = ZenityBox::Start(zenityPath_, request, parentWindow_, SteadyNowMs())) {
    std::optional<MessageResult> result;
    waitWhile([&] {
      result = box->poll(SteadyNowMs());
      return !result;
    });
    if (!box->failed()) return *result;
  }
  // SDL's box is modal and keeps the caller waiting; it has no time-out.
  return SdlMessageBox(request);
}

}  // namespace ksx
