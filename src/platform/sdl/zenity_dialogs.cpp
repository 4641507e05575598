/*
 * Shows the player's dialogs by running zenity as a child process and, for message boxes, falls
 * back to SDL's own box. A message box is a ZenityBox: Start spawns zenity with its output on a
 * non-blocking pipe, then message() keeps calling poll() inside waitWhile, which runs the caller's
 * pump between polls so the player keeps painting. The other dialogs go through ask(), which
 * collects what zenity prints and counts any exit other than 0 as cancelled. The progress window
 * works the other way round, with lines written into zenity's input. Every child is started by
 * SpawnZenity, with stderr silenced and a UTF-8 locale forced where needed.
 */
#include "platform/sdl/zenity_dialogs.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/ansi.h"
#include "platform/program_path.h"

extern char** environ;

namespace ksx {
namespace {

// A steady clock, so time-outs are not stretched or cut short when the wall clock is changed.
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
  // Indices into our buttons; -1 means zenity's cancel or extra button is not used.
  int32_t ok = 0;
  int32_t cancel = -1;
  int32_t extra = -1;
};

// Examples: one button gives ok=0 and nothing else. Two buttons without a Cancel give cancel=1 and
// ok=0. Three buttons with Cancel at index 0 give cancel=0, ok=1 and extra=3-1-0=2, because the
// three indices always add up to 3.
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

// An out-of-range default falls back to the first button; for example, defaultButton 5 on a
// two-button box gives 0.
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
  // The first non-empty of LC_ALL, LC_CTYPE and LANG decides the character set, the same
  // precedence the C library uses for character classification.
  const char* chosen = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      chosen = value;
      break;
    }
  }
  // Matched in lower case, so "en_US.UTF-8" and "de_DE.utf8" both count as UTF-8. With none of the
  // three variables set, the string is empty and the UTF-8 locale is added.
  std::string charset = chosen ? AnsiLower(chosen) : "";
  bool utf8 = charset.find("utf-8") != std::string::npos || charset.find("utf8") != std::string::npos;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // An existing LC_ALL is dropped so the child sees only the appended one, which overrides
    // LC_CTYPE and LANG.
    if (!utf8 && std::string_view(*e).starts_with("LC_ALL=")) continue;
    env.emplace_back(*e);
  }
  if (!utf8) env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

}  // namespace

std::string FindZenity() { return FindProgram("zenity"); }

std::vector<std::string> ZenityArguments(const MessageBoxRequest& request, uint64_t parentWindow) {
  std::vector<std::string> args;
  const char* icon = IconName(request.icon);
  // An OK-only box uses zenity's info, warning or error box, which has a single button. Every
  // other set of buttons uses --question, which has OK and Cancel and can take an extra button.
  if (request.buttons == MessageButtons::Ok) {
    args.push_back(request.icon == MessageIcon::Error     ? "--error"
                   : request.icon == MessageIcon::Warning ? "--warning"
                                                          : "--info");
    // --info would otherwise show the information icon, so a Question icon has to be named.
    if (request.icon == MessageIcon::Question) args.push_back(std::string("--icon-name=") + icon);
  } else {
    args.push_back("--question");
    if (icon && request.icon != MessageIcon::Question) args.push_back(std::string("--icon-name=") + icon);
  }
  // One argument each, "--name=value", so no text can pass for an option.
  args.push_back("--title=" + AnsiToUtf8(request.title));
  args.push_back("--text=" + AnsiToUtf8(request.text));
  // The text is shown as given, without markup being interpreted.
  args.push_back("--no-markup");
  const ZenityButtons z = ZenityLayout(request.buttons);
  args.push_back("--ok-label=" + LabelOf(request.buttons, z.ok));
  if (z.cancel >= 0) args.push_back("--cancel-label=" + LabelOf(request.buttons, z.cancel));
  if (z.extra >= 0) args.push_back("--extra-button=" + LabelOf(request.buttons, z.extra));
  // Only a default that falls on zenity's cancel button can be expressed here; any other default
  // leaves zenity's own focus.
  if (z.cancel >= 0 && DefaultIndex(request) == z.cancel) args.push_back("--default-cancel");
  // For example, timeoutMs 1500 gives --timeout=2, and poll() still ends the box at 1500 ms.
  if (request.timeoutMs > 0) {
    // Whole seconds, rounded up; the box is closed on time by its owner anyway.
    args.push_back("--timeout=" + std::to_string((int64_t(request.timeoutMs) + 999) / 1000));
  }
  if (parentWindow != 0) args.push_back("--attach=" + std::to_string(parentWindow));
  return args;
}

