#pragma once
// The `Flash` objects of the pages: a movie of our own SWF player per shown object,
// loaded through the path resolver as its page starts and dropped when it is left,
// moved on by the message loop's clock, painted over its rectangle and first to get
// the mouse there. Script code a movie sends with fscommand("ksx", code) is queued and
// runs after the movie's own call has returned.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/page_participant.h"
#include "base/pixels.h"

namespace ksx {

namespace swf {
class SoundOutput;
class SwfPlayer;
}  // namespace swf

struct PlayerContext;

// While movies are shown: each moves on to the loop's time and is painted again.
inline constexpr int32_t kTimerFlash = 704;
// The installed player's major version scripts read ("playerversion"): the profile's
// FlashVersion, else this. Nothing is ever installed or upgraded.
inline constexpr int32_t kDefaultFlashVersion = 7;

class FlashHost final : public PageParticipant {
 public:
  // Registers with the context's participants.
  explicit FlashHost(PlayerContext& context);
  ~FlashHost() override;
  FlashHost(const FlashHost&) = delete;
  FlashHost& operator=(const FlashHost&) = delete;

  // The movie of an object with a host; null when it has none or its file is no movie.
  swf::SwfPlayer* movie(const PageObject& object);
  bool hosted(const PageObject& object) const { return hosts_.contains(&object); }
  // The `Flash` command: a lower-cased action word, or else a movie path to load.
  void act(PageObject& object, std::string_view action);
  // A `FlashGetProp` property by its lower-cased name; "" for names it does not know.
  std::string property(PageObject& object, std::string_view name);
  // The object's movie changed outside the clock (a frame set, a variable): paint it.
  void repaint(const PageObject& object);

  void onTimer();
  // Runs the oldest script text a movie queued.
  void runQueuedScript();

  // PageParticipant
  void startMasters(Page& page) override;
  void startObject(Page&, PageObject& object) override;
  void closeObject(Page&, PageObject& object) override;
  void objectRemoved(Page&, PageObject& object) override;
  void showHostedViews(Page&, PageObject& object, bool visible) override;
  void moveHostedViews(Page&, PageObject& object) override;
  void paintOver(Canvas& canvas) override;
  bool takeInput(const InputEvent& event) override;

 private:
  struct Host {
    std::string path;  // as the document or script gave it, macros expanded
    std::unique_ptr<swf::SwfPlayer> player;
    int64_t loadedMs = 0;  // the loop's time the movie's clock counts from
    bool shown = false;
    bool hideMenu = false;  // right clicks are swallowed
    // Kept by the host across movies loaded into it, as the control keeps them.
    bool loop = false;
    std::string quality;
    std::optional<uint32_t> background;  // 0xRRGGBB
    Surface32 frame;
  };

  void create(PageObject& object);
  // Loads into the host with its kept settings; a file that is no movie leaves it empty.
  void load(const PageObject& object, Host& host, std::string path);
  void destroy(const PageObject& object);
  // Keeps the clock running at the fastest shown movie's frame rate while any plays.
  void follow();

  PlayerContext& p_;
  std::map<const PageObject*, Host> hosts_;
  std::deque<std::string> queued_;
  std::unique_ptr<swf::SoundOutput> sound_;  // shared by every movie
  const PageObject* captured_ = nullptr;  // pressed inside its movie: gets the mouse until release
  int64_t timerPeriod_ = 0;               // 0: the timer is off
};

}  // namespace ksx
