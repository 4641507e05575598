#pragma once
// A player package holding one project, run headless in-process on a virtual clock:
// tests reach the window, its document and the presented client area directly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/package_trailer.h"
#include "app/player_window.h"
#include "cli/project/project_tools.h"
#include "platform/headless/headless_clipboard.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/null_audio_out.h"
#include "platform/headless/recording_launcher.h"
#include "platform/ini_profile_store.h"

namespace ksx::test {

inline constexpr const char* kId = "{11111111-2222-4333-8444-555555555555}";

// Records every trace event as "ev:field=value,...".
class ListTrace final : public TraceSink {
 public:
  void recordFields(std::string_view event, std::span<const TraceField> fields) override {
    std::string line(event);
    for (const TraceField& f : fields) {
      line += (line.size() == event.size() ? ":" : ",") + std::string(f.name) + "=";
      if (auto* text = std::get_if<std::string_view>(&f.value))
        line += *text;
      else
        line += std::to_string(std::get<int64_t>(f.value));
    }
    lines.push_back(line);
    times.push_back(clock ? clock->nowMs() : 0);
  }
  // The virtual time of the first line equal to `line`; -1 when there is none.
  int64_t timeOf(const std::string& line) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == line) return times[i];
    }
    return -1;
  }
  void clear() {
    lines.clear();
    times.clear();
  }
  std::vector<std::string> lines;
  std::vector<int64_t> times;
  const VirtualClock* clock = nullptr;
};

inline std::vector<uint8_t> Build(const std::string& json) {
  BuiltDocument built = BuildDocumentText(json);
  EXPECT_TRUE(built) << built.error;
  return built.bytes;
}

inline void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A player package holding one project, run headless in a fresh folder.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ksx-player-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    window_.reset();
    loop_.reset();
    app_.reset();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // Packs `projectJson` into a stand-in player program.
  void Package(const std::string& projectJson, bool oneInstance = false) {
    const std::vector<uint8_t> program = {'\x7f', 'E', 'L', 'F', 0, 1, 2, 3};
    const PackageBuild pkg = BuildPackage(program, Build(projectJson), oneInstance, kId);
    ASSERT_TRUE(pkg.error.empty()) << pkg.error;
    WriteFile(exe(), pkg.bytes);
  }
  std::string exe() const { return dir_ + "/player"; }

  bool Start(std::vector<std::string> args = {}, WindowSize screen = {1024, 768}) {
    // Each start is a fresh process: nothing of an earlier window survives.
    window_.reset();
    app_.reset();
    clock_ = std::make_unique<VirtualClock>();
    trace_.clock = clock_.get();
    loop_ = std::make_unique<MessageLoop>(*clock_);
    display_ = std::make_unique<HeadlessDisplay>(screen);
    dialogs_ = std::make_unique<HeadlessDialogs>(trace_);
    // A box with a time-out lets the player's loop run while nobody answers.
    dialogs_->setWait([this](int32_t ms, const std::function<bool()>& answered) {
      loop_->run(clock_->nowMs() + ms, answered);
    });
    launcher_ = std::make_unique<RecordingLauncher>(trace_);
    services_ = std::make_unique<PlayerServices>(PlayerServices{*display_, *dialogs_, clipboard ? *clipboard : clipboard_,
                                                                launcher ? *launcher : *launcher_,
                                                                profile ? *profile : profile_, audio_, trace_,
                                                                nullptr, false, nullptr, nullptr, printing});
    app_ = std::make_unique<PlayerApp>(exe(), dir_, [](const char*) -> const char* { return nullptr; });
    window_ = std::make_unique<PlayerWindow>(*app_, *services_, *loop_);
    return window_->session().Start(std::move(args));
  }
  bool StartAndShow(std::vector<std::string> args = {}, WindowSize screen = {1024, 768}) {
    if (!Start(std::move(args), screen)) return false;
    window_->InitWindow();
    loop_->run(100);
    return true;
  }

  // Lets `ms` virtual milliseconds pass.
  void RunFor(int64_t ms) { loop_->run(clock_->nowMs() + ms); }
  // Runs script text at once, as a plug-in would hand it over, showing compile errors;
  // then `ms` pass. Waits inside the script (Pause, MoveTo, timed boxes) end with them.
  void RunText(const std::string& text, int64_t ms = 1) {
    Message m;
    m.id = PM_RUNSCRIPTTEXT;
    m.wParam = 1;
    m.text = text;
    loop_->post(std::move(m));
    RunFor(ms);
  }
  // A left click at client pixel (x, y) after `ms` virtual milliseconds from now.
  void ClickAfter(int64_t ms, int32_t x, int32_t y) {
    for (InputKind kind : {InputKind::MouseDown, InputKind::MouseUp}) {
      InputEvent e;
      e.kind = kind;
      e.button = MouseButton::Left;
      e.x = x;
      e.y = y;
      loop_->scheduleInput(clock_->nowMs() + ms, e);
    }
  }
  // An object by a page-qualified name ("Master Layer::Logo"), or by name on the current page.
  PageObject* Find(const std::string& name) { return window_->document().pages.FindObject(name); }
  std::string CurrentPage() {
    const Page* page = window_->document().pages.currentPage;
    return page ? page->name : std::string();
  }
  double Number(const std::string& name) { return window_->variables().getNumber(name).value_or(0); }
  std::string Text(const std::string& name) { return window_->variables().getText(name).value_or(""); }
  // The presented client area at (x, y) as 0xRRGGBB, after what is pending was painted.
  uint32_t Pixel(int32_t x, int32_t y) {
    loop_->paintNow();
    const Surface32& shown = display_->presented();
    return shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)] & 0xFFFFFFu;
  }

  std::string dir_;
  std::unique_ptr<VirtualClock> clock_;
  std::unique_ptr<MessageLoop> loop_;
  ListTrace trace_;
  HeadlessClipboard clipboard_;
  NullAudioOut audio_;
  IniProfileStore profile_{"/nonexistent/profile.ini"};
  std::unique_ptr<HeadlessDisplay> display_;
  std::unique_ptr<HeadlessDialogs> dialogs_;
  std::unique_ptr<RecordingLauncher> launcher_;
  Launcher* launcher = nullptr;  // when set, programs start through it instead
  PrintRouting printing{PrintRouting::Mode::Nowhere, {}};
  Clipboard* clipboard = nullptr;  // when set, the clipboard the player uses
  ProfileStore* profile = nullptr;  // when set, where variables are saved
  std::unique_ptr<PlayerServices> services_;
  std::unique_ptr<PlayerApp> app_;
  std::unique_ptr<PlayerWindow> window_;
};

}  // namespace ksx::test