std::optional<MessageResult> ZenityOutcome(const MessageBoxRequest& request, int exitStatus,
                                           std::string_view output) {
  // Exit 0 is zenity's OK button, 1 is cancel, extra or closed, and 5 is its own time-out. Any
  // other status means the box was not shown, and the caller falls back to SDL.
  const ZenityButtons z = ZenityLayout(request.buttons);
  switch (exitStatus) {
    case 0: return ButtonResult(request.buttons, z.ok);
    case 1:
      // The cancel button, the extra button (which prints its label), or the box closed.
      if (z.extra >= 0 && Trim(output) == LabelOf(request.buttons, z.extra)) {
        return ButtonResult(request.buttons, z.extra);
      }
      // z.cancel is negative only for a one-button box; closing that box gives ClosedResult.
      return z.cancel >= 0 ? ButtonResult(request.buttons, z.cancel) : ClosedResult(request);
    case 5: return MessageResult::TimedOut;
    default: return std::nullopt;
  }
}

namespace {

// Starts zenity with `args`, its input from `input` (or nothing), its output into
// `output`; 0 when it cannot start.
pid_t SpawnZenity(const std::string& zenityPath, std::vector<std::string> args, int input, int output) {
  // argv points into the strings of the local `args` copy, so they must stay alive until
  // posix_spawn returns.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(zenityPath.c_str()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A negative `input` gives the child /dev/null as stdin.
  if (input >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // The pipe is close-on-exec, but the copy that dup2 makes on descriptor 1 is not, so the child
  // keeps only its stdout end.
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  // GTK's chatter about parents and themes is no concern of the player's.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env = ZenityEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno; 0 is used as the "not started"
  // pid.
  const int failed = posix_spawn(&pid, zenityPath.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : 0;
}

}  // namespace

std::unique_ptr<ZenityBox> ZenityBox::Start(const std::string& zenityPath, const MessageBoxRequest& request,
                                            uint64_t parentWindow, int64_t nowMs) {
  if (zenityPath.empty()) return nullptr;
  int pipeEnds[2];
  // O_CLOEXEC keeps other children of the player from inheriting the pipe ends and holding the
  // pipe open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return nullptr;
  // A non-blocking read end lets drainOutput take what is there without stalling the player's
  // loop.
  fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
  const pid_t pid = SpawnZenity(zenityPath, ZenityArguments(request, parentWindow), -1, pipeEnds[1]);
  // The parent's copy of the write end is closed at once, so reads see end of file once zenity
  // exits.
  close(pipeEnds[1]);
  if (pid == 0) {
    close(pipeEnds[0]);
    return nullptr;
  }
  // An absolute deadline, 0 for none; for example, nowMs 10000 with timeoutMs 3000 gives 13000.
  int64_t deadline = request.timeoutMs > 0 ? nowMs + request.timeoutMs : 0;
  return std::unique_ptr<ZenityBox>(new ZenityBox(request, pid, pipeEnds[0], deadline));
}

ZenityBox::~ZenityBox() {
  // Without a result the child has not been reaped, so it is ended and waited for, leaving no
  // zombie.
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
    // 0 is end of file and -1 is EAGAIN on the non-blocking pipe; either stops the loop.
    ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) break;
    // Only a button label is expected; anything longer is not one.
    if (printed_.size() < 4096) printed_.append(buffer, size_t(n));
  }
}

void ZenityBox::finish(int status) {
  // Drained before closing, to keep a label printed just before zenity exited.
  drainOutput();
  close(output_);
  output_ = -1;
  // An unknown exit status marks the box failed and leaves the default as a placeholder result.
  // Death by a signal counts as closed.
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
  // WNOHANG returns 0 while zenity runs, its pid once it has exited, and -1 when it cannot be
  // waited for.
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    finish(status);
  } else if (done < 0) {
    // Someone else reaped it; nothing more will be known.
    close(output_);
    output_ = -1;
    result_ = ClosedResult(request_);
  } else if (deadlineMs_ != 0 && nowMs >= deadlineMs_) {
    // zenity's own time-out counts whole seconds, so the exact deadline is enforced here with
    // SIGTERM and a blocking reap.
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
  // The labels live in this array so the c_str() pointers stay valid through SDL_ShowMessageBox.
  // Button ids are our indices, so `pressed` maps straight back through ButtonResult.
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
  // Left to right keeps SDL's order equal to our button indices.
  data.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.title = title.c_str();
  data.message = text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return DefaultResult(request);
  // An id outside our buttons is treated as a box closed without a button.
  if (pressed < 0 || pressed >= count) return ClosedResult(request);
  return ButtonResult(request.buttons, pressed);
}

