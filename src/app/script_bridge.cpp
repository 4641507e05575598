/*
 * Implements the engine's host by forwarding each request to a member of the PlayerContext:
 * engine, loop, session, services, app, songs or videos. Waiting for messages clears
 * pageChangeFlag_, runs the loop, and turns its outcome into a PumpResult through pumpResult,
 * where quitting outranks a page change. Message boxes and launches build requests for the
 * services and turn the answers into the numbers scripts see. Copies and reads refuse paths the
 * app cannot resolve. Machine facts are fixed values whenever the loop is virtual.
 */
#include "app/script_bridge.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "app/command_line.h"
#include "app/message_loop.h"
#include "app/object_metrics.h"
#include "app/player_song_list.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "app/player_services.h"
#include "app/project_session.h"
#include "app/system_facts.h"
#include "app/video_host.h"
#include "app/window_interaction.h"
#include "app/window_metrics.h"
#include "base/file_access.h"
#include "document/document.h"
#include "platform/processor_info.h"
#include "platform/run_request.h"
#include "script/compiler.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {
namespace {

// The stem drops both the folder and the extension, so "/opt/ksxplayer.exe" gives the title
// "ksxplayer".
std::string BoxTitle(const PlayerApp& app) { return std::filesystem::path(app.exeFileName).stem().string(); }

}  // namespace

void ScriptBridge::runScript(const Script& script, const Page& page, const PageObject* owner) {
  if (script.empty()) return;
  // The run is named after the owning object, or after the page when there is no owner.
  p_.engine.runScript(script, owner ? owner->name : page.name);
}

void ScriptBridge::runScriptText(std::string_view text, bool showMessages) {
  Script script;
  // Each compiler message is shown in the player's warning box; the compiled script then runs with
  // an empty name.
  compile(script, text, showMessages, [this](const CompilerMessage& m) { showMessage(m.text); });
  p_.engine.runScript(script, "");
}

CPageManager* ScriptBridge::pageManager() { return &p_.doc.pages; }

void ScriptBridge::invalidate(const Rect& rect, bool) { p_.loop.invalidate(rect); }

void ScriptBridge::invalidateWindow() {
  p_.loop.invalidate({0, 0, p_.doc.settings.pageWidth, p_.doc.settings.pageHeight});
}

PumpResult ScriptBridge::pumpResult(bool ended) const {
  // Quitting wins over a page change: an ended loop or a closed session gives Quit even when
  // pageChangeFlag_ is set.
  if (ended || p_.session.closed()) return PumpResult::Quit;
  return pageChangeFlag_ ? PumpResult::PageChanged : PumpResult::Continue;
}

PumpResult ScriptBridge::pumpMessages() {
  // The flag is cleared first so that only a page change noted during this pump counts.
  pageChangeFlag_ = false;
  return pumpResult(IsEnding(p_.loop.pumpPending()));
}

PumpResult ScriptBridge::pumpFor(int64_t ms) {
  pageChangeFlag_ = false;
  const int64_t now = p_.loop.now();
  // Guards the addition against overflow: when ms exceeds kNeverMs - now, the wait is kNeverMs. A
  // negative ms counts as 0, so with now 1000 and ms -5 the loop runs until 1000.
  const int64_t until = ms > kNeverMs - now ? kNeverMs : now + std::max<int64_t>(ms, 0);
  const LoopResult result = p_.loop.run(
      until, [this] { return pageChangeFlag_ || p_.engine.stopRequested() || p_.session.closed(); });
  return pumpResult(IsEnding(result));
}

std::optional<std::string> ScriptBridge::songListItem(int64_t index) {
  const std::vector<std::string>& entries = p_.songs.list().entries();
  // Indexes are 1-based. With three entries, index 3 gives entries[2], while 0 or 4 give nothing.
  if (index < 1 || uint64_t(index) > entries.size()) return std::nullopt;
  return entries[size_t(index - 1)];
}

void ScriptBridge::showMessage(std::string_view text) {
  MessageBoxRequest box;
  box.title = BoxTitle(p_.app);
  box.text = text;
  box.icon = MessageIcon::Warning;
  p_.services.dialogs.message(box);
}

