#pragma once
// Files FFmpeg reads: demuxed and decoded, pictures converted to 32-bit surfaces, sound
// resampled to the mix format and sped up or slowed down by atempo.
#include <string>

#include "media/module/producer.h"
#include "media/stream_info.h"

namespace ksx::media {

// Neither (with `error`) when the file cannot be played, or its pictures pass the
// pixel-block ceiling.
Producers OpenFfmpegProducers(const std::string& path, StreamInfo* info, std::string* error);

}  // namespace ksx::media
