// ksxplayer: runs a KSD document in a window, or headless on a virtual clock.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/message_loop.h"
#include "app/player_app.h"
#include "app/player_options.h"
#include "app/player_window.h"
#include "app/run_limit.h"
#include "base/file_access.h"
#include "cli/player/choose_document.h"
#include "cli/player/vars_json.h"
#include "media/stream_info.h"
#include "media/wav_writer.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/headless/events_file.h"
#include "platform/headless/headless_clipboard.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/null_audio_out.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/recording_launcher.h"
#include "platform/headless/trace_writer.h"
#include "platform/ini_profile_store.h"
#include "platform/present_scale.h"
#include "platform/program_path.h"
#include "platform/scaled_display.h"
#include "platform/socket_instance_channel.h"
#include "platform/spawn_launcher.h"

namespace ksx {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitNoProject = 1;
constexpr int kExitUsage = 2;
constexpr int kExitLimit = 3;
// The events file is written by people and tools; none needs more.
constexpr uint64_t kMaxEventsFileBytes = 64ull << 20;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "ksxplayer: %s\n", message.c_str());
  return code;
}

std::string OwnExecutable(const char* argv0) {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), size_t(n)) : std::string(argv0);
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out.flush());
}

// The run's time limit reaches the loop and the script executor.
std::unique_ptr<RunLimit> StartLimit(const PlayerOptions& o, MessageLoop& loop, PlayerWindow& window,
                                     std::function<void()> wake = {}) {
  if (o.maxSeconds <= 0) return nullptr;
  auto limit = std::make_unique<RunLimit>(std::chrono::seconds(o.maxSeconds), kExitLimit, std::move(wake));
  loop.setInterrupt(&limit->expired());
  window.engine().setInterrupt(&limit->expired());
  return limit;
}

// What a failed allocation deep in a run becomes: the platform's report, then the end.
int OutOfMemory(Dialogs& dialogs) {
  MessageBoxRequest box;
  box.title = "ksxplayer";
  box.text = "Out of memory.";
  box.icon = MessageIcon::Error;
  dialogs.message(box);
  return kExitNoProject;
}

// Events of the events file, handed to the loop at their virtual times.
// What was presented, `--scale N` times as large: headless runs stay at 1x in every
// other respect.
Surface32 Screenshot(const HeadlessDisplay& display, const PlayerOptions& o) {
  const Surface32& shown = display.presented();
  if (o.scale.factor <= 1 || shown.width <= 0 || shown.height <= 0) return shown;
  const Presentation p = Presentation::Multiple(shown.width, shown.height, o.scale.factor);
  Surface32 big{p.windowWidth(), p.windowHeight(), std::vector<uint32_t>(size_t(p.windowWidth()) * size_t(p.windowHeight()))};
  PresentScaled(shown, {0, 0, shown.width, shown.height}, p, o.filter.value_or(ScaleFilter::Nearest), big);
  return big;
}

