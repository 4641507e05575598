#pragma once
// The player's main window, which is at the same time the loaded project: it owns
// the document, the variables and the command-line arguments, starts up from a
// package or a document, and handles the window's messages and timers.
#include <atomic>
#include <memory>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/message_loop.h"
#include "app/object_metrics.h"
#include "app/page_change.h"
#include "app/page_timers.h"
#include "app/player_app.h"
#include "app/player_hooks.h"
#include "app/player_services.h"
#include "base/pixels.h"
#include "document/document.h"
#include "document/page_host.h"
#include "render/fonts/font_cache.h"
#include "script/evaluator_host.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"
#include "script/script_host.h"

namespace ksx {

class WindowInteraction;

class PlayerWindow final : public MessageSink, public PageHost, public ScriptHost, public EvaluatorHost {
 public:
  PlayerWindow(PlayerApp& app, PlayerServices& services, MessageLoop& loop);
  ~PlayerWindow() override;

  // Start-up: `args` are the command-line arguments (the document first). False when
  // the player must not show a window: no project, or handed over to the running
  // instance (then `handedOver` is set).
  bool Start(std::vector<std::string> args);
  // Opens a document file into this window, replacing the project; false when it
  // cannot be opened or is not a document.
  bool OpenDocument(const std::string& documentPath);
  // Window initialisation: size, styles, position, title, outline, first page.
  void InitWindow();

  void PublishArguments();
  // The close box, Escape: a CBK_EXIT object on the master layer decides instead.
  void RequestClose();
  void CloseNow();

  // Takes the command lines other instances handed over; on the loop's thread.
  void PollActivation();

  bool closed() const { return closed_; }
  bool handedOver() const { return handedOver_; }
  Document& document() { return doc_; }
  VariableStore& variables() { return evaluator_.variables(); }
  ScriptEngine& engine() { return engine_; }
  // Random sources repeat from this seed (headless runs).
  void seedRandom(uint32_t seed) { evaluator_.seedRandom(seed); }
  const std::vector<std::string>& args() const { return args_; }
  const Surface32& clientArea() const { return client_; }
  // Where later parts (input routing, transitions, media, edit boxes) plug in.
  PlayerHooks& hooks() { return hooks_; }
  PageChange& pageChange() { return pageChange_; }
  PageTimers& timers() { return timers_; }

  // MessageSink
  void onMessage(Message message) override;
  void onInput(const InputEvent& event) override;
  void onPaint(const Rect& clip) override;
  void onTimer(int32_t id) override;
  void onObjectTimer(const ObjectKey& key) override;

  // PageHost: the run-time side of page changes; the kinds' own parts fill these in.
  void closePage(Page& page) override;
  void releaseBackgroundCache(Page& page) override;
  void resetTransientState(Page& page) override;
  void runScript(const Script& script, Page& page, PageObject* owner) override;
  void cancelFade(Page& page, PageObject& object) override;
  void setTimer(int32_t id, int32_t ms) override;
  void killTimer(int32_t id) override;
  void startFrameTimer(PageObject& object) override;
  void showHostedWindows(Page& page, PageObject& object, bool visible) override;
  void moveHostedWindows(Page& page, PageObject& object) override;

  // ScriptHost: what running scripts need of the window.
  CPageManager* pageManager() override { return &doc_.pages; }
  void invalidate(const Rect& rect, bool erase) override;
  void invalidateWindow() override;
  PumpResult pumpMessages() override;
  void notePageChange() override { pageChangeFlag_ = true; }
  void showMessage(std::string_view text) override { message(std::string(text)); }
  bool askYesNo(std::string_view text) override;
  void closeWindow() override { CloseNow(); }
  std::string expandPath(std::string_view text) override { return app_.expandPath(text); }
  void unsupported(std::string_view commandName) override { Unsupported(std::string(commandName)); }
  PageHost* pageHost() override { return this; }
  bool changePage(int32_t kind) override { return pageChange_.changePage(kind, {}); }
  bool goToPage(std::string_view name) override { return pageChange_.goToPageByCommand(name); }
  void setDeferredAction(DeferredAction action, std::string target, int64_t delayMs) override;
  void startScriptTimer(int32_t timerId, std::string objectName, int64_t delayMs) override {
    timers_.startScriptTimer(timerId, std::move(objectName), delayMs);
  }
  void playAnimation(PageObject& animation) override;
  void stopAnimation(PageObject& animation) override { timers_.stopFrameTimer(animation); }
  void windowCommand(WindowCommand command) override;
  void resizeWindow(int32_t width, int32_t height) override;
  void moveWindow(Point topLeft) override;
  uint32_t launch(int32_t mode, std::string_view target, std::string_view parameters) override;
  bool copyFile(std::string_view from, std::string_view to) override;
  bool installFont(std::string_view path) override;
  int32_t messageBox(const ScriptMessageBox& box) override;
  std::string documentTitle() override { return doc_.settings.title; }
  std::string lastFileName() override { return app_.lastFileName; }
  void openDocumentLater(std::string path, std::string page) override;
  uint32_t startPlayer(std::string path, std::string parameters) override;
  PumpResult pumpFor(int64_t ms) override;
  void deleteObjectLater(PageObject& object) override;
  std::optional<std::string> readTextFile(std::string_view path) override;
  void focusEditBox(PageObject& box) override;
  void editTextChanged(PageObject& box) override;

