#pragma once
// MIDI and RMI files played by FluidSynth with a General MIDI sound font, rendered on
// the synthesiser's own sample clock so the same file gives the same samples.
#include <memory>
#include <string>

#include "media/module/producer.h"
#include "media/stream_info.h"

namespace ksx::media {

inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::unique_ptr<Producer> OpenMidiProducer(const std::string& path, const std::string& soundFont, StreamInfo* info,
                                           std::string* error);

}  // namespace ksx::media