bool ScriptBridge::askYesNo(std::string_view text) {
  MessageBoxRequest box;
  box.title = BoxTitle(p_.app);
  box.text = text;
  box.buttons = MessageButtons::YesNo;
  box.icon = MessageIcon::Question;
  return p_.services.dialogs.message(box) == MessageResult::Yes;
}

void ScriptBridge::closeWindow() { p_.session.CloseNow(); }

std::string ScriptBridge::expandPath(std::string_view text) { return p_.app.expandPath(text); }

void ScriptBridge::unsupported(std::string_view what) {
  // A linear scan over the names already reported, so each name is traced once per bridge.
  if (std::find(unsupportedSeen_.begin(), unsupportedSeen_.end(), what) != unsupportedSeen_.end()) return;
  unsupportedSeen_.emplace_back(what);
  p_.services.trace.record("unsupported", {{"what", what}});
}

int32_t ScriptBridge::messageBox(const ScriptMessageBox& box) {
  MessageBoxRequest request;
  request.title = box.caption;
  request.text = box.text;
  // The system's numbering of button sets; other values give OK.
  static constexpr MessageButtons kSets[] = {MessageButtons::Ok,          MessageButtons::OkCancel,
                                             MessageButtons::AbortRetryIgnore, MessageButtons::YesNoCancel,
                                             MessageButtons::YesNo,       MessageButtons::RetryCancel,
                                             MessageButtons::CancelTryContinue};
  // The low four bits pick the button set; a value of 7 or above falls back to OK.
  const uint32_t set = box.style & 0xF;
  request.buttons = set < std::size(kSets) ? kSets[set] : MessageButtons::Ok;
  static constexpr MessageIcon kIcons[] = {MessageIcon::None, MessageIcon::Error, MessageIcon::Question,
                                           MessageIcon::Warning, MessageIcon::Information};
  // Bits 4 to 7 pick the icon. Style 0x24 gives YesNo with the question icon, while an icon number
  // above 4 leaves the request's default icon.
  const uint32_t icon = (box.style & 0xF0) >> 4;
  if (icon < std::size(kIcons)) request.icon = kIcons[icon];
  const int32_t buttons = ButtonCount(request.buttons);
  // A default button is set only if the set has that many buttons. For style 0x304 (YesNo with
  // 0x300), 0x100 makes the default 1 and 0x200 is skipped because there are only two buttons.
  if ((box.style & 0x100) && buttons > 1) request.defaultButton = 1;
  if ((box.style & 0x200) && buttons > 2) request.defaultButton = 2;
  // Negative timeouts become 0 and very large ones INT32_MAX, so the narrowing cast cannot wrap.
  request.timeoutMs = int32_t(std::clamp<int64_t>(box.timeoutMs, 0, INT32_MAX));
  const MessageResult result = p_.services.dialogs.message(request);
  // The player ended while the box was open: no script goes on after it.
  if (p_.loop.ending()) p_.engine.stopAllScripts();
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
  // Reached only by a result outside the listed values.
  return kBoxTimedOut;
}

uint32_t ScriptBridge::launch(int32_t mode, std::string_view target, std::string_view parameters) {
  // Mode 5 starts another player on the expanded target; the parameters are passed through
  // unexpanded.
  if (mode == 5) return startPlayer(expandPath(target), std::string(parameters));
  LaunchRequest request;
  request.target = std::string(target);
  request.params = std::string(parameters);
  const std::string expanded = expandPath(target);
  // An expanded path the app cannot resolve is launched as written.
  const std::optional<std::string> resolved = resolveFile(expanded);
  request.path = resolved ? *resolved : expanded;
  if (mode == 1) {
    // Batch files are refused with an unsupported trace, returning 0 without launching.
    if (IsBatchFile(request.path)) {
      unsupported("batch file");
      return 0;
    }
    // The options word comes from the parameters after macro expansion.
    const RunOptions options = ParseRunOptions(expandPath(parameters));
    request.mode = LaunchMode::Program;
    // A program starts in its own folder, as the shell starts it.
    request.workingFolder = std::filesystem::path(request.path).parent_path().string();
    request.arguments = SplitCommandLine(options.programParameters);
    request.wait = options.wait;
    request.show = options.show;
    request.raise = options.raise;
    request.readyLimitMs = options.readyLimitMs;
    // While the launcher waits, the window still repaints.
    request.whileWaiting = [this] {
      p_.loop.paintNow();
      return !p_.loop.ending();
    };
  } else {
    // Mode 2 opens a folder, mode 4 uses OpenOther, and every other mode, 3 included, opens the
    // file.
    request.mode = mode == 2 ? LaunchMode::Folder : mode == 4 ? LaunchMode::OpenOther : LaunchMode::Open;
  }
  const LaunchResult result = p_.services.launcher.launch(request);
  if (!result.started) {
    // The launcher's own error text comes first; only when it is empty is a message built from the
    // error code.
    showMessage(result.errorText.empty() ? LaunchErrorMessage(result.errorCode, request.path) : result.errorText);
    return 0;
  }
  // An exit code is returned only for a launch that finished, such as one waited for; otherwise
  // the result is 0.
  return result.finished ? result.exitCode : 0;
}

