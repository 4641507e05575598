/*
 * Tests the zenity dialog backend at three levels. ZenityArguments and ZenityOutcome are checked
 * as pure functions: a message box request becomes one zenity argument per option, and an exit
 * status plus printed text becomes a button. ZenityDialogs is then run against small generated
 * shell scripts given as the zenity path, so the file and colour dialogs are checked without a
 * display. The DesktopTest cases use a real zenity, or SDL's own box, under the X server, and act
 * as the user through probe_ or a forked process with its own XProbe.
 */
#include "platform/sdl/zenity_dialogs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop_fixture.h"

namespace ksx {
namespace {

// The title and text hold single-byte non-ASCII characters, and the text starts with a dash and
// holds markup, so the cases below check re-encoding, --no-markup and that the text stays inside
// its single --text= argument.
MessageBoxRequest Box(MessageButtons buttons, int32_t defaultButton = 0, MessageIcon icon = MessageIcon::None,
                      int32_t timeoutMs = 0) {
  MessageBoxRequest r;
  r.title = "Caf\xE9";
  r.text = "-x <b>\x80";
  r.buttons = buttons;
  r.defaultButton = defaultButton;
  r.icon = icon;
  r.timeoutMs = timeoutMs;
  return r;
}

TEST(ZenityArguments, OneArgumentPerOptionWithTheBoxButtonsDefaultAndTimeOut) {
  // The request's single bytes appear here as multi-byte sequences: \xE9 becomes \xC3\xA9 and \x80
  // becomes \xE2\x82\xAC.
  const std::string title = "--title=Caf\xC3\xA9", text = "--text=-x <b>\xE2\x82\xAC";
  struct Case {
    MessageBoxRequest request;
    uint64_t parent;
    std::vector<std::string> args;
  };
  // The timeouts are rounded up to whole seconds: 1500 ms gives --timeout=2 and 1000 ms gives
  // --timeout=1. A non-zero parent adds --attach, and a question with a Warning icon keeps
  // --question and names the icon instead.
  const Case cases[] = {
      {Box(MessageButtons::Ok), 0, {"--info", title, text, "--no-markup", "--ok-label=OK"}},
      {Box(MessageButtons::Ok, 0, MessageIcon::Error, 1500), 0,
       {"--error", title, text, "--no-markup", "--ok-label=OK", "--timeout=2"}},
      {Box(MessageButtons::Ok, 0, MessageIcon::Warning), 77,
       {"--warning", title, text, "--no-markup", "--ok-label=OK", "--attach=77"}},
      {Box(MessageButtons::OkCancel, 1, MessageIcon::Question), 0,
       {"--question", title, text, "--no-markup", "--ok-label=OK", "--cancel-label=Cancel", "--default-cancel"}},
      {Box(MessageButtons::YesNo, 0, MessageIcon::Warning, 1000), 0,
       {"--question", "--icon-name=dialog-warning", title, text, "--no-markup", "--ok-label=Yes",
        "--cancel-label=No", "--timeout=1"}},
      {Box(MessageButtons::YesNoCancel, 2), 0,
       {"--question", title, text, "--no-markup", "--ok-label=Yes", "--cancel-label=Cancel", "--extra-button=No",
        "--default-cancel"}},
      // The extra button cannot take the focus; a default out of range is the first button.
      {Box(MessageButtons::YesNoCancel, 1), 0,
       {"--question", title, text, "--no-markup", "--ok-label=Yes", "--cancel-label=Cancel", "--extra-button=No"}},
      {Box(MessageButtons::YesNo, 9), 0,
       {"--question", title, text, "--no-markup", "--ok-label=Yes", "--cancel-label=No"}},
      // Without a Cancel button the last one closes the box; with one first, it does.
      {Box(MessageButtons::AbortRetryIgnore), 0,
       {"--question", title, text, "--no-markup", "--ok-label=Abort", "--cancel-label=Ignore", "--extra-button=Retry"}},
      {Box(MessageButtons::RetryCancel), 0,
       {"--question", title, text, "--no-markup", "--ok-label=Retry", "--cancel-label=Cancel"}},
      {Box(MessageButtons::CancelTryContinue), 0,
       {"--question", title, text, "--no-markup", "--ok-label=Try Again", "--cancel-label=Cancel",
        "--extra-button=Continue", "--default-cancel"}},
  };
  // The index streamed after each check tells which case failed.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ZenityArguments(cases[i].request, cases[i].parent), cases[i].args) << i;
  }
}

TEST(ZenityArguments, ExitStatusAndPrintedLabelGiveTheButton) {
  struct Case {
    MessageButtons buttons;
    int32_t defaultButton;
    int status;
    const char* output;
    std::optional<MessageResult> result;
  };
  // Status 0 is the OK-labelled button, status 1 with a printed label is the extra button, status
  // 1 with no output is the Cancel-labelled button, 5 is the timeout, and other statuses such as
  // 255 or 127 give no result.
  const Case cases[] = {
      {MessageButtons::Ok, 0, 0, "", MessageResult::Ok},
      {MessageButtons::Ok, 0, 1, "", MessageResult::Ok},  // closed
      {MessageButtons::OkCancel, 0, 0, "", MessageResult::Ok},
      {MessageButtons::OkCancel, 0, 1, "", MessageResult::Cancel},
      {MessageButtons::YesNo, 0, 0, "", MessageResult::Yes},
      {MessageButtons::YesNo, 0, 1, "", MessageResult::No},
      {MessageButtons::YesNoCancel, 0, 0, "", MessageResult::Yes},
      {MessageButtons::YesNoCancel, 0, 1, "No\n", MessageResult::No},
      {MessageButtons::YesNoCancel, 0, 1, "", MessageResult::Cancel},
      {MessageButtons::YesNoCancel, 0, 5, "", MessageResult::TimedOut},
      {MessageButtons::AbortRetryIgnore, 0, 0, "", MessageResult::Abort},
      {MessageButtons::AbortRetryIgnore, 0, 1, "Retry\n", MessageResult::Retry},
      {MessageButtons::AbortRetryIgnore, 0, 1, "", MessageResult::Ignore},
      {MessageButtons::CancelTryContinue, 0, 0, "", MessageResult::TryAgain},
      {MessageButtons::CancelTryContinue, 0, 1, "", MessageResult::Cancel},
      {MessageButtons::Ok, 0, 255, "", std::nullopt},  // zenity could not show it
      {MessageButtons::YesNo, 0, 127, "", std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ZenityOutcome(Box(cases[i].buttons, cases[i].defaultButton), cases[i].status, cases[i].output),
              cases[i].result)
        << i;
  }
}

// zenity's part is played by a script that notes its arguments and answers as told.
TEST(ZenityOpenDialog, AsksForAFileOfTheFilterAndGivesItsPathUnchanged) {
  // The process id in the directory name keeps parallel test runs apart.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ksx-open-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "zenity", args = dir / "args";
  struct Case {
    const char* answer;  // what the script prints, then its exit status
    std::optional<std::string> chosen;
  };
  // The printf octal escapes produce exactly the bytes of the expected path; a trailing newline is
  // dropped, and an empty line counts as no choice.
  const Case cases[] = {
      {"printf '/home/u/Caf\\303\\251 title.ksd\\n'; exit 0", "/home/u/Caf\xC3\xA9 title.ksd"},
      {"exit 1", std::nullopt},            // cancelled
      {"printf '\\n'; exit 0", std::nullopt},  // nothing chosen
  };
  // The script rewrites the args file on each run, so each case sees only its own arguments.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    {
      std::ofstream out(script);
      out << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << args.string() << "'\n" << c.answer << "\n";
    }
    // owner_all replaces the mode with owner read, write and execute.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ZenityDialogs dialogs({}, 0, script.string());
    EXPECT_EQ(dialogs.chooseOpenFile({"Open \xE0", {{"KSD documents", {"*.ksd", "*.KSD"}}}, {}}), c.chosen);
    std::ifstream in(args);
    std::stringstream seen;
    seen << in.rdbuf();
    // The dialog title is re-encoded like the box title, and the filter becomes one argument: its
    // name, " | ", then the patterns separated by spaces.
    EXPECT_EQ(seen.str(), "--file-selection\n--title=Open \xC3\xA0\n--file-filter=KSD documents | *.ksd *.KSD\n");
  }
  std::filesystem::remove_all(dir);
}

