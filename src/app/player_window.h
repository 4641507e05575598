#pragma once
// The player's main window, which is at the same time the loaded project: it owns
// the document, the variables and the command-line arguments, starts up from a
// package or a document, and handles the window's messages and timers.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/message_loop.h"
#include "app/player_app.h"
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

// Player timer ids the shell itself drives.
inline constexpr int32_t kTimerPending = 0;
inline constexpr int32_t kTimerClock = 600;
inline constexpr int32_t kTimerReopen = 999;
inline constexpr int32_t kTimerEnterScript = 105;


class PlayerWindow final : public MessageSink, public PageHost, public ScriptHost, public EvaluatorHost {
 public:
  PlayerWindow(PlayerApp& app, PlayerServices& services, MessageLoop& loop);
  ~PlayerWindow() override;

  // Start-up: `args` are the command-line arguments (the document first). False when
  // the player must not show a window: no project, or handed over to the running
  // instance (then `handedOver` is set).
  bool Start(std::vector<std::string> args);
  // Window initialisation: size, styles, position, title, outline, first page.
  void InitWindow();

  // Opens a document file into this window, replacing the project; false when it
  // cannot be opened or is not a document.
  bool OpenDocument(const std::string& documentPath);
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
  void notePageChange() override { pageChange_ = true; }
  void showMessage(std::string_view text) override { message(std::string(text)); }
  bool askYesNo(std::string_view text) override;
  void closeWindow() override { CloseNow(); }
  std::string expandPath(std::string_view text) override { return app_.expandPath(text); }
  void unsupported(std::string_view commandName) override { Unsupported(std::string(commandName)); }

  // EvaluatorHost
  std::optional<std::string> resolveFile(std::string_view documentPath) override { return app_.resolve(documentPath); }
  std::string currentObject() override { return engine_.currentObject(); }

 private:
  bool OpenPlayer();
  bool ReadDocumentBytes(std::span<const uint8_t> bytes);
  void message(const std::string& text);
  void PageStarted();
  void EnterPage(int64_t delayMs);
  void ApplyDisplayMode();
  void PlaceWindow();
  void KillPageTimers();
  void TakeInstanceRequests();
  void Reopen();
  void Unsupported(const std::string& what);
  // Compiles script text and runs it once without a current object.
  void RunScriptText(std::string_view text, bool showMessages);
  void RegisterCommands();

  PlayerApp& app_;
  PlayerServices& s_;
  MessageLoop& loop_;
  Document doc_;
  ExpressionEvaluator evaluator_;
  ScriptEngine engine_{*this, evaluator_};
  bool pageChange_ = false;
  Surface32 client_;
  FontCache fonts_;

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
  std::string reopenPage_;
  bool scriptRunning_ = false;
  std::vector<std::string> unsupportedSeen_;
  std::atomic<bool> activationPending_ = false;
};

}  // namespace ksx