ZenityDialogs::ZenityDialogs(Pump pump, uint64_t parentWindow, std::string zenityPath)
    : pump_(std::move(pump)), parentWindow_(parentWindow), zenityPath_(std::move(zenityPath)) {}

void ZenityDialogs::waitWhile(const std::function<bool()>& open) {
  // Each step hands the pump at most 20 ms. open() is checked first, so a box that has already
  // finished returns without waiting.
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
    // When zenity ran but reported an unknown status, the user is asked again through SDL; the box
    // is destroyed as the if ends.
    if (!box->failed()) return *result;
  }
  // SDL's box is modal and keeps the caller waiting; it has no time-out.
  return SdlMessageBox(request);
}

std::optional<std::string> ZenityDialogs::ask(std::vector<std::string> args) {
  if (zenityPath_.empty()) {
    // `+ 2` skips the "--" of the first option, so "--list" is reported as "list"; `args` must not
    // be empty.
    std::fprintf(stderr, "ksxplayer: zenity is missing; the %s dialog counts as cancelled\n", args.front().c_str() + 2);
    return std::nullopt;
  }
  if (parentWindow_ != 0) args.push_back("--attach=" + std::to_string(parentWindow_));
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
  const pid_t pid = SpawnZenity(zenityPath_, std::move(args), -1, pipeEnds[1]);
  close(pipeEnds[1]);
  std::string printed;
  int status = 0;
  // When the spawn failed, `done` starts true, so the short-circuit below never calls waitpid with
  // pid 0, which would wait for any child in the process group.
  bool done = pid == 0;
  waitWhile([&] {
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, size_t(n));
    // Both an exit and a waitpid error (-1) end the loop.
    done = done || waitpid(pid, &status, WNOHANG) != 0;
    return !done;
  });
  char buffer[512];
  // A last read catches output written between the final loop read and zenity's exit.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, size_t(n));
  close(pipeEnds[0]);
  if (pid == 0) std::fprintf(stderr, "ksxplayer: zenity did not start; the dialog counts as cancelled\n");
  if (pid == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The output is wiped because ask() also carries the password dialog's answer.
    explicit_bzero(printed.data(), printed.size());
    return std::nullopt;
  }
  while (!printed.empty() && printed.back() == '\n') printed.pop_back();
  return printed;
}

std::optional<PrinterChoice> ZenityDialogs::choosePrinter(const PrinterRequest& request) {
  constexpr const char* kToFile = "Print to file";
  std::vector<std::string> args = {"--list", "--title=" + AnsiToUtf8(request.title), "--text=Choose a printer",
                                   "--column=Printer", "--hide-header"};
  for (const std::string& p : request.printers) args.push_back(AnsiToUtf8(p));
  if (request.offerFile) args.push_back(kToFile);
  std::optional<std::string> chosen = ask(std::move(args));
  if (!chosen || chosen->empty()) return std::nullopt;
  // "Print to file" is matched by its text among the printer names.
  if (request.offerFile && *chosen == kToFile) return PrinterChoice{{}, true};
  return PrinterChoice{Utf8ToAnsi(*chosen), false};
}

