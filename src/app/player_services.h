#pragma once
// The platform services one player window uses; the front end (a desktop window or a
// headless run) provides them.
#include "platform/audio_out.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/instance_channel.h"
#include "platform/launcher.h"
#include "platform/profile_store.h"
#include "platform/trace_sink.h"
#include "services/printing/print_routing.h"

namespace ksx {

class Clock;
namespace media {
class WavWriter;
}

struct PlayerServices {
  Display& display;
  Dialogs& dialogs;
  Clipboard& clipboard;
  Launcher& launcher;
  ProfileStore& profile;
  AudioOut& audio;
  TraceSink& trace;
  InstanceChannel* instances = nullptr;  // none: every start runs on its own
  bool changeProcessPriority = true;     // headless runs leave the process as it is
  // Headless: sound is mixed in this (virtual) time instead of the device's, and what
  // was mixed goes to `soundFile` when there is one.
  const Clock* mixClock = nullptr;
  media::WavWriter* soundFile = nullptr;
  PrintRouting printing;  // headless: a folder of PDFs, or nowhere
};

}  // namespace ksx
