#include "app/player_window.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "app/command_line.h"
#include "app/image_commands.h"
#include "app/links.h"
#include "app/package_trailer.h"
#include "app/project_cursors.h"
#include "app/window_metrics.h"
#include "app/window_shape.h"
#include "base/ansi.h"
#include "base/byte_reader.h"
#include "base/file_access.h"
#include "document/document_reader.h"
#include "document/object_operations.h"
#include "platform/run_request.h"
#include "render/animated_gif_draw.h"
#include "codecs/gif_decoder.h"
#include "app/window_interaction.h"
#include "input/fades.h"
#include "render/child_view_region.h"
#include "render/page_painter.h"
#include "script/command_table.h"
#include "script/commands.h"
#include "script/compiler.h"

namespace ksx {
namespace {

constexpr std::string_view kMagicWord = "Kestrelix";
// What a file that is no document shows: the reader's words for a document it cannot read.
constexpr const char* kNoDocumentMessage =
    "This file is corrupted or it was created for new version of KSX player.";

// Whether the bytes begin with a string holding the magic word, as the reader asks.
bool IsDocument(std::span<const uint8_t> bytes) {
  ByteReader in(bytes);
  const std::string magic = in.string();
  return in.ok() && magic.find(kMagicWord) != std::string::npos;
}

// The target size of a display-mode request.
WindowSize DisplayModeSize(int32_t mode) {
  switch (mode) {
    case 1: return {800, 600};
    case 2: return {960, 720};
    case 3: return {1024, 768};
    default: return {640, 480};
  }
}

void PostMessage(MessageLoop& loop, uint32_t id) {
  Message m;
  m.id = id;
  loop.post(std::move(m));
}

bool IsUserInput(InputKind kind) {
  switch (kind) {
    case InputKind::MouseMove:
    case InputKind::MouseDown:
    case InputKind::MouseUp:
    case InputKind::MouseDoubleClick:
    case InputKind::KeyDown:
    case InputKind::Text:
      return true;
    default:
      return false;
  }
}

}  // namespace

PlayerWindow::PlayerWindow(PlayerApp& app, PlayerServices& services, MessageLoop& loop)
    : app_(app), s_(services), loop_(loop), timers_(TimerParts(), pageChange_), pageChange_(ChangeParts(), timers_) {
  loop_.setSink(this);
  evaluator_.setOwner(this);
  RegisterCommands();
  interaction_ = std::make_unique<WindowInteraction>(*this, s_, loop_, fonts_);
  ConnectInteraction();
}

// The mouse, keys, edit boxes and fades take part in page changes and timer ticks.
void PlayerWindow::ConnectInteraction() {
  MouseRouter& router = interaction_->router();
  hooks_.resetInteraction = [&router](Page& page) { router.resetPage(page); };
  hooks_.rehover = [&router](Point p, uint32_t buttons) { router.move(p, buttons); };
  hooks_.objectRemoved = [&router](Page&, PageObject& object) { router.forgetObject(&object); };
  hooks_.fadeStep = [this](Page& page) {
    StepFades(this, page, [this](PageObject& object) { invalidate(BoundingRect(object), true); });
  };
  hooks_.copyEditBoxes = [this] {
    if (Page* page = doc_.pages.currentPage) StoreEditBoxesVariables(*page, *interaction_);
  };
  hooks_.editTextChanged = [this](PageObject& box) { EditBoxSetText(box, box.caption, *interaction_); };
  hooks_.focusEditBox = [this, &router](Page& page, PageObject& box) {
    EditBoxSelectAll(box, *interaction_);
    router.setFocusedEditBox(page, &box);
  };
}

PageTimers::Parts PlayerWindow::TimerParts() {
  return {loop_,
          doc_.pages,
          engine_,
          evaluator_.variables(),
          *this,
          hooks_,
          [this] { return s_.display.isVisible(); },
          [this] { return ReadClock(); },
          [this] { CloseNow(); },
          [this] { Reopen(); }};
}

PageChange::Parts PlayerWindow::ChangeParts() {
  return {loop_,
          doc_,
          engine_,
          evaluator_.variables(),
          *this,
          hooks_,
          s_.trace,
          [this] { notePageChange(); },
          [this] { return s_.display.isVisible(); },
          [this] { invalidateWindow(); },
          [this] { return app_.exeFileName; },
          [this](std::string_view caption) -> std::optional<std::filesystem::path> {
            const auto path = app_.resolve(app_.expandPath("<SrcDir>") + "\\" + doc_.pages.imagesFolderName + "\\" +
                                           std::string(caption));
            if (!path) return std::nullopt;
            return std::filesystem::path(*path);
          },
          [this](std::string_view what) { Unsupported(std::string(what)); }};
}

void PlayerWindow::RegisterCommands() {
  CommandDispatch& commands = engine_.commands();
  RegisterFlowCommands(commands);
  RegisterObjectCommands(commands);
  RegisterPageCommands(commands);
  RegisterWindowCommands(commands);
  RegisterTimingCommands(commands);
  RegisterSystemCommands(commands);
  RegisterAudioCommands(commands);
  RegisterImageCommands(commands);
}

void PlayerWindow::RunScriptText(std::string_view text, bool showMessages) {
  Script script;
  compile(script, text, showMessages, [this](const CompilerMessage& m) { message(m.text); });
  engine_.runScript(script, "");
}

PlayerWindow::~PlayerWindow() {
  loop_.setSink(nullptr);
  if (s_.instances) s_.instances->setNotify({});
}

void PlayerWindow::message(const std::string& text) {
  MessageBoxRequest box;
  box.title = std::filesystem::path(app_.exeFileName).stem().string();
  box.text = text;
  box.icon = MessageIcon::Warning;
  s_.dialogs.message(box);
}

void PlayerWindow::Unsupported(const std::string& what) {
  if (std::find(unsupportedSeen_.begin(), unsupportedSeen_.end(), what) != unsupportedSeen_.end()) return;
  unsupportedSeen_.push_back(what);
  s_.trace.record("unsupported", {{"what", what}});
}

bool PlayerWindow::Start(std::vector<std::string> args) {
  StartParameter start = ParseNewWindow(std::move(args));
  args_ = std::move(start.args);
  newWindowMode_ = start.newWindowMode;
  startPage_ = std::move(start.startPage);
  documentPath_ = args_.empty() ? std::string() : args_.front();
  startingUp_ = true;
  const bool opened = OpenPlayer();
  startingUp_ = false;
  return opened;
}

// A file named on the command line that is there but is no document says so before
// anything else; a name that is no file stays silent, as it may be an argument for
// the package's own project.
std::optional<std::vector<uint8_t>> PlayerWindow::ReadNamedDocument() {
  const auto path = app_.resolveArgument(documentPath_);
  if (!path) return std::nullopt;
  FileBytes file = ReadWholeFile(*path, kMaxDocumentFileBytes);
  if (file.error == FileError::Missing) return std::nullopt;
  if (!file) {
    const char* why = file.error == FileError::NotRegular ? "It is not a file."
                      : file.error == FileError::TooLarge ? "It is too large."
                                                          : "It cannot be read.";
    message("Cannot Open " + documentPath_ + "\n" + why);
    return std::nullopt;
  }
  if (!IsDocument(file.bytes)) {
    message(kNoDocumentMessage);
    return std::nullopt;
  }
  return std::move(file.bytes);
}

bool PlayerWindow::OpenPlayer() {
  const std::optional<std::vector<uint8_t>> named =
      documentPath_.empty() ? std::nullopt : ReadNamedDocument();
  PackageLookup package = ReadPackageFile(app_.exePath);
  // The player always runs as a package; without its trailer nothing starts, not even
  // a document named on the command line. Started by the desktop for a document, the
  // player runs that document alone, and only its own failure is told.
  if (!package.ok()) {
    if (app_.documentStandsAlone && !documentPath_.empty()) return named && OpenDocumentBytes(*named);
    message(package.message);
    return false;
  }
  oneInstance_ = package.oneInstance;
  instanceId_ = package.instanceId;
  if (s_.instances && oneInstance_ && !newWindowMode_ &&
      s_.instances->acquire(instanceId_) == InstanceLock::Held) {
    InstanceRequest request;
    request.sender = app_.exeFileName;
    for (const std::string& a : args_) {
      // The running instance has another working folder: hand over whole paths.
      std::error_code ec;
      const auto absolute = std::filesystem::absolute(a, ec);
      request.args.push_back(!ec && std::filesystem::exists(absolute, ec) ? absolute.string() : a);
    }
    if (s_.instances->send(instanceId_, request)) {
      handedOver_ = true;
      return false;
    }
  }
  // A document named on the command line wins when it opens; otherwise the package's
  // own project runs.
  if (named && OpenDocumentBytes(*named)) return true;
  return ReadDocumentBytes(package.project);
}

bool PlayerWindow::ReadDocumentBytes(std::span<const uint8_t> bytes) {
  ReadOptions options;
  options.privateTempFolder = app_.privateTempFolder();
  options.startingUp = startingUp_;
  options.message = [this](const std::string& text) { message(text); };
  const ReadOutcome outcome = ReadDocument(bytes, doc_, options);
  loadFailed_ = outcome.loadFailed;
  if (outcome.closeNow) CloseNow();
  if (outcome.requestClose) RequestClose();
  return !loadFailed_;
}

bool PlayerWindow::OpenDocument(const std::string& documentPath) {
  const auto path = app_.resolve(documentPath);
  return path && OpenDocumentFile(*path);
}

bool PlayerWindow::OpenDocumentFile(const std::string& path) {
  const FileBytes file = ReadWholeFile(path, kMaxDocumentFileBytes);
  return file && OpenDocumentBytes(file.bytes);
}

bool PlayerWindow::OpenDocumentBytes(std::span<const uint8_t> bytes) {
  notePageChange();
  if (!startingUp_) {
    doc_.pages.ResetPageState(this);
    KillPageTimers();
    RemoveInstalledFonts();
  }
  // Runs of the old project's scripts end at their next statement, and nothing still
  // waiting for the old objects may reach the new ones.
  engine_.releaseAllRuns();
  deletions_.clear();
  ++documentEpoch_;
  pageChange_.documentReplaced();
  interaction_->router().resetAll();
  for (int32_t id = kFirstFrameTimer; id <= kLastFrameTimer; ++id) loop_.killTimer(id);
  loop_.killTimer(kTimerEffects);
  loop_.killTimer(kTimerEnterScript);
  return ReadDocumentBytes(bytes);
}

void PlayerWindow::KillPageTimers() {
  timers_.cancelPending();
  timers_.killScriptTimers(false);
}

double PlayerWindow::windowMetric(WindowMetric metric) {
  return WindowMetricValue(metric, s_.display, interaction_->heldButtons());
}

void PlayerWindow::InitWindow() {
  const DocumentSettings& s = doc_.settings;
  Display& d = s_.display;
  ApplyDisplayMode();
  variables().setText("CBK_AppFileName", app_.exeFileName);
  LoadProjectCursors(interaction_->cursorTable(), doc_.pages.embeddedFiles, app_);

  WindowStyle style;
  style.caption = s.showCaption != 0;
  style.minimizeBox = s.minimizeBox != 0;
  style.maximizeBox = s.maximizeBox != 0;
  style.sizing = style.caption && s.resizable != 0;
  d.setStyle(style);
  d.setClientSize({std::max(s.pageWidth, 1), std::max(s.pageHeight, 1)});
  d.setZOrder(s.desktopMode ? ZOrder::Bottom : s.alwaysOnTop != 0 ? ZOrder::Topmost : ZOrder::Normal);
  PlaceWindow();
  d.setTitle(s.title);
  d.setOutline(ApplyWindowShape(doc_.pages, s.showCaption, s.windowShape, s.pageWidth, s.pageHeight));

  if (!startPage_.empty()) doc_.pages.GoToPageNamed(startPage_, true, nullptr);
  if (s_.changeProcessPriority && s.processPriority != 1) {
    // Raising priority needs privileges; a refusal leaves the process as it is.
    setpriority(PRIO_PROCESS, 0, s.processPriority == 0 ? -5 : 19);
  }
  if (s.kioskMode != 0) {
    d.grabKeyboard(true);
    d.inhibitScreenSaver(true);
    kioskActive_ = true;
  }
  d.show();
  if (deferredMove_) PostMessage(loop_, PM_DEFERREDMOVE);
  pageChange_.pageStarted();
  timers_.fillClockObjects();
  invalidateWindow();
  PublishArguments();
  // Requests arrive on the channel's own thread: note them and wake the loop, which
  // takes them on its thread (PollActivation).
  if (s_.instances)
    s_.instances->setNotify([this] {
      activationPending_ = true;
      s_.display.wake();
    });
  pageChange_.enterPage(10);
  loop_.setTimer(kTimerClock, 500);
}

void PlayerWindow::ApplyDisplayMode() {
  DocumentSettings& s = doc_.settings;
  if (s.displayModeRequest == 0) return;
  const WindowSize target = DisplayModeSize(s.displayMode);
  const WindowSize screen = s_.display.screenSize();
  if (screen.width != target.width && (s.displayModeForced || screen.width >= target.width))
    displayModeChanged_ = s_.display.setFullScreenMode(target);
  if (!displayModeChanged_) s.displayModeRequest = 0;
}

void PlayerWindow::PlaceWindow() {
  const DocumentSettings& s = doc_.settings;
  Display& d = s_.display;
  Point at = CentredPosition();
  if (s.rememberPosition != 0) {
    const int32_t x = s_.profile.getInt(s.profileSection, "X", -1);
    const int32_t y = s_.profile.getInt(s.profileSection, "Y", -1);
    if (x >= 0 && y >= 0) at = {x, y};
  }
  // The top-left corner is applied once the window shows, as the system would
  // otherwise place a new window there by its own rules.
  if (at == Point{0, 0})
    deferredMove_ = at;
  else
    d.setPosition(at);
}

Point PlayerWindow::CentredPosition() const {
  const Display& d = s_.display;
  const FrameExtents frame = d.frameExtents(d.style());
  const WindowSize client = d.clientSize();
  const WindowSize screen = d.screenSize();
  const int32_t width = client.width + frame.width();
  const int32_t height = client.height + frame.height();
  return {(screen.width - width) / 2, (screen.height - height) / 2};
}

void PlayerWindow::PublishArguments() {
  for (const auto& [name, value] : PublishedArguments(args_)) variables().setText(name, value);
  if (PageObject* o = engine_.findObject("CBK_CMDLINE", true)) runScript(o->script(2), *doc_.pages.PageOf(o), o);
}

void PlayerWindow::RequestClose() {
  if (closed_) return;
  if (PageObject* exitObject = doc_.pages.masterLayer->find("CBK_EXIT", false)) {
    SetHidden(this, *doc_.pages.masterLayer, *exitObject, 0, false);
    // Before the script: it may delete its own object while it waits.
    loop_.invalidate(exitObject->rect.inflate(1));
    runScript(exitObject->script(2), *doc_.pages.masterLayer, exitObject);
    return;
  }
  CloseNow();
}

void PlayerWindow::CloseNow() {
  if (closed_) return;
  closed_ = true;
  engine_.stopAllScripts();
  if (Page* page = doc_.pages.currentPage) closePage(*page);
  const DocumentSettings& s = doc_.settings;
  if (s.rememberPosition != 0) {
    const Point at = s_.display.position();
    s_.profile.setInt(s.profileSection, "X", at.x);
    s_.profile.setInt(s.profileSection, "Y", at.y);
  }
  if (kioskActive_) {
    s_.display.inhibitScreenSaver(false);
    s_.display.grabKeyboard(false);
    kioskActive_ = false;
  }
  if (displayModeChanged_) s_.display.restoreMode();
  RemoveInstalledFonts();
  loop_.killAllTimers();
  s_.trace.record("exit");
  loop_.quit();
}

void PlayerWindow::onMessage(Message m) {
  switch (m.id) {
    case PM_DEFERREDMOVE:
      if (deferredMove_) s_.display.setPosition(*deferredMove_);
      deferredMove_.reset();
      break;
    case PM_RUNSCRIPTTEXT:
      RunScriptText(m.text, m.wParam != 0);
      break;
    case PM_OPENLINK:
      OpenLink(app_.lastLink);
      break;
    case PM_DELETEOBJECT:
      DeleteObjectNow(m);
      break;
    default:
      break;
  }
}

void PlayerWindow::PollActivation() {
  if (activationPending_.exchange(false)) TakeInstanceRequests();
}

void PlayerWindow::TakeInstanceRequests() {
  if (!s_.instances) return;
  while (auto request = s_.instances->takeRequest()) {
    // Another program's player shares the identifier only by accident.
    if (request->sender != app_.exeFileName) continue;
    s_.display.activate();
    args_ = request->args;
    PublishArguments();
    if (args_.empty()) continue;
    const auto path = app_.resolveArgument(args_.front());
    if (!path || !IsDocument(ReadWholeFile(*path, kMaxDocumentFileBytes).bytes)) continue;
    if (Page* page = doc_.pages.currentPage) runScript(page->exitScript, *page, nullptr);
    reopenPath_ = *path;
    reopenLocal_ = true;
    reopenPage_.clear();
    scriptRunning_ = false;
    loop_.setTimer(kTimerReopen, 100);
  }
}

void PlayerWindow::Reopen() {
  engine_.clearStopRequest();
  if (reopenPath_.empty()) return;
  if (hooks_.prepareTransition && doc_.pages.currentPage) hooks_.prepareTransition(*doc_.pages.currentPage);
  loop_.killTimer(kTimerReopen);
  if (!(reopenLocal_ ? OpenDocumentFile(reopenPath_) : OpenDocument(reopenPath_))) return;
  KillPageTimers();
  if (!reopenPage_.empty()) doc_.pages.GoToPageNamed(reopenPage_, true, nullptr);
  pageChange_.pageStarted();
  if (!hooks_.transitionPlaying || !hooks_.transitionPlaying()) invalidateWindow();
  pageChange_.enterPage(1);
  if (!engine_.stopRequested()) {
    reopenPath_.clear();
    reopenPage_.clear();
  }
  scriptRunning_ = false;
}

void PlayerWindow::onInput(const InputEvent& event) {
  // The user did something: an idle page timer does not fire.
  if (IsUserInput(event.kind)) timers_.cancelIfIdle();
  if (interaction_->onInput(event)) return;
  switch (event.kind) {
    case InputKind::CloseRequest:
      RequestClose();
      break;
    case InputKind::KeyDown:
      if (event.key == vk::kEscape) RequestClose();
      break;
    case InputKind::Exposed:
    case InputKind::Resized:
      loop_.invalidate({0, 0, doc_.settings.pageWidth, doc_.settings.pageHeight});
      break;
    default:
      break;
  }
}

void PlayerWindow::onPaint(const Rect& clip) {
  const int32_t w = std::max(doc_.settings.pageWidth, 1), h = std::max(doc_.settings.pageHeight, 1);
  if (client_.width != w || client_.height != h) {
    client_.width = w;
    client_.height = h;
    client_.pixels.assign(size_t(w) * size_t(h), 0xFFFFFFFFu);
  }
  const Rect client{0, 0, w, h};
  const Rect area = clip.intersect(client);
  if (area.isEmpty()) return;
  Canvas canvas(client_);
  canvas.setClip(Region(area));
  DrawContext context{canvas, fonts_, [this](std::string_view what) { Unsupported(std::string(what)); }};
  PaintPage(doc_, context, client);
  interaction_->paintOverlay(canvas);
  s_.display.present(client_, area);
}

void PlayerWindow::onTimer(int32_t id) {
  if (id == kTimerBubble) return interaction_->onBubbleTimer();
  timers_.onTimer(id);
}

void PlayerWindow::onObjectTimer(const ObjectKey& key) { loop_.killObjectTimer(key); }

void PlayerWindow::closePage(Page& page) { pageChange_.closePage(page); }
void PlayerWindow::releaseBackgroundCache(Page& page) { page.cachedBackground.reset(); }

void PlayerWindow::resetTransientState(Page& page) {
  page.cachedBackground.reset();
  if (hooks_.resetInteraction) hooks_.resetInteraction(page);
}

void PlayerWindow::startFrameTimer(PageObject& animation) { timers_.startFrameTimer(animation, StartInterval(animation)); }

// Fades, hosted windows and media arrive with their own parts; until then there is
// nothing of that kind to end, show or move.
void PlayerWindow::cancelFade(Page& page, PageObject& object) { CancelFade(page, object); }
void PlayerWindow::showHostedWindows(Page&, PageObject&, bool) {}
void PlayerWindow::moveHostedWindows(Page&, PageObject&) {}

// Object scripts run as their object, page scripts as their page.
void PlayerWindow::runScript(const Script& script, Page& page, PageObject* owner) {
  if (script.empty()) return;
  scriptRunning_ = true;
  engine_.runScript(script, owner ? owner->name : page.name);
  scriptRunning_ = engine_.running();
}

void PlayerWindow::invalidate(const Rect& rect, bool) { loop_.invalidate(rect); }

void PlayerWindow::invalidateWindow() { loop_.invalidate({0, 0, doc_.settings.pageWidth, doc_.settings.pageHeight}); }

PumpResult PlayerWindow::pumpMessages() {
  pageChangeFlag_ = false;
  const LoopResult result = loop_.pumpPending();
  if (IsEnding(result) || closed_) return PumpResult::Quit;
  return pageChangeFlag_ ? PumpResult::PageChanged : PumpResult::Continue;
}

PumpResult PlayerWindow::pumpFor(int64_t ms) {
  pageChangeFlag_ = false;
  const int64_t now = loop_.now();
  const int64_t until = ms > kNeverMs - now ? kNeverMs : now + std::max<int64_t>(ms, 0);
  const LoopResult result =
      loop_.run(until, [this] { return pageChangeFlag_ || engine_.stopRequested() || closed_; });
  if (IsEnding(result) || closed_) return PumpResult::Quit;
  return pageChangeFlag_ ? PumpResult::PageChanged : PumpResult::Continue;
}

bool PlayerWindow::askYesNo(std::string_view text) {
  MessageBoxRequest box;
  box.title = std::filesystem::path(app_.exeFileName).stem().string();
  box.text = text;
  box.buttons = MessageButtons::YesNo;
  box.icon = MessageIcon::Question;
  return s_.dialogs.message(box) == MessageResult::Yes;
}

void PlayerWindow::setTimer(int32_t id, int32_t ms) { loop_.setTimer(id, ms); }
void PlayerWindow::killTimer(int32_t id) { loop_.killTimer(id); }

void PlayerWindow::setDeferredAction(DeferredAction action, std::string target, int64_t delayMs) {
  timers_.setPending(action == DeferredAction::Exit ? PendingAction::Exit : PendingAction::ChangePage,
                     std::move(target), delayMs);
}

void PlayerWindow::playAnimation(PageObject& animation) {
  const GifAnimation* gif = animation.run.animation.get();
  if (!gif || animation.param2 < 0 || size_t(animation.param2) >= gif->frames.size()) return;
  timers_.startFrameTimer(animation, FrameInterval(FrameDelay(*gif, size_t(animation.param2)), animation.option4));
}

void PlayerWindow::windowCommand(WindowCommand command) {
  switch (command) {
    case WindowCommand::Maximize: s_.display.maximize(); break;
    case WindowCommand::Minimize: s_.display.minimize(); break;
    case WindowCommand::Restore: s_.display.restore(); break;
    case WindowCommand::Center:
      deferredMove_.reset();
      s_.display.setPosition(CentredPosition());
      break;
    case WindowCommand::AlwaysOnTop: s_.display.setZOrder(ZOrder::Topmost); break;
    case WindowCommand::NotAlwaysOnTop: s_.display.setZOrder(ZOrder::Normal); break;
  }
}

int32_t PlayerWindow::messageBox(const ScriptMessageBox& box) {
  MessageBoxRequest request;
  request.title = box.caption;
  request.text = box.text;
  // The system's numbering of button sets; other values give OK.
  static constexpr MessageButtons kSets[] = {MessageButtons::Ok,          MessageButtons::OkCancel,
                                             MessageButtons::AbortRetryIgnore, MessageButtons::YesNoCancel,
                                             MessageButtons::YesNo,       MessageButtons::RetryCancel,
                                             MessageButtons::CancelTryContinue};
  const uint32_t set = box.style & 0xF;
  request.buttons = set < std::size(kSets) ? kSets[set] : MessageButtons::Ok;
  switch (box.style & 0xF0) {
    case 0x10: request.icon = MessageIcon::Error; break;
    case 0x20: request.icon = MessageIcon::Question; break;
    case 0x30: request.icon = MessageIcon::Warning; break;
    case 0x40: request.icon = MessageIcon::Information; break;
    default: break;
  }
  const int32_t buttons = ButtonCount(request.buttons);
  if ((box.style & 0x100) && buttons > 1) request.defaultButton = 1;
  if ((box.style & 0x200) && buttons > 2) request.defaultButton = 2;
  request.timeoutMs = int32_t(std::clamp<int64_t>(box.timeoutMs, 0, INT32_MAX));
  const MessageResult result = s_.dialogs.message(request);
  // The player ended while the box was open: no script goes on after it.
  if (loop_.ending()) engine_.stopAllScripts();
  switch (result) {
    case MessageResult::Ok: return kBoxOk;
    case MessageResult::Cancel: return kBoxCancel;
    case MessageResult::Abort: return kBoxAbort;
    case MessageResult::Retry: return kBoxRetry;
    case MessageResult::Ignore: return kBoxIgnore;
    case MessageResult::Yes: return kBoxYes;
    case MessageResult::No: return kBoxNo;
    case MessageResult::TryAgain: return kBoxTryAgain;
    case MessageResult::Continue: return kBoxContinue;
    case MessageResult::TimedOut: return kBoxTimedOut;
  }
  return kBoxTimedOut;
}

void PlayerWindow::openDocumentLater(std::string path, std::string page) {
  reopenPath_ = std::move(path);
  reopenLocal_ = false;
  reopenPage_ = std::move(page);
  scriptRunning_ = false;
  loop_.setTimer(kTimerReopen, 100);
}

// A second player is not waited for, so like every launch that did not wait it gives
// 0, started or not.
uint32_t PlayerWindow::startPlayer(std::string path, std::string parameters) {
  LaunchRequest request;
  request.mode = LaunchMode::Player;
  request.path = app_.exePath;
  const auto document = app_.resolve(path);
  request.arguments = PlayerArguments(app_.childOptions, document ? *document : path, parameters);
  request.target = std::move(path);
  request.params = std::move(parameters);
  const LaunchResult result = s_.launcher.launch(request);
  if (!result.started) {
    const std::string error = LaunchErrorMessage(result.errorCode, request.target);
    if (!error.empty()) message(error);
  }
  return 0;
}

void PlayerWindow::deleteObjectLater(PageObject& object) {
  Page* page = doc_.pages.PageOf(&object);
  // Marked once: a second DeleteObject before the first is carried out does nothing.
  if (!page || !deletions_.insert(&object).second) return;
  Message m;
  m.id = PM_DELETEOBJECT;
  m.data = ObjectDeletion{page, &object, documentEpoch_};
  loop_.post(std::move(m));
}

void PlayerWindow::DeleteObjectNow(const Message& m) {
  const auto* deletion = std::any_cast<ObjectDeletion>(&m.data);
  if (!deletion || deletion->epoch != documentEpoch_) return;
  deletions_.erase(deletion->object);
  // The page may have lost the object meanwhile; then there is nothing to do.
  Page* page = doc_.pages.PageOf(deletion->object);
  if (page != deletion->page) return;
  const auto at = std::find_if(page->objects.begin(), page->objects.end(),
                               [&](const auto& held) { return held.get() == deletion->object; });
  PageObject& object = **at;
  loop_.invalidate(object.rect.inflate(1));
  engine_.releaseObject(object);
  if (object.kind == ObjectKind::AnimatedGif) timers_.stopFrameTimer(object);
  loop_.killObjectTimers(&object);
  if (hooks_.objectRemoved) hooks_.objectRemoved(*page, object);
  page->objects.erase(at);
}

std::optional<std::string> PlayerWindow::readTextFile(std::string_view path) {
  const auto resolved = app_.resolve(path);
  if (!resolved) return std::nullopt;
  const FileBytes file = ReadWholeFile(*resolved, ExpressionEvaluator::kMaxTextLength);
  if (!file) return std::nullopt;
  return std::string(file.bytes.begin(), file.bytes.end());
}

void PlayerWindow::focusEditBox(PageObject& box) {
  Page* page = doc_.pages.PageOf(&box);
  if (page && hooks_.focusEditBox) hooks_.focusEditBox(*page, box);
}

void PlayerWindow::editTextChanged(PageObject& box) {
  if (hooks_.editTextChanged) hooks_.editTextChanged(box);
}

void PlayerWindow::OpenLink(const std::string& text) {
  const Link link = ParseLink(text);
  switch (link.kind) {
    case LinkKind::Page:
      pageChange_.changePage(link.pageKind, link.rest);
      break;
    case LinkKind::Script: {
      CPageManager& pages = doc_.pages;
      PageObject* object = link.rest.find("::", 1) != std::string::npos ? pages.FindObject(link.rest)
                           : pages.currentPage                           ? pages.currentPage->find(link.rest, true)
                                                                         : nullptr;
      if (object) runScript(object->script(2), *pages.PageOf(object), object);
      break;
    }
    case LinkKind::ScriptCode:
      RunScriptText(link.rest, link.showMessages);
      break;
    case LinkKind::None:
      break;
  }
}

// Headless runs repeat exactly: their clock objects show a fixed day, Monday 1 January
// 2001, from midnight on, in the neutral language.
ClockReading PlayerWindow::ReadClock() const {
  ClockReading reading;
  if (loop_.isVirtual()) {
    constexpr time_t kHeadlessStart = 978307200;  // 2001-01-01 00:00:00 UTC
    const time_t at = kHeadlessStart + time_t(loop_.now() / 1000);
    gmtime_r(&at, &reading.time);
    return reading;
  }
  const time_t now = std::time(nullptr);
  localtime_r(&now, &reading.time);
  reading.userLocale = true;
  return reading;
}

}  // namespace ksx
