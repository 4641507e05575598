#pragma once
// The loaded project over the life of the window: start-up from the package or a
// document named on the command line, opening and replacing documents (at once, and
// on the reopen timer for RunKSD and other instances' requests), the command-line
// arguments scripts see, objects scripts delete, the fonts the project installs, and
// the ways the player ends.
#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ksx {

struct Message;
struct PageObject;
struct PlayerContext;

class ProjectSession {
 public:
  explicit ProjectSession(PlayerContext& context) : p_(context) {}
  ~ProjectSession();
  ProjectSession(const ProjectSession&) = delete;
  ProjectSession& operator=(const ProjectSession&) = delete;

  // Start-up: `args` are the command-line arguments (the document first). False when
  // the player must not show a window: no project, or handed over to the running
  // instance (then `handedOver` is set).
  bool Start(std::vector<std::string> args);
  // Opens a document file into the window, replacing the project; false when it
  // cannot be opened or is not a document.
  bool OpenDocument(const std::string& documentPath);
  // The arguments become CmdLineParam$[...] and the CBK_CMDLINE object runs.
  void PublishArguments();
  // The close box, Escape: a CBK_EXIT object on the master layer decides instead.
  void RequestClose();
  void CloseNow();

  // From now on other instances' requests wake the loop, which takes them on its
  // thread (PollActivation).
  void acceptInstanceRequests();
  void PollActivation();
  // RunKSD and click action 5: the document replaces this one on the reopen timer,
  // once every run has ended; `page` is shown first.
  void openDocumentLater(std::string path, std::string page);
  // Timer 999 while no script runs.
  void reopen();

  // DeleteObject: the object leaves its page when the window next handles its
  // messages (PM_DELETEOBJECT), unless the document was replaced meanwhile.
  void deleteObjectLater(PageObject& object);
  void deleteObjectNow(const Message& message);

  // Adds a font file (document path, macros expanded) to the player's fonts until the
  // document changes or the player closes; false when it is no font.
  bool installFont(std::string_view path);

  bool closed() const { return closed_; }
  bool handedOver() const { return handedOver_; }
  const std::vector<std::string>& args() const { return args_; }
  // The page the NEW_WINDOW parameter asked to start on; empty for the first page.
  const std::string& startPage() const { return startPage_; }

 private:
  bool OpenPlayer();
  std::optional<std::vector<uint8_t>> ReadNamedDocument();
  bool OpenDocumentFile(const std::string& path);  // a path of this machine
  // Reads a document's bytes into the window, replacing the project; false when
  // they are not a document.
  bool OpenDocumentBytes(std::span<const uint8_t> bytes);
  bool ReadDocumentBytes(std::span<const uint8_t> bytes);
  // The fonts the project installed leave the player's fonts again.
  void RemoveInstalledFonts();
  void KillPageTimers();
  void TakeInstanceRequests();

  // What PM_DELETEOBJECT carries: the object, the page it was on, and the document.
  struct ObjectDeletion;

  PlayerContext& p_;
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
  std::string reopenPath_;
  bool reopenLocal_ = false;  // reopenPath_ is a path of this machine (another start's)
  std::string reopenPage_;
  // Objects DeleteObject marked, and the document they belong to.
  std::set<const PageObject*> deletions_;
  uint64_t documentEpoch_ = 0;
  std::vector<std::string> installedFonts_;  // paths of this machine, as handed to the fonts
  std::atomic<bool> activationPending_ = false;
};

}  // namespace ksx