namespace {

// zenity's type list: "--file-filter=Text files | *.txt *.TXT" for each entry.
void AddFilters(std::vector<std::string>& args, const std::vector<FileFilter>& filters) {
  // For example, name "Text files" with patterns "*.txt" and "*.TXT" gives "--file-filter=Text
  // files | *.txt *.TXT".
  for (const FileFilter& f : filters) {
    std::string filter = "--file-filter=" + AnsiToUtf8(f.name) + " |";
    for (const std::string& pattern : f.patterns) filter += " " + AnsiToUtf8(pattern);
    args.push_back(std::move(filter));
  }
}

// An empty path counts as cancelled.
std::optional<std::string> ChosenPath(std::optional<std::string> file) {
  if (!file || file->empty()) return std::nullopt;
  return file;
}

// "rgb(r,g,b)" or "rgba(r,g,b,a)", as GTK prints a colour, or "#rrggbb".
std::optional<uint32_t> ParseColour(std::string_view text) {
  // Red goes in the low byte; for example, "rgb(255,128,0)" gives 0x0080FF. The alpha of rgba is
  // ignored.
  unsigned r = 0, g = 0, b = 0;
  const std::string s(text);
  if (std::sscanf(s.c_str(), "rgb(%u,%u,%u)", &r, &g, &b) == 3 || std::sscanf(s.c_str(), "rgba(%u,%u,%u", &r, &g, &b) == 3 ||
      std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) {
    if (r > 255 || g > 255 || b > 255) return std::nullopt;
    return r | g << 8 | b << 16;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ZenityDialogs::chooseSaveFile(const SaveFileRequest& request) {
  std::vector<std::string> args = {"--file-selection", "--save", "--confirm-overwrite",
                                   "--title=" + AnsiToUtf8(request.title),
                                   "--filename=" + AnsiToUtf8(request.suggestedName)};
  AddFilters(args, request.filters);
  return ChosenPath(ask(std::move(args)));
}

std::optional<std::string> ZenityDialogs::chooseOpenFile(const OpenFileRequest& request) {
  std::vector<std::string> args = {"--file-selection", "--title=" + AnsiToUtf8(request.title)};
  if (!request.suggestedName.empty()) args.push_back("--filename=" + AnsiToUtf8(request.suggestedName));
  AddFilters(args, request.filters);
  return ChosenPath(ask(std::move(args)));
}

std::optional<std::string> ZenityDialogs::chooseFolder(const FolderRequest& request) {
  std::vector<std::string> args = {"--file-selection", "--directory", "--title=" + AnsiToUtf8(request.title)};
  // The trailing slash marks the root as a folder rather than a file name to preselect.
  if (!request.root.empty()) args.push_back("--filename=" + request.root + "/");
  return ChosenPath(ask(std::move(args)));
}

std::optional<uint32_t> ZenityDialogs::chooseColour(const std::string& title) {
  const std::optional<std::string> chosen = ask({"--color-selection", "--title=" + AnsiToUtf8(title)});
  return chosen ? ParseColour(*chosen) : std::nullopt;
}

std::optional<std::string> ZenityDialogs::chooseFont(const FontRequest& request) {
  // zenity has no font dialog: a form with the face, style, size and effect.
  const auto field = [&](size_t index) {
    // field(i) is the i-th '|'-separated field of `current`. Past the last bar, the last field is
    // returned again; for example, field(5) of "Arial|BOLD|12" is "12".
    std::string_view rest = request.current;
    for (size_t i = 0; i < index && rest.find('|') != std::string_view::npos; ++i) rest.remove_prefix(rest.find('|') + 1);
    return AnsiToUtf8(rest.substr(0, rest.find('|')));
  };
  std::string faces;
  for (const std::string& face : request.faces) faces += (faces.empty() ? "" : "|") + AnsiToUtf8(face);
  std::vector<std::string> args = {"--forms", "--title=" + AnsiToUtf8(request.title),
                                   "--text=Font " + field(0) + " " + field(1) + " " + field(2),
                                   "--add-combo=Face", "--combo-values=" + faces,
                                   "--add-combo=Style", "--combo-values=REGULAR|ITALIC|BOLD|BOLDITALIC",
                                   "--add-entry=Size in points",
                                   "--add-combo=Effect", "--combo-values=NONE|UNDERLINE|STRIKEOUT|STRIKEUNDER"};
  const std::optional<std::string> chosen = ask(std::move(args));
  if (!chosen) return std::nullopt;
  // "face|style|size|effect": fields left empty keep what was pre-selected.
  std::vector<std::string> parts;
  std::string_view rest = *chosen;
  // A reply such as "Arial|BOLD|12|NONE" splits into four parts.
  for (size_t bar; (bar = rest.find('|')) != std::string_view::npos; rest.remove_prefix(bar + 1))
    parts.emplace_back(rest.substr(0, bar));
  parts.emplace_back(rest);
  // Padding to four parts lets pick() index safely when zenity prints fewer fields; extra ones are
  // dropped.
  parts.resize(4);
  const auto pick = [&](size_t part, size_t currentField) { return parts[part].empty() ? field(currentField) : parts[part]; };
  // The result has six fields: face, style, size, field 3 of the current value kept as is, the
  // effect chosen in the form as field 4, and a trailing bar.
  return Utf8ToAnsi(pick(0, 0) + "|" + pick(1, 1) + "|" + pick(2, 2) + "|" + field(3) + "|" + pick(3, 4) + "|");
}

std::optional<Login> ZenityDialogs::askLogin(const LoginRequest& request) {
  // The answer comes back through a pipe, never on a command line.
  std::optional<std::string> answer =
      ask({"--password", "--username", "--title=" + AnsiToUtf8(request.title + ": " + request.text)});
  if (!answer) return std::nullopt;
  const size_t bar = answer->find('|');
  // Without a bar the whole answer is the user name and the password is empty.
  Login login(Utf8ToAnsi(answer->substr(0, bar)), bar == std::string::npos ? "" : Utf8ToAnsi(answer->substr(bar + 1)));
  explicit_bzero(answer->data(), answer->size());
  return login;
}

namespace {

// Writes without the process dying of SIGPIPE when zenity has gone meanwhile.
bool WriteQuietly(int fd, const std::string& data) {
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  // SIGPIPE is blocked on this thread, so writing to a closed pipe fails with EPIPE instead of
  // ending the process.
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  const ssize_t n = write(fd, data.data(), data.size());
  if (n < 0 && errno == EPIPE) {
    const timespec now{};
    // The pending SIGPIPE is taken with a zero timeout before the old mask returns; otherwise
    // unblocking would deliver it.
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // EAGAIN means the non-blocking pipe is full; the update is dropped but zenity still counts as
  // alive.
  return n >= 0 || errno == EAGAIN;
}

// zenity --progress fed through its input: "# text" lines and percentages.
class ZenityProgressBox final : public ProgressBox {
 public:
  ZenityProgressBox(pid_t pid, int input) : pid_(pid), input_(input) {}
  ~ZenityProgressBox() override {
    // Closing the input first gives zenity end of file before it is terminated.
    close(input_);
    if (!gone_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  void show(const ProgressView& view) override {
    if (gone_) return;
    std::string text;
    // Each command is one line, so a raw newline in the text would end the "# " line early.
    for (char c : AnsiToUtf8(view.text)) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::string lines = "# " + text + "\n";
    // The percentage is capped at 99 so the bar never reports completion; a negative percent sends
    // no number.
    if (view.percent >= 0) lines += std::to_string(std::min(view.percent, 99)) + "\n";
    // Unchanged lines are not written again, so repeats do not fill the pipe.
    if (lines != last_) {
      last_ = lines;
      if (!WriteQuietly(input_, lines)) gone_ = true;
    }
  }
  bool cancelled() override {
    int status = 0;
    // zenity exiting on its own means the user closed or cancelled the progress window.
    if (!gone_ && waitpid(pid_, &status, WNOHANG) == pid_) gone_ = true;
    return gone_;
  }

 private:
  pid_t pid_;
  int input_;
  bool gone_ = false;
  std::string last_;
};

}  // namespace

std::unique_ptr<ProgressBox> ZenityDialogs::openProgress(const std::string& title) {
  int toZenity[2];
  if (zenityPath_.empty() || pipe2(toZenity, O_CLOEXEC) != 0) return Dialogs::openProgress(title);
  // A non-blocking write end keeps show() from stalling the player while zenity is slow; a full
  // pipe gives EAGAIN.
  fcntl(toZenity[1], F_SETFL, fcntl(toZenity[1], F_GETFL) | O_NONBLOCK);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::vector<std::string> args = {"--progress", "--title=" + AnsiToUtf8(title), "--text= ", "--percentage=0"};
  if (parentWindow_ != 0) args.push_back("--attach=" + std::to_string(parentWindow_));
  const pid_t pid = SpawnZenity(zenityPath_, std::move(args), toZenity[0], devNull);
  close(toZenity[0]);
  close(devNull);
  if (pid == 0) {
    close(toZenity[1]);
    return Dialogs::openProgress(title);
  }
  return std::make_unique<ZenityProgressBox>(pid, toZenity[1]);
}

}  // namespace ksx