uint32_t ScriptBridge::startPlayer(std::string path, std::string parameters) {
  LaunchRequest request;
  request.mode = LaunchMode::Player;
  request.path = p_.app.exePath;
  // The child gets the resolved document path when there is one, and the path as given otherwise.
  const auto document = p_.app.resolve(path);
  request.arguments = PlayerArguments(p_.app.childOptions, document ? *document : path, parameters);
  request.target = std::move(path);
  request.params = std::move(parameters);
  const LaunchResult result = p_.services.launcher.launch(request);
  if (!result.started) {
    const std::string error = LaunchErrorMessage(result.errorCode, request.target);
    // No box is shown when no message exists for the error code.
    if (!error.empty()) showMessage(error);
  }
  return 0;
}

bool ScriptBridge::copyFile(std::string_view from, std::string_view to) {
  const auto source = p_.app.resolve(from);
  const auto destination = p_.app.resolve(to);
  // If either path cannot be resolved, nothing is copied.
  if (!source || !destination) return false;
  namespace fs = std::filesystem;
  const fs::path target(*destination);
  std::error_code ec;
  // A folder that cannot be made shows as the copy's own failure.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  return CopyRegularFile(*source, *destination, kMaxCopiedFileBytes);
}

std::optional<std::string> ScriptBridge::readTextFile(std::string_view path) {
  const auto resolved = p_.app.resolve(path);
  if (!resolved) return std::nullopt;
  // The read is capped at the evaluator's longest text, and the bytes become the string unchanged.
  const FileBytes file = ReadWholeFile(*resolved, ExpressionEvaluator::kMaxTextLength);
  if (!file) return std::nullopt;
  return std::string(file.bytes.begin(), file.bytes.end());
}

std::optional<std::string> ScriptBridge::resolveFile(std::string_view documentPath) {
  return p_.app.resolve(documentPath);
}

std::string ScriptBridge::currentObject() { return p_.engine.currentObject(); }

double ScriptBridge::windowMetric(WindowMetric metric) {
  return WindowMetricValue(metric, p_.services.display, p_.interaction.heldButtons());
}

double ScriptBridge::objectMetric(ObjectMetric metric, std::string_view objectName) {
  const PageObject* object = p_.engine.findObject(objectName, true);
  // An object that cannot be found gives 0 rather than an error.
  return object ? ObjectMetricValue(*object, metric) : 0;
}

double ScriptBridge::videoParam(std::string_view objectName, std::string_view param) {
  const PageObject* object = p_.engine.findObject(objectName, true);
  return object ? p_.videos.param(*object, param) : 0;
}

std::optional<SystemVersion> ScriptBridge::systemVersion() { return kReportedSystemVersion; }

std::optional<MemoryStatus> ScriptBridge::physicalMemory() {
  // A virtual loop reports the fixed headless figures instead of reading this machine.
  return p_.loop.isVirtual() ? kHeadlessMemory : ReadPhysicalMemory();
}

double ScriptBridge::processorMhz() {
  return p_.loop.isVirtual() ? kHeadlessProcessorMhz : ThisProcessor().speed();
}

std::string ScriptBridge::processorDescription() {
  return p_.loop.isVirtual() ? std::string(kHeadlessProcessorName) : ThisProcessor().name;
}

}  // namespace ksx
