#pragma once
// The `Video` objects: each gets a video window on first use, a medium of the media
// engine that the window's state machine drives (load, play, pause, stop, seek, rate,
// step, size, full screen, loop, mute, time format). The window's picture is shown in
// the object's place; timer 502 publishes the current video's position, and the end of
// a medium is posted before its end action runs.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/page_participant.h"
#include "base/geometry.h"

namespace ksx {

struct PlayerContext;
struct Message;

// While a video runs: its picture follows the sound and its end is noticed.
inline constexpr int32_t kTimerVideoFrames = 703;
// The end of a video's medium, posted to the window: wParam the window's serial number.
inline constexpr uint32_t PM_VIDEOEVENT = 0x0915;

enum class VideoState : int32_t { Stopped = 0, Paused = 1, Running = 2, Ended = 3, Empty = 4, Cued = 5, Closing = 6 };

class VideoHost final : public PageParticipant {
 public:
  // Registers with the context's participants.
  explicit VideoHost(PlayerContext& context);
  ~VideoHost() override;
  VideoHost(const VideoHost&) = delete;
  VideoHost& operator=(const VideoHost&) = delete;

  // A path with its macros expanded; empty asks the user for a file.
  void load(PageObject& video, const std::string& path);
  void play(PageObject& video);
  void pause(PageObject& video);  // toggles
  void stop(PageObject& video);
  void close(PageObject& video);
  // Milliseconds in the time format, frames in the frame format.
  void seek(PageObject& video, int64_t value, bool relative);
  void setRate(PageObject& video, double rate);
  void changeRate(PageObject& video, double change);
  double rate(PageObject& video);
  void resize(PageObject& video, int64_t width, int64_t height);
  // None: toggles.
  void setFullScreen(PageObject& video, std::optional<bool> on);
  void setLoop(PageObject& video, bool on);
  void setMuted(PageObject& video, bool muted);
  void setFrameFormat(PageObject& video, bool frames);
  void step(PageObject& video, bool forward);
  // getvideoparam: "fullscreen", "loop", "mute", "time" or "frame"; 0 without a window.
  double param(const PageObject& video, std::string_view name) const;
  std::optional<VideoState> state(const PageObject& video) const;

  void onFrameTimer();
  void onEvent(const Message& message);

  // PageParticipant
  void tick(const PageTick& tick) override;
  void objectRemoved(Page&, PageObject& object) override;
  // The page's videos go without a word: their objects may not outlive this.
  void resetPage(Page& page) override;
  void paintOver(Canvas& canvas) override;

  struct Window;

 private:
  Window* find(const PageObject& video) const;
  // The object's window, made on first use.
  Window& window(PageObject& video);
  bool open(Window& w, const std::string& path, bool grab);
  void run(Window& w);
  void stopMedia(Window& w);
  void runEvent(PageObject& video, int slot);
  void endReached(Window& w);
  void leaveFullScreen(Window& w);
  void updatePicture(Window& w);
  void reportError(int32_t code);
  void showPicture(Window& w, bool shown);
  void publishTotals(const Window& w);
  void publishPosition(Window& w);
  void clearVariables(bool totals);
  void setVariable(const char* name, double number, const std::string& text);
  void setVariable(const char* name, const std::string& text);
  void followFrames();
  void forget(PageObject& video);

  PlayerContext& ctx_;
  std::map<const PageObject*, std::unique_ptr<Window>> windows_;
  const PageObject* current_ = nullptr;  // whose position timer 502 publishes
  int64_t nextSerial_ = 1;
  bool framesOn_ = false;
};

}  // namespace ksx