// The colour GTK prints, in each of its forms; anything else counts as cancelled.
TEST(ZenityColourDialog, ReadsTheColourGtkPrints) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ksx-colour-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "zenity";
  struct Case {
    const char* printed;
    std::optional<uint32_t> colour;
  };
  // Channels are packed with red in the low byte: rgb(10,20,30) gives 0x1E140A, rgba drops the
  // alpha, a hex form is packed the same way, and a channel above 255 or a colour name gives no
  // colour.
  const Case cases[] = {
      {"rgb(10,20,30)", 0x1E140Au}, {"rgba(1,2,3,0.5)", 0x030201u}, {"#0a0b0c", 0x0C0B0Au},
      {"rgb(300,0,0)", std::nullopt}, {"blue", std::nullopt},
  };
  for (const Case& c : cases) {
    // The temporary stream is destroyed at the end of this statement, so the script is complete
    // before it is made executable.
    std::ofstream(script) << "#!/bin/sh\necho '" << c.printed << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_EQ(ZenityDialogs({}, 0, script.string()).chooseColour("Color"), c.colour) << c.printed;
  }
  std::filesystem::remove_all(dir);
}

using DesktopDialogs = DesktopTest;

TEST_F(DesktopDialogs, ZenityBoxTimesOutWhileTheCallerKeepsPumping) {
  std::string zenity = FindZenity();
  KSX_REQUIRE(!zenity.empty(), "zenity (package zenity)");
  int pumps = 0;
  bool seen = false;
  ZenityDialogs dialogs(
      [&](int32_t maxWaitMs) {
        EXPECT_GT(maxWaitMs, 0);
        ++pumps;
        // The window search walks the whole tree, so it runs only on every fifth pump and stops
        // once the box has been seen.
        if (!seen && pumps % 5 == 0) seen = probe_->findWindow("Caf\xC3\xA9") != 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(maxWaitMs));
      },
      0, zenity);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(dialogs.message(Box(MessageButtons::YesNo, 0, MessageIcon::None, 1500)), MessageResult::TimedOut);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(1500));
  EXPECT_LT(took, std::chrono::seconds(30));  // did not hang
  EXPECT_TRUE(seen) << "the box was on the screen";
  // More than 20 pumps over at least 1.5 s shows message kept handing control back to the caller
  // instead of blocking.
  EXPECT_GT(pumps, 20);
}

