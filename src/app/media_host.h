#pragma once
// The player's sound and media: the media engine, our MCI interpreter over it and the
// mix output, made when a document first uses media so that a start without media maps
// no decoder. It sends MCICommand strings and runs the MCI objects of the pages: opened
// and played as their page starts, closed when it is left.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "app/page_participant.h"
#include "base/pixels.h"

namespace ksx {

namespace media {
class MciLayer;
class MediaEngine;
class MixOutput;
class Speech;
}  // namespace media

struct PlayerContext;

// The player window's handle as media commands see it ("parent", "<This>").
inline constexpr int64_t kPlayerWindowHandle = 0x20010;
// While videos play in the window or anything is being said: shown pictures follow the
// sound and queued speech moves on to its next utterance.
inline constexpr int32_t kTimerMedia = 702;

class MediaHost final : public PageParticipant {
 public:
  // Registers with the context's participants.
  explicit MediaHost(PlayerContext& context);
  ~MediaHost() override;
  MediaHost(const MediaHost&) = delete;
  MediaHost& operator=(const MediaHost&) = delete;

  // One command string; the reply text, empty when the command failed or media cannot
  // be played here.
  std::string send(std::string_view command);
  // "play", "pause", "stop" or "close" (any case) on an MCI object; other words only open it.
  void operate(PageObject& object, std::string_view word);
  // A `media` trace line: a command reached an object (empty: the command interpreter).
  void traceCommand(std::string_view object, std::string_view command);
  // The media engine, made on first use; null when media cannot be played here.
  media::MediaEngine* engine();
  // Mixes up to the clock: a headless run calls it before its sound file is finished.
  void catchUp();

  // Starts the speech engine once; when it cannot speak here, says so once and keeps
  // every later speech command silent.
  void startSpeech();
  // Queues the text behind what is being said; nothing before startSpeech worked.
  void say(std::string_view text);
  // The started speech engine, or null.
  media::Speech* speech() { return speech_.get(); }
  // Says so when speech cannot work here (the media module does not load or not speak).
  void checkSpeech();
  void onTimer();
  // A device's posted notify completion arrived.
  void notified(const std::string& alias, int32_t code);

  // PageParticipant
  void startObject(Page&, PageObject& object) override;
  void closeObject(Page&, PageObject& object) override;
  void objectRemoved(Page&, PageObject& object) override;
  // Shown videos whose parent is the player window, over the page.
  void paintOver(Canvas& canvas) override;

 private:
  // Null when the media module cannot be loaded.
  media::MciLayer* mci();
  void tellNoSpeech();
  // Keeps the media timer running while it has something to move, and marks the shown
  // videos for repainting.
  void follow();

  PlayerContext& ctx_;
  std::unique_ptr<media::MixOutput> output_;
  std::unique_ptr<media::MediaEngine> engine_;
  std::unique_ptr<media::MciLayer> mci_;
  std::unique_ptr<media::Speech> speech_;
  bool loadFailed_ = false;
  bool speechDisabled_ = false;
  bool timerOn_ = false;
  // The last picture of each shown video and its conversion for painting.
  struct ShownPicture {
    std::shared_ptr<const Surface32> frame;
    std::shared_ptr<const PixelBuffer> picture;
  };
  std::map<std::string, ShownPicture> pictures_;
  // MCI objects whose device is open under their name.
  std::set<const PageObject*> open_;
};

}  // namespace ksx
