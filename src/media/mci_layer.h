#pragma once
// Our interpreter of the MCI command-string language over the media engine: the devices
// waveaudio, sequencer and avivideo / digitalvideo / mpegvideo, with the replies and
// time formats those devices give. Files that would be written (save, record, delete)
// are refused; names in double quotes are accepted.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "base/pixels.h"
#include "media/mci_time.h"
#include "media/media_engine.h"

namespace ksx::media {

// Error codes of the MCI string interface (0 is success).
namespace mcierr {
inline constexpr int32_t kUnrecognizedKeyword = 259;
inline constexpr int32_t kUnrecognizedCommand = 261;
inline constexpr int32_t kInvalidDeviceName = 263;
inline constexpr int32_t kMissingParameter = 273;
inline constexpr int32_t kUnsupportedFunction = 274;
inline constexpr int32_t kFileNotFound = 275;
inline constexpr int32_t kOutOfRange = 282;
inline constexpr int32_t kDuplicateAlias = 289;
inline constexpr int32_t kBadTimeFormat = 293;
inline constexpr int32_t kNoClosingQuote = 294;
inline constexpr int32_t kInvalidFile = 296;
inline constexpr int32_t kFilenameRequired = 304;
inline constexpr int32_t kMissingDeviceName = 292;
}  // namespace mcierr

// Completion codes a notify reports.
inline constexpr int32_t kMciNotifySuccessful = 1;
inline constexpr int32_t kMciNotifySuperseded = 2;
inline constexpr int32_t kMciNotifyAborted = 4;

struct MciReply {
  int32_t error = 0;  // 0: done
  std::string text;   // the reply; empty on errors
};

enum class MciDeviceType { WaveAudio, Sequencer, AviVideo, DigitalVideo, MpegVideo };

// What a video device shows: kept here, drawn by whoever hosts the view.
struct MciVideoView {
  Rect rect;                 // where it stands in its parent (destination)
  bool child = false;        // opened with style child
  int64_t parent = 0;        // the parent window handle it was opened with
  bool shown = false;        // hidden until play shows it, as the device does
  bool fullScreen = false;   // play ... fullscreen
  std::shared_ptr<const Surface32> frame;
};

class MciLayer {
 public:
  struct Callbacks {
    // Runs the message loop for a moment while "wait" waits; false ends the wait.
    std::function<bool()> pump;
    // A notify's completion (alias as opened, kMciNotify... code); posted, not run inside.
    std::function<void(const std::string& alias, int32_t code)> notify;
    // A document path (macros already expanded) to a file name; empty: not found.
    std::function<std::string(const std::string& path)> resolvePath;
  };

  MciLayer(MediaEngine& engine, Callbacks callbacks);
  ~MciLayer();  // closes every device

  // One command string, as MCICommand sends it.
  MciReply send(std::string_view command);
  // A command to one device, its name a value that is never parsed: `arguments` are
  // the words after the device name ("play", "Intro", "from 0").
  MciReply sendTo(std::string_view verb, std::string_view device, std::string_view arguments = {});
  // Opens `element` (a path, as a value) under `alias` with further words ("style child
  // parent 5", "type waveaudio").
  MciReply open(std::string_view element, std::string_view alias, std::string_view arguments = {});

  // Reports ended plays to their notify callbacks; call as time moves.
  void tick();
  // Whether a play's notify still waits for its end (someone must keep calling tick).
  bool notifyPending() const;
  void closeAll();

  bool isOpen(std::string_view alias) const;
  // The view of an open video device, with its current picture.
  std::optional<MciVideoView> view(std::string_view alias);
  std::vector<std::string> aliases() const;

  struct Device;
  struct Command;

 private:
  MciReply run(Command& command);
  MciReply doOpen(Command& c);
  MciReply doClose(Command& c);
  MciReply doSysinfo(Command& c);
  MciReply doPlay(Device& d, Command& c);
  MciReply doPause(Device& d, Command& c);
  MciReply doResume(Device& d, Command& c);
  MciReply doStop(Device& d, Command& c);
  MciReply doSeek(Device& d, Command& c);
  MciReply doStatus(Device& d, Command& c);
  MciReply doSet(Device& d, Command& c);
  MciReply doSetAudio(Device& d, Command& c);
  MciReply doPut(Device& d, Command& c);
  MciReply doWhere(Device& d, Command& c);
  MciReply doWindow(Device& d, Command& c);
  MciReply doCapability(Device& d, Command& c);
  MciReply doInfo(Device& d, Command& c);
  MciReply refuse(Command& c);
  Device* find(std::string_view alias) const;
  void endNotify(Device& d, int32_t code);
  void takeNotify(Device& d, const Command& c);
  MciReply finish(Device& d, const Command& c, MciReply reply);

  MediaEngine& engine_;
  Callbacks callbacks_;
  std::vector<std::unique_ptr<Device>> devices_;
  int64_t nextHandle_ = 0x10000;
};

std::string_view MciDeviceTypeName(MciDeviceType type);

}  // namespace ksx::media
