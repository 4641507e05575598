#pragma once
// The player's side of running scripts: what the engine and the expression functions
// ask of the window (repaints, pumping messages while a script waits, boxes, window
// and object metrics), and what the command families share — script runs by their
// owner, message boxes, program starts, file copies and reads, and the one report of
// what this player does not do yet.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_host.h"

namespace ksx {

struct PlayerContext;
struct Page;
struct PageObject;
struct Script;

// A message box as scripts ask for it: the style bits of the system's message box
// select the buttons (low four bits), the icon (0x10 stop, 0x20 question, 0x30
// exclamation, 0x40 information) and the default button (0x100 second, 0x200 third).
struct ScriptMessageBox {
  std::string caption;
  std::string text;
  uint32_t style = 0;
  int64_t timeoutMs = 0;  // above 0: the box closes itself after that long
};

// The button a message box was closed with, numbered as the system numbers them.
inline constexpr int32_t kBoxOk = 1, kBoxCancel = 2, kBoxAbort = 3, kBoxRetry = 4, kBoxIgnore = 5, kBoxYes = 6,
                         kBoxNo = 7, kBoxTryAgain = 10, kBoxContinue = 11;
inline constexpr int32_t kBoxTimedOut = -1;

class ScriptBridge final : public ScriptHost {
 public:
  explicit ScriptBridge(PlayerContext& context) : p_(context) {}

  // Object scripts run as their object, page scripts as their page.
  void runScript(const Script& script, const Page& page, const PageObject* owner);
  // Compiles script text and runs it once without a current object (links, and text
  // code in the player's process hands over).
  void runScriptText(std::string_view text, bool showMessages);
  // Shows the box and returns the button (kBox...), or kBoxTimedOut.
  int32_t messageBox(const ScriptMessageBox& box);
  // Starts `target` in run mode 1–5 as click actions and Run do (options word,
  // waiting, error boxes); the launch's result number.
  uint32_t launch(int32_t mode, std::string_view target, std::string_view parameters);
  // RunKSD with NEW_WINDOW: a second player, not waited for; 0 started or not.
  uint32_t startPlayer(std::string path, std::string parameters);
  // Copies a file (document paths, macros expanded), making the missing folders of the
  // destination and replacing what is there; false when the copy failed.
  bool copyFile(std::string_view from, std::string_view to);
  // The whole content of a file (document path, macros expanded); none when unreadable.
  std::optional<std::string> readTextFile(std::string_view path);
  // Handles window messages for `ms` milliseconds (Pause, MoveTo); ends early when the
  // page or document changes, all scripts are stopped or the player closes.
  PumpResult pumpFor(int64_t ms);

  // ScriptHost
  CPageManager* pageManager() override;
  void invalidate(const Rect& rect, bool erase) override;
  void invalidateWindow() override;
  PumpResult pumpMessages() override;
  void notePageChange() override { pageChangeFlag_ = true; }
  bool askYesNo(std::string_view text) override;
  void closeWindow() override;

  // EvaluatorHost
  // The player's own warning box, titled with the program's name.
  void showMessage(std::string_view text) override;
  std::string expandPath(std::string_view text) override;
  // Traced once per run and name.
  void unsupported(std::string_view what) override;
  std::optional<std::string> resolveFile(std::string_view documentPath) override;
  std::string currentObject() override;
  double windowMetric(WindowMetric metric) override;
  double objectMetric(ObjectMetric metric, std::string_view objectName) override;
  double videoParam(std::string_view objectName, std::string_view param) override;
  std::optional<SystemVersion> systemVersion() override;
  std::optional<MemoryStatus> physicalMemory() override;
  // The machine is asked on first use: the speed takes a 50 ms busy wait.
  double processorMhz() override;
  std::string processorDescription() override;
  std::optional<std::string> songListItem(int64_t index) override;

 private:
  PumpResult pumpResult(bool ended) const;

  PlayerContext& p_;
  bool pageChangeFlag_ = false;
  std::vector<std::string> unsupportedSeen_;
};

}  // namespace ksx