TEST_F(DesktopDialogs, ClosingAZenityBoxGivesCancelOrTheDefault) {
  std::string zenity = FindZenity();
  KSX_REQUIRE(!zenity.empty(), "zenity (package zenity)");
  struct Case {
    MessageButtons buttons;
    MessageResult result;
  };
  const Case cases[] = {
      {MessageButtons::Ok, MessageResult::Ok},
      {MessageButtons::OkCancel, MessageResult::Cancel},
      {MessageButtons::YesNoCancel, MessageResult::Cancel},
  };
  for (const Case& c : cases) {
    MessageBoxRequest request = Box(c.buttons);
    // A title per case keeps findWindow from finding a box left over from an earlier case.
    request.title = "closing " + std::to_string(int(c.buttons));
    int64_t now = 0;
    std::unique_ptr<ZenityBox> box = ZenityBox::Start(zenity, request, 0, now);
    ASSERT_TRUE(box);
    std::optional<MessageResult> result;
    bool closed = false;
    // Each iteration sleeps 10 ms and advances the clock given to poll by the same 10 ms, so the
    // loop gives up after about 10 s.
    for (int i = 0; i < 1000 && !result; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!closed) {
        if (uint64_t window = probe_->findWindow(request.title)) {
          probe_->sendClose(window);
          closed = true;
        }
      }
      // The close request is sent only once; later iterations only poll until zenity has exited.
      result = box->poll(now += 10);
    }
    EXPECT_TRUE(closed) << request.title;
    EXPECT_EQ(result, c.result) << request.title;
    EXPECT_FALSE(box->failed());
  }
}

TEST_F(DesktopDialogs, WithoutZenitySdlShowsTheBoxWithItsDefaultAndCancel) {
  // No zenity on the PATH: SDL itself would otherwise hand the box to zenity too.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  struct Case {
    MessageButtons buttons;
    int32_t defaultButton;
    const char* key;
    MessageResult result;
  };
  // Return picks the default button; Escape picks Cancel when there is one, otherwise the default,
  // here No at index 1.
  const Case cases[] = {
      {MessageButtons::YesNo, 1, "Return", MessageResult::No},
      {MessageButtons::YesNo, 0, "Return", MessageResult::Yes},
      {MessageButtons::OkCancel, 0, "Escape", MessageResult::Cancel},
      {MessageButtons::YesNo, 1, "Escape", MessageResult::No},  // no Cancel: the default
  };
  for (const Case& c : cases) {
    MessageBoxRequest request = Box(c.buttons, c.defaultButton);
    request.title = std::string("sdl box ") + c.key;
    // The user is another process: SDL forks its box, which must not inherit a
    // thread of ours that is inside Xlib.
    pid_t user = fork();
    ASSERT_GE(user, 0);
    if (user == 0) {
      std::unique_ptr<test::XProbe> probe = test::XProbe::Connect();
      // Up to 500 × 20 ms = 10 s; a key is sent on every pass that finds the window, until the
      // parent kills this process.
      for (int i = 0; probe && i < 500; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (uint64_t window = probe->findWindow(request.title)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it finish mapping
          probe->sendKey(window, c.key);
        }
      }
      // _exit skips atexit handlers, which include StopXvfb inherited from the parent, so the
      // child does not take the shared server down.
      _exit(0);
    }
    ZenityDialogs dialogs({}, 0, "");
    EXPECT_FALSE(dialogs.usesZenity());
    // Blocks until the forked process has answered the box.
    MessageResult result = dialogs.message(request);
    kill(user, SIGKILL);
    waitpid(user, nullptr, 0);
    EXPECT_EQ(result, c.result) << request.title;
  }
  // PATH is restored only when the loop ends without a failed assertion.
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace ksx