void ScheduleEvents(const std::vector<ScheduledEvent>& events, MessageLoop& loop, HeadlessDisplay& display,
                    HeadlessDialogs& dialogs, PlayerWindow& window, const PlayerOptions& o) {
  auto mouse = [&](int64_t t, InputKind kind, MouseButton button, const ScheduledEvent& e) {
    InputEvent in;
    in.kind = kind;
    in.button = button;
    in.x = e.x;
    in.y = e.y;
    loop.scheduleCall(t, [&display, at = Point{e.x, e.y}] { display.movePointer(at); });
    loop.scheduleInput(t, in);
  };
  auto key = [&](int64_t t, InputKind kind, const ScheduledEvent& e) {
    InputEvent in;
    in.kind = kind;
    in.key = e.key;
    in.modifiers = e.modifiers;
    loop.scheduleInput(t, in);
  };
  for (const ScheduledEvent& e : events) {
    const int64_t t = e.time;
    switch (e.action) {
      case EventAction::Move: mouse(t, InputKind::MouseMove, MouseButton::None, e); break;
      case EventAction::Down: mouse(t, InputKind::MouseDown, MouseButton::Left, e); break;
      case EventAction::Up: mouse(t, InputKind::MouseUp, MouseButton::Left, e); break;
      case EventAction::Click:
        mouse(t, InputKind::MouseDown, MouseButton::Left, e);
        mouse(t, InputKind::MouseUp, MouseButton::Left, e);
        break;
      case EventAction::DoubleClick:
        mouse(t, InputKind::MouseDown, MouseButton::Left, e);
        mouse(t, InputKind::MouseUp, MouseButton::Left, e);
        mouse(t, InputKind::MouseDoubleClick, MouseButton::Left, e);
        mouse(t, InputKind::MouseUp, MouseButton::Left, e);
        break;
      case EventAction::RightDown: mouse(t, InputKind::MouseDown, MouseButton::Right, e); break;
      case EventAction::RightUp: mouse(t, InputKind::MouseUp, MouseButton::Right, e); break;
      case EventAction::Key:
        key(t, InputKind::KeyDown, e);
        key(t, InputKind::KeyUp, e);
        break;
      case EventAction::Hold: key(t, InputKind::KeyDown, e); break;
      case EventAction::Release: key(t, InputKind::KeyUp, e); break;
      case EventAction::Type: {
        InputEvent in;
        in.kind = InputKind::Text;
        in.text = e.text;
        loop.scheduleInput(t, in);
        break;
      }
      case EventAction::Close: {
        InputEvent in;
        in.kind = InputKind::CloseRequest;
        loop.scheduleInput(t, in);
        break;
      }
      case EventAction::Answer:
        // Answers of time 0 wait before the document starts, for the boxes its first
        // scripts open.
        if (t == 0) {
          dialogs.queueAnswer(e.answerKind, e.text);
        } else {
          loop.scheduleCall(t, [&dialogs, e] { dialogs.queueAnswer(e.answerKind, e.text); });
        }
        break;
      case EventAction::Screenshot:
        loop.scheduleCall(t, [&display, &loop, e, &o] {
          loop.paintNow();
          // The player's other windows are written once they exist.
          const std::optional<Surface32>& other =
              e.window == ShotWindow::Viewer ? display.viewer() : display.backdrop();
          if (e.window == ShotWindow::Client) {
            if (!WritePng(Screenshot(display, o), e.text)) Fail(0, "cannot write the screenshot " + e.text);
          } else if (other && !WritePng(*other, e.text)) {
            Fail(0, "cannot write the screenshot " + e.text);
          }
        });
        break;
      case EventAction::Vars:
        loop.scheduleCall(t, [&window, e] {
          if (!WriteText(e.text, VariablesJson(window.variables()))) Fail(0, "cannot write the variables to " + e.text);
        });
        break;
    }
  }
}

// The files the options ask for, written at the end of a run.
int WriteOutputs(const PlayerOptions& o, HeadlessDisplay& display, MessageLoop& loop, PlayerWindow& window,
                 media::WavWriter& sound) {
  loop.paintNow();
  int code = kExitOk;
  if (!o.screenshotFile.empty() && !WritePng(Screenshot(display, o), o.screenshotFile))
    code = Fail(kExitNoProject, "cannot write the screenshot " + o.screenshotFile);
  if (!o.varsFile.empty() && !WriteText(o.varsFile, VariablesJson(window.variables())))
    code = Fail(kExitNoProject, "cannot write the variables to " + o.varsFile);
  window.media().catchUp();
  if (!o.audioFile.empty() && !sound.close()) code = Fail(kExitNoProject, "cannot write the sound file " + o.audioFile);
  return code;
}

