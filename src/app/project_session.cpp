#include "app/project_session.h"

#include <algorithm>
#include <filesystem>

#include "app/command_line.h"
#include "app/message_loop.h"
#include "app/object_life.h"
#include "app/package_trailer.h"
#include "app/page_change.h"
#include "app/page_timers.h"
#include "app/player_app.h"
#include "app/backdrop.h"
#include "app/player_context.h"
#include "app/page_participant.h"
#include "app/player_services.h"
#include "app/script_bridge.h"
#include "app/window_interaction.h"
#include "app/window_placement.h"
#include "base/byte_reader.h"
#include "base/file_access.h"
#include "document/document_reader.h"
#include "document/object_operations.h"
#include "render/fonts/font_cache.h"
#include "script/script_engine.h"
#include "script/variable_store.h"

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

}  // namespace

struct ProjectSession::ObjectDeletion {
  Page* page = nullptr;
  PageObject* object = nullptr;
  uint64_t epoch = 0;
};

ProjectSession::~ProjectSession() {
  if (p_.services.instances) p_.services.instances->setNotify({});
}

bool ProjectSession::Start(std::vector<std::string> args) {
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
std::optional<std::vector<uint8_t>> ProjectSession::ReadNamedDocument() {
  const auto path = p_.app.resolveArgument(documentPath_);
  if (!path) return std::nullopt;
  FileBytes file = ReadWholeFile(*path, kMaxDocumentFileBytes);
  if (file.error == FileError::Missing) return std::nullopt;
  if (!file) {
    const char* why = file.error == FileError::NotRegular ? "It is not a file."
                      : file.error == FileError::TooLarge ? "It is too large."
                                                          : "It cannot be read.";
    p_.scripts.showMessage("Cannot Open " + documentPath_ + "\n" + why);
    return std::nullopt;
  }
  if (!IsDocument(file.bytes)) {
    p_.scripts.showMessage(kNoDocumentMessage);
    return std::nullopt;
  }
  return std::move(file.bytes);
}

bool ProjectSession::OpenPlayer() {
  const std::optional<std::vector<uint8_t>> named =
      documentPath_.empty() ? std::nullopt : ReadNamedDocument();
  PackageLookup package = ReadPackageFile(p_.app.exePath);
  // The player always runs as a package; without its trailer nothing starts, not even
  // a document named on the command line. Started by the desktop for a document, the
  // player runs that document alone, and only its own failure is told.
  if (!package.ok()) {
    if (p_.app.documentStandsAlone && !documentPath_.empty()) return named && OpenDocumentBytes(*named);
    p_.scripts.showMessage(package.message);
    return false;
  }
  oneInstance_ = package.oneInstance;
  instanceId_ = package.instanceId;
  InstanceChannel* instances = p_.services.instances;
  if (instances && oneInstance_ && !newWindowMode_ && instances->acquire(instanceId_) == InstanceLock::Held) {
    InstanceRequest request;
    request.sender = p_.app.exeFileName;
    for (const std::string& a : args_) {
      // The running instance has another working folder: hand over whole paths.
      std::error_code ec;
      const auto absolute = std::filesystem::absolute(a, ec);
      request.args.push_back(!ec && std::filesystem::exists(absolute, ec) ? absolute.string() : a);
    }
    if (instances->send(instanceId_, request)) {
      handedOver_ = true;
      return false;
    }
  }
  // A document named on the command line wins when it opens; otherwise the package's
  // own project runs.
  if (named && OpenDocumentBytes(*named)) return true;
  return ReadDocumentBytes(package.project);
}

bool ProjectSession::ReadDocumentBytes(std::span<const uint8_t> bytes) {
  ReadOptions options;
  options.privateTempFolder = p_.app.privateTempFolder();
  options.startingUp = startingUp_;
  options.message = [this](const std::string& text) { p_.scripts.showMessage(text); };
  const ReadOutcome outcome = ReadDocument(bytes, p_.doc, options);
  loadFailed_ = outcome.loadFailed;
  if (outcome.closeNow) CloseNow();
  if (outcome.requestClose) RequestClose();
  if (!loadFailed_) p_.backdrop.documentRead();
  return !loadFailed_;
}

bool ProjectSession::OpenDocument(const std::string& documentPath) {
  const auto path = p_.app.resolve(documentPath);
  return path && OpenDocumentFile(*path);
}

bool ProjectSession::OpenDocumentFile(const std::string& path) {
  const FileBytes file = ReadWholeFile(path, kMaxDocumentFileBytes);
  return file && OpenDocumentBytes(file.bytes);
}

bool ProjectSession::OpenDocumentBytes(std::span<const uint8_t> bytes) {
  p_.scripts.notePageChange();
  if (!startingUp_) {
    p_.doc.pages.ResetPageState(&p_.pageChange);
    KillPageTimers();
    RemoveInstalledFonts();
  }
  // Runs of the old project's scripts end at their next statement, and nothing still
  // waiting for the old objects may reach the new ones.
  p_.engine.releaseAllRuns();
  deletions_.clear();
  ++documentEpoch_;
  p_.pageChange.documentReplaced();
  p_.interaction.router().resetAll();
  for (int32_t id = kFirstFrameTimer; id <= kLastFrameTimer; ++id) p_.loop.killTimer(id);
  p_.loop.killTimer(kTimerEffects);
  p_.loop.killTimer(kTimerEnterScript);
  return ReadDocumentBytes(bytes);
}

void ProjectSession::KillPageTimers() {
  p_.timers.cancelPending();
  p_.timers.killScriptTimers(false);
}

void ProjectSession::PublishArguments() {
  for (const auto& [name, value] : PublishedArguments(args_)) p_.variables.setText(name, value);
  if (PageObject* o = p_.engine.findObject("CBK_CMDLINE", true))
    p_.scripts.runScript(o->script(2), *p_.doc.pages.PageOf(o), o);
}

void ProjectSession::RequestClose() {
  if (closed_) return;
  Page& layer = *p_.doc.pages.masterLayer;
  if (PageObject* exitObject = layer.find("CBK_EXIT", false)) {
    SetHidden(&p_.pageChange, layer, *exitObject, 0, false);
    // Before the script: it may delete its own object while it waits.
    p_.loop.invalidate(exitObject->rect.inflate(1));
    p_.scripts.runScript(exitObject->script(2), layer, exitObject);
    return;
  }
  CloseNow();
}

void ProjectSession::CloseNow() {
  if (closed_) return;
  closed_ = true;
  p_.engine.stopAllScripts();
  if (Page* page = p_.doc.pages.currentPage) p_.pageChange.closePage(*page);
  p_.placement.windowClosing();
  RemoveInstalledFonts();
  p_.loop.killAllTimers();
  p_.services.trace.record("exit");
  p_.loop.quit();
}

void ProjectSession::acceptInstanceRequests() {
  // Requests arrive on the channel's own thread: note them and wake the loop.
  if (p_.services.instances)
    p_.services.instances->setNotify([this] {
      activationPending_ = true;
      p_.services.display.wake();
    });
}

void ProjectSession::PollActivation() {
  if (activationPending_.exchange(false)) TakeInstanceRequests();
}

void ProjectSession::TakeInstanceRequests() {
  InstanceChannel* instances = p_.services.instances;
  if (!instances) return;
  while (auto request = instances->takeRequest()) {
    // Another program's player shares the identifier only by accident.
    if (request->sender != p_.app.exeFileName) continue;
    p_.services.display.activate();
    args_ = request->args;
    PublishArguments();
    if (args_.empty()) continue;
    const auto path = p_.app.resolveArgument(args_.front());
    if (!path || !IsDocument(ReadWholeFile(*path, kMaxDocumentFileBytes).bytes)) continue;
    if (Page* page = p_.doc.pages.currentPage) p_.scripts.runScript(page->exitScript, *page, nullptr);
    reopenPath_ = *path;
    reopenLocal_ = true;
    reopenPage_.clear();
    p_.loop.setTimer(kTimerReopen, 100);
  }
}

void ProjectSession::openDocumentLater(std::string path, std::string page) {
  reopenPath_ = std::move(path);
  reopenLocal_ = false;
  reopenPage_ = std::move(page);
  p_.loop.setTimer(kTimerReopen, 100);
}

void ProjectSession::reopen() {
  p_.engine.clearStopRequest();
  if (reopenPath_.empty()) return;
  PageParticipants& participants = p_.participants;
  if (p_.doc.pages.currentPage) participants.prepareTransition(*p_.doc.pages.currentPage);
  p_.loop.killTimer(kTimerReopen);
  if (!(reopenLocal_ ? OpenDocumentFile(reopenPath_) : OpenDocument(reopenPath_))) return;
  KillPageTimers();
  if (!reopenPage_.empty()) p_.doc.pages.GoToPageNamed(reopenPage_, true, nullptr);
  p_.pageChange.pageStarted();
  if (!participants.transitionPlaying()) p_.scripts.invalidateWindow();
  p_.pageChange.enterPage(1);
  if (!p_.engine.stopRequested()) {
    reopenPath_.clear();
    reopenPage_.clear();
  }
}

void ProjectSession::deleteObjectLater(PageObject& object) {
  Page* page = p_.doc.pages.PageOf(&object);
  // Marked once: a second DeleteObject before the first is carried out does nothing.
  if (!page || !deletions_.insert(&object).second) return;
  Message m;
  m.id = PM_DELETEOBJECT;
  m.data = ObjectDeletion{page, &object, documentEpoch_};
  p_.loop.post(std::move(m));
}

void ProjectSession::deleteObjectNow(const Message& m) {
  const auto* deletion = std::any_cast<ObjectDeletion>(&m.data);
  if (!deletion || deletion->epoch != documentEpoch_) return;
  deletions_.erase(deletion->object);
  // The page may have lost the object meanwhile; then there is nothing to do.
  Page* page = p_.doc.pages.PageOf(deletion->object);
  if (page != deletion->page) return;
  const auto at = std::find_if(page->objects.begin(), page->objects.end(),
                               [&](const auto& held) { return held.get() == deletion->object; });
  PageObject& object = **at;
  p_.loop.invalidate(object.rect.inflate(1));
  p_.engine.releaseObject(object);
  if (HasFrameTimer(object.kind)) p_.timers.stopFrameTimer(object);
  p_.loop.killObjectTimers(&object);
  p_.participants.each([&](PageParticipant& part) { part.objectRemoved(*page, object); });
  page->objects.erase(at);
  page->objectsRemoved();
}

bool ProjectSession::installFont(std::string_view path) {
  const auto file = p_.app.resolve(path);
  // The font library opens the file itself, and would wait on a FIFO for ever.
  if (!file || !IsRegularFile(*file) || !p_.fonts.addApplicationFont(*file)) return false;
  installedFonts_.push_back(*file);
  // Text in the new face looks different everywhere: paint everything again.
  p_.scripts.invalidateWindow();
  return true;
}

void ProjectSession::RemoveInstalledFonts() {
  if (installedFonts_.empty()) return;
  p_.fonts.removeApplicationFonts(installedFonts_);
  installedFonts_.clear();
  p_.scripts.invalidateWindow();
}

}  // namespace ksx