  // EvaluatorHost
  std::optional<std::string> resolveFile(std::string_view documentPath) override { return app_.resolve(documentPath); }
  std::string currentObject() override { return engine_.currentObject(); }
  double windowMetric(WindowMetric metric) override;
  std::optional<SystemVersion> systemVersion() override;
  std::optional<MemoryStatus> physicalMemory() override;
  double objectMetric(ObjectMetric metric, std::string_view objectName) override {
    const PageObject* object = engine_.findObject(objectName, true);
    return object ? ObjectMetricValue(*object, metric) : 0;
  }

 private:
  bool OpenPlayer();
  std::optional<std::vector<uint8_t>> ReadNamedDocument();
  bool OpenDocumentFile(const std::string& path);  // a path of this machine
  // Reads a document's bytes into this window, replacing the project; false when
  // they are not a document.
  bool OpenDocumentBytes(std::span<const uint8_t> bytes);
  bool ReadDocumentBytes(std::span<const uint8_t> bytes);
  void message(const std::string& text);
  void ApplyDisplayMode();
  void PlaceWindow();
  // Where the outer window stands centred on the screen.
  Point CentredPosition() const;
  // The fonts the project installed leave the player's fonts again.
  void RemoveInstalledFonts();
  void KillPageTimers();
  void TakeInstanceRequests();
  void Reopen();
  void Unsupported(const std::string& what);
  // Compiles script text and runs it once without a current object.
  void RunScriptText(std::string_view text, bool showMessages);
  void RegisterCommands();
  void ConnectInteraction();
  void OpenLink(const std::string& link);
  void DeleteObjectNow(const Message& message);
  ClockReading ReadClock() const;
  // What PM_DELETEOBJECT carries: the object, the page it was on, and the document.
  struct ObjectDeletion {
    Page* page = nullptr;
    PageObject* object = nullptr;
    uint64_t epoch = 0;
  };
  PageTimers::Parts TimerParts();
  PageChange::Parts ChangeParts();

  PlayerApp& app_;
  PlayerServices& s_;
  MessageLoop& loop_;
  Document doc_;
  ExpressionEvaluator evaluator_;
  ScriptEngine engine_{*this, evaluator_};
  PlayerHooks hooks_;
  // Each needs the other: the timers act through page changes, page changes stop timers.
  PageTimers timers_;
  PageChange pageChange_;
  bool pageChangeFlag_ = false;
  // Objects DeleteObject marked, and the document they belong to.
  std::set<const PageObject*> deletions_;
  uint64_t documentEpoch_ = 0;
  Surface32 client_;
  FontCache fonts_;
  std::vector<std::string> installedFonts_;  // paths of this machine, as handed to fonts_
  std::unique_ptr<WindowInteraction> interaction_;

  std::vector<std::string> args_;
  std::string documentPath_;
  std::string startPage_;
  bool newWindowMode_ = false;
  bool oneInstance_ = false;
  std::string instanceId_;
  bool startingUp_ = false;
  bool loadFailed_ = false;
  bool handedOver_ = false;
  bool closed_ = false;
  bool displayModeChanged_ = false;
  bool kioskActive_ = false;
  std::optional<Point> deferredMove_;
  std::string reopenPath_;
  bool reopenLocal_ = false;  // reopenPath_ is a path of this machine (another start's)
  std::string reopenPage_;
  bool scriptRunning_ = false;
  std::vector<std::string> unsupportedSeen_;
  std::atomic<bool> activationPending_ = false;
};

}  // namespace ksx