int RunHeadless(const PlayerOptions& o, PlayerApp& app, std::vector<std::string> args) {
  std::vector<ScheduledEvent> events;
  if (!o.eventsFile.empty()) {
    const FileBytes text = ReadWholeFile(o.eventsFile, kMaxEventsFileBytes);
    if (!text) return Fail(kExitUsage, "cannot read the events file " + o.eventsFile);
    ParsedEvents parsed = ParseEvents(std::string_view(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size()));
    if (parsed.error) return Fail(kExitUsage, o.eventsFile + ": " + parsed.error->message);
    events = std::move(parsed.events);
  }

  VirtualClock clock;
  MessageLoop loop(clock);
  TraceWriter trace([&clock] { return clock.nowMs(); });
  if (!o.traceFile.empty() && !trace.open(o.traceFile))
    return Fail(kExitUsage, "cannot write the trace " + o.traceFile);
  HeadlessDisplay display;
  HeadlessDialogs dialogs(trace);
  dialogs.setWait([&loop](int32_t ms, const std::function<bool()>& answered) { loop.run(loop.now() + ms, answered); });
  HeadlessClipboard clipboard;
  RecordingLauncher launcher(trace);
  // A fresh profile per run keeps headless runs alike on every machine. It gets a
  // folder of its own: the store locks its folder while it writes, and the run holds
  // the private folder's lock already.
  if (app.privateTempFolder().empty())
    return Fail(kExitNoProject, "cannot make a private temporary folder in " + app.systemTemp);
  IniProfileStore profile(app.privateTempFolder() + "/profile/profile.ini");
  NullAudioOut audio;
  media::WavWriter sound;
  if (!o.audioFile.empty() && !sound.open(o.audioFile, media::kMixRate, media::kMixChannels))
    return Fail(kExitUsage, "cannot write the sound file " + o.audioFile);
  std::error_code made;
  if (!o.printFolder.empty() && !std::filesystem::create_directories(o.printFolder, made) && made)
    return Fail(kExitUsage, "cannot make the print folder " + o.printFolder);
  PlayerServices services{display, dialogs,       clipboard, launcher,
                          profile, audio,         trace,     nullptr,
                          false,   &clock,        o.audioFile.empty() ? nullptr : &sound,
                          o.printFolder.empty() ? PrintRouting{PrintRouting::Mode::Nowhere, {}}
                                                : PrintRouting{PrintRouting::Mode::Folder, o.printFolder}};

  try {
    PlayerWindow window(app, services, loop);
    window.seedRandom(uint32_t(o.seed));
    const std::unique_ptr<RunLimit> limit = StartLimit(o, loop, window);
    // Inside the run, before the events of time 0: the first scripts may wait, and their
    // waits must end with the run as every other wait does.
    loop.scheduleCall(0, [&window] {
      if (!window.session().closed()) window.InitWindow();
    });
    ScheduleEvents(events, loop, display, dialogs, window, o);
    if (!window.session().Start(std::move(args))) return window.session().handedOver() ? kExitOk : kExitNoProject;
    if (!window.session().closed()) loop.run(o.runForMs);
    const bool stopped = limit && limit->reached();
    if (stopped) trace.record("limit");
    const int code = WriteOutputs(o, display, loop, window, sound);
    return stopped ? kExitLimit : code;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(dialogs);
  } catch (const std::length_error&) {
    return OutOfMemory(dialogs);
  }
}

// The document named on the command line: <SrcDir> and relative names start in its
// folder. False when the desktop's start (--choose) named one that cannot be read.
bool UseDocument(const PlayerOptions& o, PlayerApp& app, std::vector<std::string>& args) {
  if (o.document.empty()) return true;
  if (auto path = app.resolveArgument(o.document); path && IsRegularFile(*path)) {
    const size_t slash = path->rfind('/');
    const std::string folder = path->substr(0, slash == 0 ? 1 : slash);
    if (o.srcDir.empty()) app.setSourceFolder(folder);
    app.setCurrentFolder(folder);
  } else if (o.choose) {
    return false;
  }
  args.push_back(o.document);
  args.insert(args.end(), o.documentArgs.begin(), o.documentArgs.end());
  return true;
}

// Once the document's folder is known: it is where a confined run may read.
void Confine(const PlayerOptions& o, PlayerApp& app) {
  if (!o.confine) return;
  app.confine();
  app.childOptions.push_back("--confine");
}

