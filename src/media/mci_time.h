#pragma once
// The time formats of MCI devices: positions and lengths as the devices write them in
// replies and read them in commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media/stream_info.h"

namespace ksx::media {

enum class MciTimeFormat { Milliseconds, Frames, Hms, Msf, Tmsf, Bytes, Samples };

// The name "status ... time format" replies with, and the words "set ... time format"
// takes (with "ms" for milliseconds).
std::string_view MciTimeFormatName(MciTimeFormat format);
std::optional<MciTimeFormat> MciTimeFormatFromName(std::string_view name);

// A position in milliseconds written in `format`.
std::string FormatMciTime(double ms, MciTimeFormat format, const StreamInfo& info);
// A position in `format` read back as milliseconds; none when the text is not one.
std::optional<double> ParseMciTime(std::string_view text, MciTimeFormat format, const StreamInfo& info);

}  // namespace ksx::media
