#pragma once
// What a windowed run uses of the desktop: the window, message boxes, the clipboard,
// sound and the arranging of started programs' windows. It lives in libksx_desktop.so
// (SDL2, X11 and what they pull in: Wayland, PulseAudio, ALSA, D-Bus), which only a
// windowed run loads; nothing here names those libraries.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ksx {

class AudioOut;
class Clipboard;
class Dialogs;
class Display;
class WindowArranger;

class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual Display& display() = 0;
  virtual Dialogs& dialogs() = 0;
  // None when the desktop offers no clipboard or no sound device.
  virtual Clipboard* clipboard() = 0;
  virtual AudioOut* audio() = 0;
  // None off X11.
  virtual WindowArranger* arranger() = 0;
  // Undoes the display mode, the keyboard grab and the screen-saver inhibition.
  virtual void undoDesktopChanges() = 0;
};

// Called while a message box is open, with the longest it may take (milliseconds):
// the player's loop keeps painting and ticking there.
using DesktopBoxPump = std::function<void(int32_t maxWaitMs)>;

struct DesktopModule {
  // A hidden window and the rest of the desktop; none when no display can be reached
  // (`error` says why).
  std::unique_ptr<Desktop> (*open)(DesktopBoxPump pump, std::string* error);
};

// Loads the desktop module once per process; null when it cannot (`error` says why).
const DesktopModule* LoadDesktopModule(std::string* error = nullptr);

}  // namespace ksx