int RunWindowed(const PlayerOptions& o, PlayerApp& app, std::vector<std::string> args) {
  std::string error;
  // The desktop libraries are mapped only now, for a run that has a window.
  const DesktopModule* module = LoadDesktopModule(&error);
  if (!module) return Fail(kExitNoProject, "cannot load the desktop: " + error + " (--headless runs without it)");
  Display* display = nullptr;
  PlayerWindow* window = nullptr;
  MessageLoop* loopRef = nullptr;
  // Waiting for input is where events of the window and of other instances arrive.
  auto collect = [&](int timeoutMs) {
    display->waitForEvent(timeoutMs);
    while (auto event = display->pollEvent()) loopRef->postInput(std::move(*event));
    if (window) window->session().PollActivation();
  };
  std::unique_ptr<Desktop> desktop = module->open(
      [&](int32_t maxWaitMs) {
        collect(maxWaitMs);
        loopRef->pumpPending();
      },
      &error);
  if (!desktop) return Fail(kExitNoProject, "cannot open a window: " + error + " (--headless runs without one)");
  display = &desktop->display();
  SteadyClock clock;
  MessageLoop loop(clock, collect);
  loopRef = &loop;

  Dialogs& dialogs = desktop->dialogs();
  // Started from the desktop's menu without a document: ask for one, unless there is
  // nothing to ask with, when the player says what it lacks.
  if (o.choose && args.empty() && !FindProgram("zenity").empty()) {
    PlayerOptions chosen = o;
    if (!ChooseDocument(chosen, app.exePath, dialogs)) return kExitOk;
    if (!UseDocument(chosen, app, args)) return Fail(kExitNoProject, "cannot open the document " + chosen.document);
  }
  Confine(o, app);
  NullAudioOut silence;  // no sound device: play silently
  AudioOut& audio = desktop->audio() ? *desktop->audio() : silence;
  HeadlessClipboard memoryClipboard;
  SpawnLauncher launcher(desktop->arranger());
  const EnvLookup env = ProcessEnvironment();
  IniProfileStore profile(IniProfileStore::DefaultPath(env));
  // The page is drawn at its own size; the window shows it scaled and maps the pointer back.
  ScaledDisplay scaled(*display, ChooseScale(o, profile));
  display = &scaled;
  SocketInstanceChannel instances(SocketInstanceChannel::DefaultFolder(env));
  NullTraceSink trace;
  Clipboard* clipboard = desktop->clipboard();
  PlayerServices services{*display, dialogs, clipboard ? *clipboard : memoryClipboard, launcher, profile, audio,
                          trace, &instances, true, nullptr, nullptr, PrintRouting{}};

  try {
    PlayerWindow player(app, services, loop);
    window = &player;
    const std::unique_ptr<RunLimit> limit = StartLimit(o, loop, player, [&display] { display->wake(); });
    if (!player.session().Start(std::move(args))) return player.session().handedOver() ? kExitOk : kExitNoProject;
    if (!player.session().closed()) {
      // Inside the run: a close asked for while the first scripts wait ends it.
      loop.scheduleCall(0, [&player] {
        if (!player.session().closed()) player.InitWindow();
      });
      loop.run();
    }
    desktop->undoDesktopChanges();
    window = nullptr;
    return limit && limit->reached() ? kExitLimit : kExitOk;
  } catch (const std::bad_alloc&) {
    window = nullptr;
    return OutOfMemory(dialogs);
  } catch (const std::length_error&) {
    window = nullptr;
    return OutOfMemory(dialogs);
  }
}

}  // namespace
}  // namespace ksx

int main(int argc, char** argv) {
  using namespace ksx;
  const auto parsed = ParsePlayerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) return Fail(kExitUsage, parsed.error + " (see --help)");
  PlayerOptions o = *parsed.options;
  if (o.help) {
    std::fputs(PlayerUsage().c_str(), stdout);
    return kExitOk;
  }
  if (o.version) {
    std::printf("ksxplayer %s\n", KSX_VERSION);
    return kExitOk;
  }

  PlayerApp app(OwnExecutable(argv[0]), o.srcDir, ProcessEnvironment());
  app.documentStandsAlone = o.choose;
  for (const auto& [letter, folder] : o.drives) {
    app.resolver.mapDrive(letter, folder);
    app.childOptions.insert(app.childOptions.end(), {"--drive", std::string{letter, '='} + app.resolver.driveFolder(letter).value_or(folder)});
  }
  std::vector<std::string> args;
  if (!UseDocument(o, app, args)) return Fail(kExitNoProject, "cannot open the document " + o.document);
  if (o.headless) {
    Confine(o, app);
    return RunHeadless(o, app, std::move(args));
  }
  return RunWindowed(o, app, std::move(args));
}

// Sanitizer builds: the desktop's D-Bus connection, which SDL opens and keeps for the
// life of the process, is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
