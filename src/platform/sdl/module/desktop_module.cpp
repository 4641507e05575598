// The desktop module's entry: the SDL window and the desktop's services behind the
// interfaces the player sees.
#include "platform/desktop.h"
#include "platform/sdl/sdl_audio_out.h"
#include "platform/sdl/sdl_clipboard.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/x11_window_arranger.h"
#include "platform/sdl/zenity_dialogs.h"

namespace ksx {
namespace {

// Bundles the SDL display with the dialogs, clipboard, audio and window arranger it hands to the
// player.
class SdlDesktop final : public Desktop {
 public:
  // display_ is declared first, so it exists before dialogs_ reads its native window id.
  SdlDesktop(std::unique_ptr<SdlDisplay> display, DesktopBoxPump pump)
      : display_(std::move(display)),
        dialogs_(std::move(pump), display_->nativeWindowId()),
        clipboard_(SdlClipboard::Open()),
        audio_(SdlAudioOut::Open()),
        arranger_(X11WindowArranger::Open()) {}

  Display& display() override { return *display_; }
  Dialogs& dialogs() override { return dialogs_; }
  // Null when the clipboard could not be opened; audio() and arranger() are likewise null when
  // theirs could not.
  Clipboard* clipboard() override { return clipboard_.get(); }
  AudioOut* audio() override { return audio_.get(); }
  WindowArranger* arranger() override { return arranger_.get(); }
  void undoDesktopChanges() override { display_->undoDesktopChanges(); }

 private:
  std::unique_ptr<SdlDisplay> display_;
  ZenityDialogs dialogs_;
  std::unique_ptr<SdlClipboard> clipboard_;
  std::unique_ptr<SdlAudioOut> audio_;
  std::unique_ptr<X11WindowArranger> arranger_;
};

// Returns null, with error set by SdlDisplay::Open, only when no window can be made; the other
// services may be missing.
std::unique_ptr<Desktop> Open(DesktopBoxPump pump, std::string* error) {
  std::unique_ptr<SdlDisplay> display = SdlDisplay::Open(error);
  if (!display) return nullptr;
  return std::make_unique<SdlDesktop>(std::move(display), std::move(pump));
}

const DesktopModule kTable{Open};

}  // namespace
}  // namespace ksx

// Exported with C linkage and default visibility so it can be found by name; returns the module's
// table.
extern "C" __attribute__((visibility("default"))) const void* ksx_module_desktop() { return &ksx::kTable; }
